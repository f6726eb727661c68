/*
 * Runs whole searches from fixed root positions and also calls the root's decision functions
 * directly with tables of inputs. A search test prepares a Variation, adjusts its limits or
 * handler, calls search and then reads the outcome from the returned move and from the same
 * Variation: score, line, iteration, node count and status. The decision tests skip the search and
 * set just the fields the function under test is to react to. Event handlers are static functions
 * with static state, so a test has to set that state before it searches. Limits are set after
 * preparation and before the search.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "board/fen.h"
#include "board/movegeneration.h"
#include "search/rootdecisions.h"
#include "tests/search/search_support.h"

namespace {

struct MateCase {
    const char* name;
    const char* fen;
    int moves;                   // mate in this many moves; negative: the side to move is mated
    std::set<std::string> keys;  // the mating first moves (empty: any legal move)
};

// Key sets checked by an exhaustive search over the legal moves.
const MateCase mateCases[] = {
    {"back rank", "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", 1, {"d1d8"}},
    {"knight promotion", "6nb/5Ppk/6pp/8/8/8/8/1K6 w - - 0 1", 1, {"f7f8n"}},
    {"en passant", "5B2/4N3/8/4RPpk/8/6K1/8/8 w - g6 0 1", 1, {"f5g6"}},
    {"castling", "8/8/8/8/8/4N3/pp1PPP2/1k2K2R w K - 0 1", 1, {"e1g1"}},
    {"rook, two moves", "k7/8/2K5/8/8/8/8/1R6 w - - 0 1", 2, {"c6c7"}},
    {"rook and bishop, three moves", "r5rk/5p1p/5R2/4B3/8/8/7P/7K w - - 0 1", 3, {"f6a6"}},
    {"queen and rook, four moves", "8/8/8/3k4/8/8/8/KQ2R3 w - - 0 1", 4, {"b1g6", "b1b6", "b1f5"}},
    {"mated in one", "k7/8/1K6/8/8/8/8/7R b - - 0 1", -1, {}},
    {"mated in three", "1k6/8/2K5/8/8/8/8/1R6 b - - 0 1", -3, {}},
};

// GoogleTest finds this overload through the argument's type and prints the case name in a failure
// message, where it would otherwise dump the raw bytes of the struct.
void PrintTo(const MateCase& c, std::ostream* out) { *out << c.name; }

class SearchMates : public ::testing::TestWithParam<MateCase> {};

// Each position is searched twice, first after preparation and then on the table the first run
// filled. Stored mate scores must therefore come back at the same distance from the root, and the
// move, pvValue and first line move must still agree with each other.
TEST_P(SearchMates, MatingMoveAndExactScore) {
    const MateCase& c = GetParam();
    Position position;
    ASSERT_EQ(readPlayableFen(c.fen, &position), 0);
    auto v = newVariation();
    prepareSearchVariation(v.get(), c.fen, 12);
    // Mate scores count half moves from 30000. A mate in 3 is delivered on half move 5, so it
    // scores 30001 - 6 = 29995. For the side being mated, moves is negative: -3 gives -30000 + 6 =
    // -29994, since the mate stands after six half moves.
    const int expected = c.moves > 0 ? 30001 - 2 * c.moves : -30000 - 2 * c.moves;
    for (int run = 0; run < 2; run++) {
        // The second run keeps the table of the first.
        if (run == 1) v->searchStatus = SEARCH_STATUS_RUNNING;
        // A finished search leaves its status at STOP, so the second run needs the reset to
        // RUNNING above. Calling prepareSearchVariation again instead would not test the reuse of
        // the table.
        const Move best = search(v.get(), nullptr);
        EXPECT_EQ(getSignedMoveValue(best), expected) << c.name << " run " << run;
        EXPECT_TRUE(moveIsLegal(&v->startPosition, best)) << c.name;
        // An empty set marks the cases where the side to move is mated. There the defence is free,
        // so only legality and the exact score are checked.
        if (!c.keys.empty()) {
            EXPECT_EQ(c.keys.count(moveToText(best)), 1u) << c.name << ": " << moveToText(best);
        }
        EXPECT_EQ(v->pvValue, expected) << c.name;
        EXPECT_TRUE(movesAreEqual(v->principalVariation.move[0], best)) << c.name;
    }
}

// No name generator is passed, so the instances are numbered. The case names contain spaces and
// commas, which GoogleTest does not accept in test names.
INSTANTIATE_TEST_SUITE_P(Table, SearchMates, ::testing::ValuesIn(mateCases));

// ---------------------------------------------------------------- end of a search

struct RecordingHandler {
    static inline std::vector<int> events;
    // The event number counts from 0, so -1 matches no event and turns the stop off. The value
    // outlives a test, as does the event list, so each test that uses this handler sets both
    // before searching.
    static inline int stopAtEvent = -1;  // sets the stop at this event number
    static void handle(int event, Variation* v) {
        events.push_back(event);
        // The event has already been appended here, so its own number is the size minus one. With
        // stopAtEvent 0, the first event of the search raises the stop.
        if (static_cast<int>(events.size()) - 1 == stopAtEvent) v->terminateSearch = 1;
    }
};

TEST(SearchEnd, NoLegalMoveGivesNoMoveAfterOneIteration) {
    auto v = newVariation();
    RecordingHandler::events.clear();
    RecordingHandler::stopAtEvent = -1;
    // The first position is checkmate and the second stalemate. At the root both give no move and
    // -30000, so a caller cannot tell them apart from the result. The depth argument 0 sets no
    // limit, which means the missing moves end the search after iteration 1. The event list is
    // cleared once before the loop and so collects one FINISHED from each search.
    for (const char* fen : {"k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", "k7/8/1Q6/8/8/8/8/7K b - - 0 1"}) {
        prepareSearchVariation(v.get(), fen, 0, RecordingHandler::handle);
        const Move best = search(v.get(), nullptr);
        EXPECT_EQ(best & 0xFFFF, NO_MOVE) << fen;
        EXPECT_EQ(getSignedMoveValue(best), -30000) << fen;
        EXPECT_EQ(v->iteration, 1) << fen;
        EXPECT_EQ(v->principalVariation.length, 0) << fen;
    }
    EXPECT_EQ(RecordingHandler::events,
              (std::vector<int>{SEARCH_EVENT_FINISHED, SEARCH_EVENT_FINISHED}));
}

// Iteration 1 always completes: a stop or a time-out during it still
// leaves a real best move, found over all root moves.
TEST(SearchEnd, StopDuringIterationOneKeepsARealBestMove) {
    // The root list puts the queen's losing capture first (captures before
    // quiet moves).
    const char* fen = "4k3/8/2p5/3p4/8/8/3Q4/4K3 w - - 0 1";
    auto v = newVariation();
    struct Case {
        const char* name;
        int stopAtEvent;
        std::int64_t timeLimit;
    };
    // The first case stops through the handler and has no clock, as a time limit of 0 means
    // untimed. The second never stops through the handler and relies on the 1 ms limit alone.
    for (const Case& c : {Case{"stop at the first event", 0, 0}, Case{"1 ms limit", -1, 1}}) {
        RecordingHandler::events.clear();
        RecordingHandler::stopAtEvent = c.stopAtEvent;
        prepareSearchVariation(v.get(), fen, 0, RecordingHandler::handle);
        v->timeLimit = c.timeLimit;
        v->timeTarget = c.timeLimit;
        Movelist roots;
        getLegalMoves(v.get(), &roots);
        // This guards the premise of the test. Qxd5 is answered by cxd5 and loses the queen, so a
        // search that kept the first root move without comparing the others would return exactly
        // this move and fail the checks below.
        ASSERT_TRUE(movesAreEqual(roots.moves[0], moveFromText("d2d5")));
        const Move best = search(v.get(), nullptr);
        EXPECT_TRUE(moveIsLegal(&v->startPosition, best)) << c.name;
        EXPECT_FALSE(movesAreEqual(best, moveFromText("d2d5"))) << c.name;
        EXPECT_GT(getSignedMoveValue(best), -500) << c.name;
        // Only the handler's stop is certain to arrive within iteration 1. Under the 1 ms limit a
        // fast machine may get further, so the iteration is left open there.
        if (c.stopAtEvent == 0) {
            EXPECT_EQ(v->iteration, 1) << c.name;
        }
        EXPECT_EQ(RecordingHandler::events.back(), SEARCH_EVENT_FINISHED) << c.name;
    }
}

// Iteration 1 of this position would take minutes: a stop ends it once it has
// run its guaranteed nodes, and with no root move searched to its end the
// first root move is played at the static value.
TEST(SearchEnd, StopEndsALongFirstIteration) {
    const char* fen = "8/PPPPPPPP/8/8/8/8/pppppppp/K6k w - - 0 1";
    auto v = newVariation();
    RecordingHandler::events.clear();
    RecordingHandler::stopAtEvent = 0;
    prepareSearchVariation(v.get(), fen, 0, RecordingHandler::handle);
    Movelist roots;
    // The list is taken before the search, since the fallback move is defined by its place in the
    // root order and not by its quality.
    getLegalMoves(v.get(), &roots);
    const Move best = search(v.get(), nullptr);
    EXPECT_TRUE(movesAreEqual(best, roots.moves[0]));
    EXPECT_EQ(getSignedMoveValue(best),
              getValue(&v->startPosition, -30000, 30000, v->pawnHashtable, v->kingSafetyHashtable));
    EXPECT_EQ(v->iteration, 1);
    // The count must match exactly: the stop is already requested at the first event, yet the
    // search runs its full guaranteed number of nodes and not one more. With no root move finished
    // there is no child line either, so the line checked below holds the fallback move alone.
    EXPECT_EQ(v->nodeCount, FIRST_ITERATION_NODES);
    ASSERT_EQ(v->principalVariation.length, 1);
    EXPECT_TRUE(movesAreEqual(v->principalVariation.move[0], best));
    EXPECT_EQ(RecordingHandler::events.back(), SEARCH_EVENT_FINISHED);
}

// Stops the search as the first root move after the given iteration begins.
struct StopAfterIteration {
    static inline int iteration = 0;
    static void handle(int event, Variation* v) {
        // The comparison is strict, so iterations up to the given number run undisturbed. With
        // iteration = 2, the stop is raised by the first current-move event of iteration 3, before
        // that iteration can finish a root move.
        if (event == SEARCH_EVENT_CURRENT_MOVE && v->iteration > iteration) v->terminateSearch = 1;
    }
};

// From iteration 2 on a stop ends the search at once; the result is that
// of the iterations completed before.
TEST(SearchEnd, StopInALaterIterationKeepsTheCompletedResult) {
    const char* fen = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";
    auto v = newVariation();
    for (int completed : {1, 2, 5}) {
        prepareSearchVariation(v.get(), fen, completed);
        // The reference comes from a search that ends by its depth limit after the same number of
        // iterations. A Move carries its score along with the squares, so the comparison below
        // covers both.
        const Move expected = search(v.get(), nullptr);

        StopAfterIteration::iteration = completed;
        prepareSearchVariation(v.get(), fen, 0, StopAfterIteration::handle);
        EXPECT_EQ(search(v.get(), nullptr), expected) << completed;
        // The counter names the iteration that was begun, not the last one completed, so an
        // interrupted search reports one more than the result is based on.
        EXPECT_EQ(v->iteration, completed + 1);
    }
}

TEST(SearchEnd, DepthLimitEndsAfterThatIteration) {
    auto v = newVariation();
    for (int depth : {1, 3, 6}) {
        prepareSearchVariation(
            v.get(), "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3", depth);
        search(v.get(), nullptr);
        EXPECT_EQ(v->iteration, depth);
        EXPECT_EQ(v->searchStatus, SEARCH_STATUS_STOP);
    }
}

TEST(SearchEnd, NodeLimitEndsSoonAfterTheCountPassesIt) {
    auto v = newVariation();
    for (std::uint64_t limit : {20000u, 150000u}) {
        prepareSearchVariation(
            v.get(), "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3", 0);
        v->nodeLimit = limit;
        const Move best = search(v.get(), nullptr);
        EXPECT_TRUE(moveIsLegal(&v->startPosition, best));
        EXPECT_GE(v->nodeCount, limit);
        // The limit is tested only at intervals, so some overshoot is normal. The allowance is an
        // eighth: a limit of 20000 must end below 22500 nodes, and one of 150000 below 168750.
        EXPECT_LT(v->nodeCount, limit + limit / 8);
        EXPECT_LT(v->iteration, MAX_ITERATIONS);
    }
}

// The count of all threads is the scheduler's: a search does not zero it
// itself, so a second search on an unreset count stops after iteration 1.
TEST(SearchEnd, NodeLimitCountsFromTheSchedulersReset) {
    const char* fen = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";
    const std::uint64_t limit = 150000;
    auto first = newVariation();
    auto second = newVariation();
    // Both records are prepared before either one searches, so that nothing resets the common
    // count between the two searches. The second then starts with the limit already used up,
    // although its own nodeCount stays small, under 37500 here.
    prepareSearchVariation(second.get(), fen, 0);
    prepareSearchVariation(first.get(), fen, 0);
    first->nodeLimit = second->nodeLimit = limit;
    search(first.get(), nullptr);
    EXPECT_GE(first->nodeCount, limit);
    const Move best = search(second.get(), nullptr);
    EXPECT_TRUE(moveIsLegal(&second->startPosition, best));
    EXPECT_EQ(second->iteration, 1);
    EXPECT_LT(second->nodeCount, limit / 4);
}

// ---------------------------------------------------------------- decisions

// A clear that the search does itself (a take-back that starts a new game
// sends "go" at once) counts against the clock: the start time is taken
// before the tables are cleared. A watcher sees the clear begin at the
// table's first entry and reads the start time while the rest is cleared.
TEST(SearchEnd, StartTimeIsTakenBeforeTheNewGameClear) {
    auto v = newVariation();
    prepareSearchVariation(
        v.get(), "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4", 1);
    resetGlobalHashtable = 1;  // the search clears it
    constexpr std::int64_t UNSET = -1;
    v->startTime = UNSET;
    std::atomic<std::uint64_t>& firstEntry = v->hashtable->table[0].keyXorData;
    // A nonzero marker makes the clear visible: the watcher takes the change of this entry to 0 as
    // the sign that clearing has begun. It has to be in place before the searcher thread starts.
    firstEntry = 1;
    std::atomic<bool> done{false};
    std::thread searcher([&] {
        search(v.get(), nullptr);
        done = true;
    });
    bool sawTheClear = false;
    std::int64_t startTimeDuringClear = UNSET;
    // The loop also ends when the search is done, so a watcher that misses the clear does not
    // hang. Leaving by break means the search may still be running, which is why the join comes
    // before the checks and before the Variation is destroyed.
    while (!done) {
        if (firstEntry.load(std::memory_order_relaxed) == 0) {
            startTimeDuringClear = v->startTime;
            sawTheClear = true;
            break;
        }
    }
    searcher.join();
    EXPECT_EQ(resetGlobalHashtable, 0);
    // Only a watcher that never ran during the clear has nothing to say.
    if (sawTheClear) {
        EXPECT_NE(startTimeDuringClear, UNSET);
    }
    EXPECT_LE(v->startTime.load(), v->finishTime);
}

TEST(SearchDecisions, ClockCheckInterval) {
    struct Case {
        std::int64_t timeLimit;
        std::uint64_t nodeLimit;
        std::uint64_t mask;
    };
    // Each mask is one less than a power of two, from 255 to 65535. Where both limits are set the
    // shorter interval wins: 100 ms alone gives 2047 and 1000 nodes alone give 255, so together
    // they give 255.
    const Case cases[] = {
        {0, 0, 65535},     {1, 0, 255},          {100, 0, 2047},
        {2000, 0, 32767},  {60000, 0, 65535},    {0, 1000, 255},
        {0, 100000, 4095}, {0, 10000000, 65535}, {100, 1000, 255},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(getCheckTimeMask(c.timeLimit, c.nodeLimit), c.mask)
            << c.timeLimit << " ms, " << c.nodeLimit << " nodes";
    }
}

TEST(SearchDecisions, AspirationWindowIsRecentredOnTheReturnedValue) {
    struct Case {
        int value, failures, alpha, lower, upper;
    };
    // The half width is 20 plus 10 for each failure, and the result is then clipped to alpha and
    // 30000. For value 60 after one failure the raw window is 30 to 90, and alpha 50 raises the
    // lower edge to 50. For 29990 the raw upper edge 30020 becomes 30000.
    const Case cases[] = {
        {40, 0, -30000, 20, 60},       // first window around the previous value
        {-100, 1, -30000, -130, -70},  // fail low: re-centred, 30 wide
        {-140, 2, -30000, -180, -100},
        {500, 4, -30000, 440, 560},
        {500, 5, -30000, -30000, 30000},  // the fifth failure opens the window
        {60, 1, 50, 50, 90},              // never below alpha
        {29990, 1, -30000, 29960, 30000},
    };
    for (const Case& c : cases) {
        int lower = 0, upper = 0;
        getAspirationWindow(c.value, c.failures, c.alpha, &lower, &upper);
        EXPECT_EQ(lower, c.lower) << c.value << " after " << c.failures;
        EXPECT_EQ(upper, c.upper) << c.value << " after " << c.failures;
    }
}

TEST(SearchDecisions, TimeAllotmentAfterAnIteration) {
    struct Case {
        const char* name;
        int rootMoves;
        std::int64_t elapsed;
        int value, previous, expected;
        bool bestMoveChanged, easyMove;
        std::int64_t allotted;
        bool easyMoveAfter;
    };
    const std::int64_t target = 3200;
    // Allotments are fractions or multiples of the 3200 ms target: a sixteenth for a single move,
    // four times for a fail low, the full target for a changed best move or a score well below
    // expectation, a quarter for an easy move and half otherwise. An easy move scoring 20 against
    // an expected 25 loses its quarter and gets 1600. A fail low clears the easy-move flag at 200
    // ms but not at 50 ms.
    const Case cases[] = {
        {"single root move", 1, 0, 10, 10, 0, false, true, 200, true},
        {"fail low, settled", 30, 200, -100, 0, 0, false, true, 12800, false},
        {"fail low, early", 30, 50, -100, 0, 0, false, true, 12800, true},
        {"best move changed", 30, 200, 10, 10, 0, true, false, 3200, false},
        {"below the expected score, wide range", 30, 200, 0, 10, 60, false, false, 3200, false},
        {"easy move", 30, 200, 20, 10, 15, false, true, 800, true},
        {"easy move below the expected score", 30, 200, 20, 10, 25, false, true, 1600, true},
        {"nothing special", 30, 200, 20, 10, 0, false, false, 1600, false},
    };
    auto v = newVariation();
    for (const Case& c : cases) {
        prepareSearchVariation(v.get(), "4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0);
        v->timeTarget = target;
        v->numberOfRootMoves = c.rootMoves;
        v->previousIterationValue = c.previous;
        v->expectedScore = c.expected;
        v->bestMoveChanged = c.bestMoveChanged;
        v->easyMove = c.easyMove;
        RootTrackers trackers;
        initializeRootTrackers(&trackers);
        EXPECT_EQ(allotTime(v.get(), &trackers, c.value, c.elapsed), c.allotted) << c.name;
        EXPECT_EQ(v->easyMove != 0, c.easyMoveAfter) << c.name;
        // The value just passed in becomes the reference for the next iteration, so allotTime
        // changes the record and must be called once per iteration.
        EXPECT_EQ(v->previousIterationValue, c.value) << c.name;
    }
}

TEST(SearchDecisions, WhetherToSearchAnotherIteration) {
    struct Case {
        const char* name;
        int status;
        std::int64_t timeLimit;
        bool ponder;
        int depthLimit;
        int iteration;
        int value;
        std::int64_t elapsed, allotted;
        bool ends;
        int statusAfter;
        bool stopAtPonderhit;
    };
    const int RUN = SEARCH_STATUS_RUNNING, STOP = SEARCH_STATUS_STOP;
    // A mate ends the search once its distance in half moves is within the iteration. In iteration
    // 3, 29997 is three half moves away and ends it, while 29996 is four away and does not; being
    // mated follows the same rule. When pondering, a used-up allotment does not stop the search
    // but sets stopAtPonderhit. A limit of 0, for time or depth, is no limit.
    const Case cases[] = {
        {"already stopping", STOP, 0, false, 0, 5, 10, 0, 100, true, STOP, false},
        {"allotment used", RUN, 1000, false, 0, 5, 10, 600, 500, true, STOP, false},
        {"allotment left", RUN, 1000, false, 0, 5, 10, 400, 500, false, RUN, false},
        {"untimed", RUN, 0, false, 0, 5, 10, 600, 0, false, RUN, false},
        {"pondering past the allotment", RUN, 1000, true, 0, 5, 10, 600, 500, false, RUN, true},
        {"mate found", RUN, 0, false, 0, 3, 29999, 0, 0, true, STOP, false},
        {"mate just within reach", RUN, 0, false, 0, 3, 29997, 0, 0, true, STOP, false},
        {"mate beyond the depth", RUN, 0, false, 0, 3, 29996, 0, 0, false, RUN, false},
        {"mated", RUN, 0, false, 0, 3, -29997, 0, 0, true, STOP, false},
        {"last iteration", RUN, 0, false, 0, 64, 10, 0, 0, true, STOP, false},
        {"depth reached", RUN, 0, false, 5, 5, 10, 0, 0, true, STOP, false},
        {"depth not reached", RUN, 0, false, 5, 4, 10, 0, 0, false, RUN, false},
    };
    auto v = newVariation();
    RootTrackers trackers;
    initializeRootTrackers(&trackers);
    for (const Case& c : cases) {
        prepareSearchVariation(v.get(), "4k3/8/8/8/8/8/8/4K3 w - - 0 1", c.depthLimit);
        v->searchStatus = c.status;
        v->timeLimit = c.timeLimit;
        v->ponderMode = c.ponder;
        v->stopAtPonderhit = 0;
        EXPECT_EQ(iterationEndsSearch(v.get(), c.iteration, c.value, c.elapsed, c.allotted,
                                      &trackers, nullptr),
                  c.ends)
            << c.name;
        EXPECT_EQ(v->searchStatus, c.statusAfter) << c.name;
        EXPECT_EQ(v->stopAtPonderhit != 0, c.stopAtPonderhit) << c.name;
    }
}

// A test position: the search stops once a solution has stayed best, and
// reports the nodes up to the first iteration of that run.
TEST(SearchDecisions, SolutionRunOverIterations) {
    struct Row {
        int iteration;
        const char* best;
        int value;
        std::int64_t elapsed;
        std::uint64_t nodes;
        bool ends;
        std::uint64_t remembered;
    };
    const Row rows[] = {
        {6, "g1f3", 30, 100, 1000, false, 1000},
        {7, "e2e4", 30, 200, 2000, false, 2000},
        {8, "e2e4", 30, 300, 3000, true, 2000},
    };
    auto v = newVariation();
    prepareSearchVariation(v.get(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0);
    Movelist solutions;
    initMovelist(&solutions, &v->singlePosition);
    solutions.moves[solutions.numberOfMoves++] = moveFromText("e2e4");
    RootTrackers trackers;
    initializeRootTrackers(&trackers);
    for (const Row& row : rows) {
        v->bestMove = moveFromText(row.best);
        v->nodeCount = row.nodes;
        // This has to run before iterationEndsSearch, which relies on the run it updates. While
        // the best move is no solution, the remembered count follows the current one, 1000 here.
        // It is set to 2000 when e2e4 first becomes best and stays there in iteration 8, although
        // 3000 nodes have been searched.
        trackSolutions(v.get(), &trackers, &solutions);
        EXPECT_EQ(iterationEndsSearch(v.get(), row.iteration, row.value, row.elapsed, 0, &trackers,
                                      &solutions),
                  row.ends)
            << "iteration " << row.iteration;
        EXPECT_EQ(trackers.rememberedNodeCount, row.remembered) << "iteration " << row.iteration;
    }

    // A winning score ends the run at once, a long search after two.
    struct Short {
        int run;
        int value;
        std::int64_t elapsed;
        bool ends;
    };
    // A run of two is enough at 300 ms with a score of 30 in the table above, but a score of 24
    // has to wait until 3000 ms. The run is written straight into the trackers, without
    // trackSolutions. The status is set back to RUNNING because an earlier ending leaves STOP,
    // which would end every later case.
    for (const Short& c : {Short{1, 20001, 0, true}, Short{1, 30, 5000, false},
                           Short{2, 24, 2999, false}, Short{2, 24, 3000, true}}) {
        v->searchStatus = SEARCH_STATUS_RUNNING;
        trackers.solutionRun = c.run;
        EXPECT_EQ(iterationEndsSearch(v.get(), 9, c.value, c.elapsed, 0, &trackers, &solutions),
                  c.ends)
            << c.run << " " << c.value << " " << c.elapsed;
    }
}

// ---------------------------------------------------------------- best move and line

TEST(SearchRootLine, RegisterNewBestMoveDuringAStop) {
    struct Case {
        int iteration;
        int status;
        bool registered;
    };
    auto v = newVariation();
    PrincipalVariation child;
    child.length = 1;
    child.move[0] = static_cast<std::uint16_t>(moveFromText("e7e5"));
    for (const Case& c :
         {Case{1, SEARCH_STATUS_RUNNING, true}, Case{1, SEARCH_STATUS_STOP, true},
          Case{2, SEARCH_STATUS_RUNNING, true}, Case{2, SEARCH_STATUS_STOP, false}}) {
        prepareSearchVariation(v.get(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
                               0);
        v->iteration = c.iteration;
        v->searchStatus = c.status;
        v->rootMoveNumber = 1;
        Move root = moveFromText("e2e4");
        // The function writes the score into the caller's move as well, so bestMove equals root
        // including the 25. In iteration 1 a move is accepted even during a stop, as there is no
        // earlier result to fall back on; from iteration 2 on it is refused. The line becomes the
        // root move followed by the child's line.
        registerNewBestMove(v.get(), &root, 25, &child);
        EXPECT_EQ(v->bestMove == root, c.registered) << c.iteration << " " << c.status;
        if (c.registered) {
            EXPECT_EQ(getSignedMoveValue(v->bestMove), 25);
            EXPECT_EQ(v->pvValue, 25);
            ASSERT_EQ(v->principalVariation.length, 2);
            EXPECT_EQ(v->principalVariation.move[1], child.move[0]);
        }
    }
}

TEST(SearchRootLine, PvToHashtableStoresOnlyTheLine) {
    auto v = newVariation();
    prepareSearchVariation(v.get(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0);
    resetHashtable(v->hashtable);
    const char* const moves[] = {"e2e4", "e7e5", "g1f3", "b8c6", "f1b5"};
    // A line of 3 whose array still holds the two moves of a longer one.
    for (int i = 0; i < 5; i++) {
        v->principalVariation.move[i] = static_cast<std::uint16_t>(moveFromText(moves[i]));
    }
    v->principalVariation.length = 3;
    pvToHashtable(v.get(), 0);
    EXPECT_EQ(v->ply, 0);

    for (int i = 0; i < 5; i++) {
        std::uint64_t data = 0;
        // Each position is probed before its move is made, so entry i belongs to the position in
        // which move i is played. The first three must be found, while the positions before b8c6
        // and f1b5 must not, which shows that the length and not the array contents bounds the
        // walk. The table was cleared first so that no older entry can answer.
        const bool stored = getDatedEntry(v->hashtable, v->singlePosition.hashValue, &data);
        EXPECT_EQ(stored, i < 3) << moves[i];
        if (stored) {
            EXPECT_EQ(getHashentryMove(data), moveFromText(moves[i]) & 0xFFFF);
            EXPECT_EQ(getHashentryImportance(data), 0);
            EXPECT_EQ(getHashentryFlag(data), HASH_FLAG_UPPER_BOUND);
        }
        makeMove(v.get(), moveFromText(moves[i]));
    }
}

TEST(SearchRootLine, ThreadsWithoutHandlerBuildNoLine) {
    auto v = newVariation();
    // The position is the mate in three from the table above, so the score is again 29995. Without
    // a handler the score and the best move are still delivered, but code that reads the line must
    // expect length 0.
    prepareSearchVariation(v.get(), "r5rk/5p1p/5R2/4B3/8/8/7P/7K w - - 0 1", 8, nullptr);
    const Move best = search(v.get(), nullptr);
    EXPECT_EQ(getSignedMoveValue(best), 29995);
    EXPECT_EQ(v->pvValue, 29995);
    EXPECT_EQ(v->principalVariation.length, 0);
}

}  // namespace
