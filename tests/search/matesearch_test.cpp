#include "search/matesearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "board/movegeneration.h"
#include "board/position.h"
#include "search/coordination.h"
#include "search/hash.h"
#include "tests/test_support.h"

namespace {

// The solver's own storage: a small table and history tables.
struct SolverStorage {
    Hashtable table{};
    std::vector<std::uint16_t> historyValue = std::vector<std::uint16_t>(HISTORY_SIZE);
    std::vector<std::uint16_t> historyTotal = std::vector<std::uint16_t>(HISTORY_SIZE);
    std::vector<std::uint16_t> historyHit = std::vector<std::uint16_t>(HISTORY_SIZE);
    SolverStorage() {
        initializeHashtable(&table);
        setHashtableExponent(&table, 16);
        resetHashtable(&table);
    }
};

SolverStorage& storage() {
    static SolverStorage shared;
    return shared;
}

std::unique_ptr<Variation> setUp(const std::string& fen) {
    initializeEngineForTests();
    auto variation = std::make_unique<Variation>();
    initializeVariation(variation.get(), fen.c_str());
    variation->hashtable = &storage().table;
    variation->historyValue = storage().historyValue.data();
    variation->historyTotalCount = storage().historyTotal.data();
    variation->historyHitCount = storage().historyHit.data();
    variation->bestMove = getMove(A1, A1, 0, 123);  // stale values the solver must replace
    variation->principalVariation.length = 5;
    return variation;
}

// The found list as sorted texts, one entry per appended move.
std::vector<std::string> texts(const Movelist& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.numberOfMoves; i++) out.push_back(moveToText(list.moves[i]));
    std::sort(out.begin(), out.end());
    return out;
}

// Independent oracle: plain legal move lists, every line tried.
bool sideToMoveMatesWithin(Variation* variation, int moves);

bool everyReplyLosesWithin(Variation* variation, int moves) {
    Movelist replies;
    getLegalMoves(variation, &replies);
    if (replies.numberOfMoves == 0) return !activeKingIsSafe(&variation->singlePosition);
    if (moves == 0) return false;
    for (int i = 0; i < replies.numberOfMoves; i++) {
        makeMove(variation, replies.moves[i]);
        const bool lost = sideToMoveMatesWithin(variation, moves);
        unmakeLastMove(variation);
        if (!lost) return false;
    }
    return true;
}

bool sideToMoveMatesWithin(Variation* variation, int moves) {
    Movelist list;
    getLegalMoves(variation, &list);
    for (int i = 0; i < list.numberOfMoves; i++) {
        makeMove(variation, list.moves[i]);
        const bool mates = everyReplyLosesWithin(variation, moves - 1);
        unmakeLastMove(variation);
        if (mates) return true;
    }
    return false;
}

