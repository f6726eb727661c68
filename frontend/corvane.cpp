/*
 * Reads the switches, initializes the modules and then runs either the GUI command loop or the
 * batch jobs. readCommandline fills the global commandlineOptions, which corvaneMain consults for
 * each later decision. In batch mode the self-tests, the test suite and the book build follow in
 * that order, each only if requested, and the first failure ends the program with -1.
 */
#include "frontend/corvane.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/bitboard.h"
#include "board/fen.h"
#include "board/io.h"
#include "board/movegeneration.h"
#include "board/position.h"
#include "board/tools.h"
#include "board/types.h"
#include "evaluation/evaluation.h"
#include "frontend/book.h"
#include "frontend/pgn.h"
#include "frontend/test.h"
#include "frontend/xboard.h"
#include "search/coordination.h"
#include "search/hash.h"
#include "search/matesearch.h"
#include "search/search.h"

CommandlineOptions commandlineOptions;

void readCommandline(CommandlineOptions* options, int argc, char** argv) {
    *options = CommandlineOptions{0, 1, 0, nullptr, nullptr, nullptr};
    // Starting at index 0 is harmless unless the program name equals a switch; unknown arguments
    // are skipped.
    for (int i = 0; i < argc; i++) {
        const char* arg = argv[i];
        // A switch that needs a value is ignored when it comes last.
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(arg, "-m") == 0) {
            options->testModules = 1;
            options->xboardMode = 0;
        } else if (std::strcmp(arg, "-d") == 0) {
            options->dumpEvaluation = 1;
        } else if (std::strcmp(arg, "-t") == 0) {
            if (hasValue) {
                options->xboardMode = 0;
                // Advancing i consumes the value, so "-t -m" takes "-m" as the file name and does
                // not request the self-tests.
                options->testfile = argv[++i];
            }
        } else if (std::strcmp(arg, "-e") == 0) {
            if (hasValue) options->eArgument = argv[++i];
        } else if (std::strcmp(arg, "-b") == 0) {
            if (hasValue) options->bookfile = argv[++i];
        }
    }
}

namespace {

struct ModuleTest {
    const char* name;
    int (*test)();
};

// Self-tests in the order they run; the first failure ends the run.
const ModuleTest moduleTests[] = {
    {"Io", testModuleIo},
    {"Tools", testModuleTools},
    {"Coordination", testModuleCoordination},
    {"Bitboard", testModuleBitboard},
    {"Position", testModulePosition},
    {"Fen", testModuleFen},
    {"Movegeneration", testModuleMovegeneration},
    {"Hash", testModuleHash},
    {"Matesearch", testModuleMatesearch},
    {"Search", testModuleSearch},
    {"Pgn", testModulePgn},
    {"Evaluation", testModuleEvaluation},
    {"Xboard", testModuleXboard},
    {"Test", testModuleTest},
};

}  // namespace

void initializeModules() {
    initializeModuleIo();
    initializeModuleTools();
    initializeModuleCoordination();
    initializeModuleBitboard();
    initializeModulePosition();
    initializeModuleFen();
    initializeModuleMovegeneration();
    initializeModuleMatesearch();
    initializeModuleSearch();
    initializeModuleHash();
    initializeModuleTest();
    initializeModulePgn();
    initializeModuleEvaluation();
    initializeModuleXboard();
}

int testModules() {
    for (const ModuleTest& module : moduleTests) {
        // Names are logged only after success, so the failed module is the one behind the last
        // name logged.
        if (module.test() != 0) {
            logDebug("\n##### Moduletest failed! #####\n");
            return -1;
        }
        logDebug("Module %s tested successfully.\n", module.name);
    }
    logDebug("\nModuletest finished successfully.\n");
    return 0;
}

int corvaneMain(int argc, char** argv) {
    readCommandline(&commandlineOptions, argc, argv);
    // The GUI mode is set before any initialization runs, and the geometry tables are filled
    // before the modules start.
    setGuiMode(commandlineOptions.xboardMode != 0);
    initializeGeometryTables();
    initializeModules();

    // xboardMode starts as 1 and only -m or -t clears it. While it is set, the program returns
    // here after the command loop, before any batch job.
    if (commandlineOptions.xboardMode) {
        acceptGuiCommands();
        return 0;
    }
    // With -m alone both file pointers stay null, so the run ends after the self-tests with 0, or
    // -1 if one fails.
    if (commandlineOptions.testModules && testModules() != 0) return -1;
    if (commandlineOptions.testfile != nullptr &&
        processTestsuite(commandlineOptions.testfile) != 0) {
        return -1;
    }
    if (commandlineOptions.bookfile != nullptr &&
        buildBook(&globalBook, BOOK_BASE_NAME, commandlineOptions.bookfile, BOOK_MAX_PLIES) != 0) {
        return -1;
    }
    logDebug("Main thread terminated.\n");
    return 0;
}
