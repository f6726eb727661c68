// The engine's global settings and flags that tests change: the option
// values, the table size, the thread count, the new-game flags and the
// working directory. A test that changes one restores it, so that the tests
// pass in any order; the test program checks this after every test.
#ifndef CORVANE_TESTS_ENGINE_SETTINGS_H
#define CORVANE_TESTS_ENGINE_SETTINGS_H

#include <unistd.h>

#include <array>
#include <cstdint>
#include <string>

#include "evaluation/evaluation.h"
#include "frontend/corvane.h"
#include "frontend/xboard.h"
#include "frontend/xboardstate.h"
#include "search/coordination.h"
#include "search/hash.h"
#include "search/search.h"
#include "tests/test_support.h"

struct EngineSettings {
    std::array<int, 13> weights;
    int threads;
    std::uint64_t tableEntries;
    int resetGlobalHashtable;
    bool tableHoldsMateBounds;
    bool tableClearOwed;
    bool outputClosed;
    bool ownEventHandler;  // the front end's Variation reports through the front end
    CommandlineOptions options;
    std::string workingDirectory;
    bool searchRunning;
};

// The weights that "setoption" changes, in the order of the options.
inline std::array<int*, 13> engineWeights() {
    return {&PAWN_VALUE_OPENING,   &PAWN_VALUE_ENDGAME,        &VALUE_KNIGHT_OPENING,
            &VALUE_KNIGHT_ENDGAME, &VALUE_BISHOP_OPENING,      &VALUE_BISHOP_ENDGAME,
            &VALUE_ROOK_OPENING,   &VALUE_ROOK_ENDGAME,        &VALUE_QUEEN_OPENING,
            &VALUE_QUEEN_ENDGAME,  &VALUE_BISHOP_PAIR_OPENING, &VALUE_BISHOP_PAIR_ENDGAME,
            &THREAT_LIMIT};
}

inline EngineSettings currentEngineSettings() {
    initializeEngineForTests();
    EngineSettings settings{};
    const std::array<int*, 13> weights = engineWeights();
    for (std::size_t i = 0; i < weights.size(); i++) settings.weights[i] = *weights[i];
    settings.threads = getNumberOfThreads();
    settings.tableEntries = getSharedHashtable()->tableSize;
    settings.resetGlobalHashtable = resetGlobalHashtable;
    settings.tableHoldsMateBounds = tableHoldsMateBounds();
    settings.tableClearOwed = xboard::tableClearOwed;
    settings.outputClosed = xboard::outputClosed;
    settings.ownEventHandler = xboard::variation.searchEventHandler == handleSearchEvent;
    settings.options = commandlineOptions;
    char cwd[4096];
    settings.workingDirectory = getcwd(cwd, sizeof cwd) != nullptr ? cwd : "";
    settings.searchRunning = searchIsRunning();
    return settings;
}

// What differs, "" when nothing does.
inline std::string engineSettingsDifference(const EngineSettings& before,
                                            const EngineSettings& after) {
    std::string text;
    auto compare = [&](const char* name, long long was, long long is) {
        if (was != is) {
            text += std::string(" ") + name + " " + std::to_string(was) + " -> " +
                    std::to_string(is) + ";";
        }
    };
    for (std::size_t i = 0; i < before.weights.size(); i++) {
        compare(("weight " + std::to_string(i)).c_str(), before.weights[i], after.weights[i]);
    }
    compare("threads", before.threads, after.threads);
    compare("table entries", static_cast<long long>(before.tableEntries),
            static_cast<long long>(after.tableEntries));
    compare("resetGlobalHashtable", before.resetGlobalHashtable, after.resetGlobalHashtable);
    compare("table holds mate bounds", before.tableHoldsMateBounds, after.tableHoldsMateBounds);
    compare("tableClearOwed", before.tableClearOwed, after.tableClearOwed);
    compare("outputClosed", before.outputClosed, after.outputClosed);
    compare("front end's event handler", before.ownEventHandler, after.ownEventHandler);
    const CommandlineOptions& a = before.options;
    const CommandlineOptions& b = after.options;
    if (a.testModules != b.testModules || a.xboardMode != b.xboardMode ||
        a.dumpEvaluation != b.dumpEvaluation || a.testfile != b.testfile ||
        a.bookfile != b.bookfile || a.eArgument != b.eArgument) {
        text += " command-line options;";
    }
    if (before.workingDirectory != after.workingDirectory) {
        text +=
            " working directory " + before.workingDirectory + " -> " + after.workingDirectory + ";";
    }
    compare("search running", before.searchRunning, after.searchRunning);
    return text;
}

inline void restoreEngineSettings(const EngineSettings& settings) {
    if (searchIsRunning()) {
        prepareSearchAbort();
        waitForSearchTermination();
    }
    const std::array<int*, 13> weights = engineWeights();
    for (std::size_t i = 0; i < weights.size(); i++) *weights[i] = settings.weights[i];
    setNumberOfThreads(settings.threads);
    if (getSharedHashtable()->tableSize != settings.tableEntries) {
        // 16-byte entries: 2^e + 3 entries come from 2^e * 16 bytes.
        setHashtableSize(static_cast<unsigned>(((settings.tableEntries - 3) * 16) >> 20));
    }
    if (tableHoldsMateBounds() && !settings.tableHoldsMateBounds) resetTablesForNewGame();
    resetGlobalHashtable = static_cast<std::uint8_t>(settings.resetGlobalHashtable);
    xboard::tableClearOwed = settings.tableClearOwed;
    xboard::outputClosed = settings.outputClosed;
    if (settings.ownEventHandler) xboard::variation.searchEventHandler = handleSearchEvent;
    commandlineOptions = settings.options;
    if (!settings.workingDirectory.empty()) {
        // Only fails if the directory has gone; the check then reports it.
        (void)!chdir(settings.workingDirectory.c_str());
    }
}

// Restores the settings it found when it goes: for a fixture or a test
// that changes them on purpose.
struct RestoresEngineSettings {
    const EngineSettings saved = currentEngineSettings();
    ~RestoresEngineSettings() { restoreEngineSettings(saved); }
};

#endif