std::vector<std::string> oracleKeys(Variation* variation, int moves) {
    std::vector<std::string> keys;
    Movelist list;
    getLegalMoves(variation, &list);
    for (int i = 0; i < list.numberOfMoves; i++) {
        makeMove(variation, list.moves[i]);
        if (everyReplyLosesWithin(variation, moves - 1)) keys.push_back(moveToText(list.moves[i]));
        unmakeLastMove(variation);
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

struct EventLog {
    static std::vector<int>& events() {
        static std::vector<int> log;
        return log;
    }
    static void handler(int event, Variation*) { events().push_back(event); }
};

struct MateCase {
    const char* name;
    const char* fen;
    int moves;
    std::vector<std::string> keys;  // exact mates: first moves that mate in `moves`, not faster
};

void PrintTo(const MateCase& c, std::ostream* os) { *os << c.name; }

const MateCase mateCases[] = {
    {"BackRank", "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 1, {"a1a8"}},
    {"CaptureOnF7",
     "r1bqkbnr/pppp1ppp/2n5/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 0 1",
     1,
     {"h5f7"}},
    {"KnightPromotion", "6bb/5Ppk/6pp/8/8/8/8/K7 w - - 0 1", 1, {"f7f8n"}},
    {"EnPassantDiscovery", "8/8/5K1p/R2pP2k/6pp/8/8/8 w - d6 0 1", 1, {"e5d6"}},
    {"BlackMates", "r5k1/8/8/8/8/8/5PPP/6K1 b - - 0 1", 1, {"a8a1"}},
    {"KnightSacrifice",
     "r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1",
     2,
     {"d5f6"}},
    {"RookWaits", "2k5/8/1K6/8/8/8/8/3R4 w - - 0 1", 2, {"d1d2", "d1d3", "d1d4", "d1d5", "d1d6"}},
    {"KingApproaches", "1k6/8/8/1K6/8/8/8/7R w - - 0 1", 3, {"b5b6", "b5c6"}},
    // In check from the knight: the back-rank check leaves the king attacked.
    {"InCheckNoMate", "7k/6pp/8/8/8/8/R4n2/7K w - - 0 1", 1, {}},
};

class MateKeys : public ::testing::TestWithParam<MateCase> {};

TEST_P(MateKeys, FindsExactlyTheKeysOnceEach) {
    const MateCase& c = GetParam();
    auto variation = setUp(c.fen);
    EXPECT_EQ(oracleKeys(variation.get(), c.moves), c.keys) << "oracle";
    static Movelist found;
    searchForMate(variation.get(), &found, c.moves);
    EXPECT_EQ(texts(found), c.keys);
    EXPECT_EQ(variation->ply, 0);
    if (c.keys.empty()) {
        EXPECT_EQ(variation->bestMove & 0xFFFF, NO_MOVE);
        return;
    }
    ASSERT_GT(found.numberOfMoves, 0);
    const int mateScore = 30001 - 2 * c.moves;
    for (int i = 0; i < found.numberOfMoves; i++) {
        EXPECT_GE(getSignedMoveValue(found.moves[i]), mateScore) << moveToText(found.moves[i]);
    }
    EXPECT_NE(variation->bestMove & 0xFFFF, NO_MOVE);
    EXPECT_EQ(variation->pvValue, getSignedMoveValue(variation->bestMove));
    ASSERT_GE(variation->principalVariation.length, 1);
    EXPECT_EQ(variation->principalVariation.move[0].load(), variation->bestMove & 0xFFFF);
    EXPECT_EQ(variation->searchStatus.load(), SEARCH_STATUS_STOP);
    EXPECT_EQ(variation->ply, 0);
}

INSTANTIATE_TEST_SUITE_P(Solver, MateKeys, ::testing::ValuesIn(mateCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct SolverRun {
    std::unique_ptr<Variation> variation;
    Movelist found;
};

// Runs the solver with the event log as handler.
std::unique_ptr<SolverRun> solve(const std::string& fen, int N, bool stopOnRequest = false,
                                 SearchEventHandler handler = EventLog::handler) {
    auto run = std::make_unique<SolverRun>();
    run->variation = setUp(fen);
    run->variation->searchEventHandler = handler;
    EventLog::events().clear();
    searchForMate(run->variation.get(), &run->found, N, stopOnRequest);
    return run;
}

// A mate in j < N moves is appended in every pass from j on.
TEST(Solver, FasterMatesRepeatOncePerPass) {
    auto run = solve("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 3);
    EXPECT_EQ(texts(run->found), (std::vector<std::string>{"a1a8", "a1a8", "a1a8"}));

    run = solve("2k5/8/1K6/8/8/8/8/3R4 w - - 0 1", 3);
    std::vector<std::string> expected;
    for (const char* key : {"d1d2", "d1d3", "d1d4", "d1d5", "d1d6"}) {
        expected.insert(expected.end(), 2, key);
    }
    const std::vector<std::string> found = texts(run->found);
    // Pass 3 may add keys that mate in three, never a key twice per pass.
    for (const std::string& key : expected) {
        EXPECT_GE(std::count(found.begin(), found.end(), key), 2) << key;
        EXPECT_LE(std::count(found.begin(), found.end(), key), 2) << key;
    }
}

// The best move is the fastest mate, and the line and score belong to it.
TEST(Solver, FastestMateIsTheBestMoveWithItsLine) {
    auto run = solve("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 2);
    const Variation& v = *run->variation;
    EXPECT_EQ(v.bestMove & 0xFFFF, moveFromText("a1a8"));
    EXPECT_EQ(getSignedMoveValue(v.bestMove), 29999);
    EXPECT_EQ(v.pvValue, 29999);
    ASSERT_EQ(v.principalVariation.length, 1);
    EXPECT_EQ(v.principalVariation.move[0].load(), moveFromText("a1a8"));
    EXPECT_EQ(EventLog::events(),
              (std::vector<int>{SEARCH_EVENT_NEW_BEST_MOVE, SEARCH_EVENT_FINISHED}));
}

TEST(Solver, NoPassWithoutMoves) {
    for (int N : {0, -3}) {
        auto run = solve("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", N);
        EXPECT_EQ(run->found.numberOfMoves, 0) << N;
        EXPECT_EQ(run->variation->bestMove, NO_MOVE) << N;
        EXPECT_EQ(run->variation->principalVariation.length, 0) << N;
        EXPECT_EQ(EventLog::events(), std::vector<int>{SEARCH_EVENT_FINISHED}) << N;
        EXPECT_EQ(run->variation->numberOfRootMoves, 17) << N;
    }
}

// Beyond 33 moves the ply stack would overflow: N is cut to 33.
TEST(Solver, DepthIsCutToTheStack) {
    auto run = solve("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 1000);  // stalemate: passes are cheap
    EXPECT_EQ(run->variation->iteration, 2 * MATESEARCH_MAX_MOVES - 1);
    EXPECT_EQ(run->found.numberOfMoves, 0);
}

// Dozens of mates per pass over 33 passes: the list keeps its capacity.
TEST(Solver, FoundListNeverOverflows) {
    auto run = solve("k7/8/1K6/8/8/8/8/1RRR4 w - - 0 1", 33);
    EXPECT_EQ(run->found.numberOfMoves, MAX_MOVES);
    EXPECT_EQ(getSignedMoveValue(run->variation->bestMove), 29999);
}

// A check that the defender answers is no mate.
TEST(Solver, DefenderWithALegalMoveRefutes) {
    auto run = solve("6k1/6pp/8/8/8/8/8/R5K1 w - - 0 1", 1);
    EXPECT_EQ(run->found.numberOfMoves, 0);
    EXPECT_EQ(run->variation->bestMove, NO_MOVE);
    EXPECT_EQ(run->variation->principalVariation.length, 0);
    EXPECT_EQ(EventLog::events(), std::vector<int>{SEARCH_EVENT_FINISHED});
}

// Inside the tree the attacker answers a knight check: the back-rank check
// that ignores it leaves the king attacked and mates nothing, so every
// waiting rook move is refuted by the check.
TEST(Solver, AttackerInCheckAtTheLastMoveMovesLegally) {
    auto run = solve("7k/5K1p/7P/8/8/5n2/8/1R6 w - - 0 1", 2);
    EXPECT_EQ(oracleKeys(run->variation.get(), 2),
              (std::vector<std::string>{"b1b8", "f7e7", "f7f6"}));
    std::vector<std::string> keys = texts(run->found);
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"b1b8", "f7e7", "f7f6"}));
}

// Qc7 stalemates: the node scores the draw score, never a mate.
TEST(Solver, StalemateScoresTheDrawScore) {
    auto variation = setUp("k7/8/1K6/8/8/8/8/2Q5 w - - 0 1");
    setDrawScore(variation.get(), 40, WHITE);
    makeMove(variation.get(), moveFromText("c1c7"));
    PrincipalVariation line;
    EXPECT_EQ(searchMate(variation.get(), -30000, 30000, 1, 0, &line), -40);
    EXPECT_EQ(searchMate(variation.get(), -30000, 30000, 1, 2, &line), -40);

    auto run = solve("k7/8/1K6/8/8/8/8/2Q5 w - - 0 1", 2);
    for (const std::string& key : texts(run->found)) EXPECT_NE(key, "c1c7");
}

// A position repeated inside the tree scores 0, though a mate is there.
TEST(Solver, RepetitionInsideTheTreeScoresZero) {
    const char* fen = "6k1/5ppp/8/8/8/8/8/R5K1 w - - 10 20";
    auto variation = setUp(fen);
    PrincipalVariation line;
    EXPECT_EQ(searchMate(variation.get(), -30000, 30000, 0, 1, &line), 29999);
    for (const char* move : {"g1h1", "g8h8", "h1g1", "h8g8"}) {
        makeMove(variation.get(), moveFromText(move));
    }
    resetHashtable(variation->hashtable);
    EXPECT_EQ(searchMate(variation.get(), -30000, 30000, 4, 1, &line), 0);
}

void stopAtFirstMate(int event, Variation* variation) {
    EventLog::handler(event, variation);
    if (event == SEARCH_EVENT_NEW_BEST_MOVE) variation->terminateSearch = 1;
}

// A stoppable mate task ends soon after the stop request and reports what
// it found; the test-suite form ignores the flag.
TEST(Solver, StopRequestEndsAStoppableSearch) {
    const char* fen = "2k5/8/1K6/8/8/8/8/3R4 w - - 0 1";
    auto run = solve(fen, 4, true, stopAtFirstMate);
    EXPECT_EQ(run->found.numberOfMoves, 1);
    EXPECT_EQ(run->variation->bestMove & 0xFFFF, run->found.moves[0] & 0xFFFF);
    EXPECT_EQ(EventLog::events(),
              (std::vector<int>{SEARCH_EVENT_NEW_BEST_MOVE, SEARCH_EVENT_FINISHED}));
    EXPECT_EQ(run->variation->searchStatus.load(), SEARCH_STATUS_STOP);
    EXPECT_EQ(run->variation->ply, 0);

    auto full = solve(fen, 4, false, stopAtFirstMate);
    EXPECT_GT(full->found.numberOfMoves, 5);
    EXPECT_EQ(full->variation->iteration, 7);
}

}  // namespace
