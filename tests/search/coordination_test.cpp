#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "board/movegeneration.h"
#include "search/coordination.h"
#include "tests/engine_settings.h"
#include "tests/search/search_support.h"

// The front end keeps a Task by value; its results arrive from the search
// threads and must survive a copy.
TEST(Task, ResultWrittenByASearchThreadSurvivesACopy) {
    static Task task;
    task.type = TASK_TEST_SEARCH;
    task.mateInMoves = 2;
    task.solutions.numberOfMoves = 1;
    task.solutions.moves[0] = getOrdinaryMove(E2, E4);
    task.bestMove = 0;
    task.nodeCount = 0;
    std::thread searchThread([] {
        task.bestMove = getMove(G1, F3, 0, -35);
        task.nodeCount = 0x123456789ULL;
    });
    searchThread.join();

    static Task copy;
    copy = task;
    EXPECT_EQ(copy.type, TASK_TEST_SEARCH);
    EXPECT_EQ(copy.mateInMoves, 2);
    EXPECT_EQ(copy.solutions.numberOfMoves, 1);
    EXPECT_EQ(copy.solutions.moves[0], getOrdinaryMove(E2, E4));
    EXPECT_EQ(copy.bestMove.load(), getMove(G1, F3, 0, -35));
    EXPECT_EQ(getSignedMoveValue(copy.bestMove), -35);
    EXPECT_EQ(copy.nodeCount.load(), 0x123456789ULL);
}

namespace {

// The master Variation that a front end hands over, and its task.
struct Job {
    std::unique_ptr<Variation> master = newVariation();
    Task task{};

    Job(int type, const char* fen, int depthLimit = 0, int mateInMoves = 0,
        SearchEventHandler handler = silentHandler) {
        prepareSearchVariation(master.get(), fen, depthLimit, handler);
        task.type = type;
        task.variation = master.get();
        task.mateInMoves = mateInMoves;
        task.solutions.numberOfMoves = 0;
        task.calculatedSolutions.numberOfMoves = 0;
        task.bestMove = NO_MOVE;
        task.nodeCount = 0;
    }
};

const char* const MIDDLEGAME =
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";
const char* const MATE_IN_ONE = "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1";
const char* const MATED = "R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1";
const char* const MATE_IN_TWO = "2k5/8/1K6/8/8/8/8/3R4 w - - 0 1";

class Threads : public ::testing::Test {
protected:
    void SetUp() override { initializeEngineForTests(); }
    void TearDown() override {
        prepareSearchAbort();
        waitForSearchTermination();
    }

    // The thread count, the table and its mate-task flags as they were.
    RestoresEngineSettings restores;
};

void expectAllThreadsIdle() {
    EXPECT_FALSE(searchIsRunning());
    EXPECT_EQ(getCurrentVariation()->searchStatus.load(), SEARCH_STATUS_FINISHED);
}

// The legal moves of the master position in coordinate text.
bool isLegalIn(Variation* master, Move move) {
    return moveIsLegal(&master->singlePosition, move & 0xFFFF) != 0;
}

TEST_F(Threads, CompleteTaskReturnsAFinishedSearch) {
    for (int threads : {1, 4}) {
        setNumberOfThreads(threads);
        Job job(TASK_SEARCH, MIDDLEGAME, 4);
        completeTask(&job.task);
        expectAllThreadsIdle();
        EXPECT_TRUE(isLegalIn(job.master.get(), job.task.bestMove)) << threads;
        EXPECT_EQ(getCurrentVariation()->bestMove.load() & 0xFFFF, job.task.bestMove & 0xFFFF)
            << "every thread searched the same root";
        EXPECT_GT(job.task.nodeCount.load(), 0u);
        EXPECT_GE(getNodeCount(), getCurrentVariation()->nodeCount.load());
        EXPECT_EQ(getCurrentVariation()->threadNumber, 0);
    }
}

// Without a limit these searches end by themselves: a mate score or no
// move at all stops every thread.
TEST_F(Threads, SearchesWithoutLimitEndAtMateOrWithoutMoves) {
    for (int threads : {1, 4}) {
        setNumberOfThreads(threads);
        Job mate(TASK_SEARCH, MATE_IN_ONE);
        completeTask(&mate.task);
        expectAllThreadsIdle();
        EXPECT_EQ(mate.task.bestMove & 0xFFFF, moveFromText("a1a8")) << threads;
        EXPECT_EQ(getSignedMoveValue(getCurrentVariation()->bestMove), 29999) << threads;

        Job mated(TASK_SEARCH, MATED);
        completeTask(&mated.task);
        expectAllThreadsIdle();
        EXPECT_EQ(mated.task.bestMove & 0xFFFF, NO_MOVE) << threads;
    }
}

// Each task counts its node limit from zero: the scheduler resets the count
// of all threads before any of them starts.
TEST_F(Threads, EveryTaskCountsItsNodeLimitFromZero) {
    setNumberOfThreads(4);
    const std::uint64_t limit = 200000;
    Job first(TASK_SEARCH, MIDDLEGAME);
    Job second(TASK_SEARCH, MIDDLEGAME);
    first.master->nodeLimit = second.master->nodeLimit = limit;
    completeTask(&first.task);
    EXPECT_GE(first.task.nodeCount.load(), limit);
    completeTask(&second.task);
    expectAllThreadsIdle();
    EXPECT_GE(second.task.nodeCount.load(), limit);
    EXPECT_GT(getCurrentVariation()->iteration.load(), 1);
}

// The old search's threads 2 and 3 are stopped and joined by the next
// search on fewer threads; the node count then sums the new threads only.
TEST_F(Threads, LoweringTheThreadCountJoinsTheOldThreads) {
    setNumberOfThreads(4);
    Job endless(TASK_SEARCH, MIDDLEGAME);
    scheduleTask(&endless.task);
    EXPECT_TRUE(searchIsRunning());
    EXPECT_FALSE(joinFinishedSearch());

    setNumberOfThreads(2);
    Job two(TASK_SEARCH, MIDDLEGAME, 3);
    scheduleTask(&two.task);
    waitForSearchTermination();
    expectAllThreadsIdle();
    EXPECT_TRUE(isLegalIn(two.master.get(), two.task.bestMove));

    setNumberOfThreads(1);
    Job one(TASK_SEARCH, MIDDLEGAME, 3);
    completeTask(&one.task);
    expectAllThreadsIdle();
    EXPECT_EQ(getNodeCount(), getCurrentVariation()->nodeCount.load());
    EXPECT_EQ(one.task.nodeCount.load(), getCurrentVariation()->nodeCount.load());
}

std::vector<Move> sortedMoves(const Movelist& list) {
    std::vector<Move> moves(list.moves, list.moves + list.numberOfMoves);
    for (Move& move : moves) move &= 0xFFFF;
    std::sort(moves.begin(), moves.end());
    return moves;
}

// All four threads solve, only thread 0 writes the task's list.
TEST_F(Threads, MateTaskOnFourThreadsFillsOnlyThreadZerosList) {
    setNumberOfThreads(4);
    for (int type : {TASK_TEST_MATE_SEARCH, TASK_MATE_SEARCH}) {
        Job job(type, MATE_IN_TWO, 0, 2);
        completeTask(&job.task);
        expectAllThreadsIdle();
        const std::vector<Move> expected = {moveFromText("d1d2"), moveFromText("d1d3"),
                                            moveFromText("d1d4"), moveFromText("d1d5"),
                                            moveFromText("d1d6")};
        std::vector<Move> sortedExpected = expected;
        std::sort(sortedExpected.begin(), sortedExpected.end());
        EXPECT_EQ(sortedMoves(job.task.calculatedSolutions), sortedExpected) << type;
        EXPECT_NE(getCurrentVariation()->bestMove & 0xFFFF, NO_MOVE);
    }
}

// "go mate 20" then "stop": every thread ends at once, thread 0 reports.
TEST_F(Threads, InterfaceMateTaskEndsOnStop) {
    static std::atomic<int> finishEvents{0};
    finishEvents = 0;
    const SearchEventHandler countFinish = [](int event, Variation*) {
        if (event == SEARCH_EVENT_FINISHED) finishEvents++;
    };
    setNumberOfThreads(4);
    Job job(TASK_MATE_SEARCH, MIDDLEGAME, 0, 20, countFinish);
    scheduleTask(&job.task);
    prepareSearchAbort();
    waitForSearchTermination();
    expectAllThreadsIdle();
    EXPECT_EQ(finishEvents.load(), 1);
    EXPECT_EQ(job.task.calculatedSolutions.numberOfMoves, 0);
}

// The mate solver's bounds are no evaluations: the search after a mate task
// starts on a cleared table, exactly as after a reset request.
TEST_F(Threads, SearchAfterAMateTaskSeesAClearedTable) {
    const char* fen = "2kr3r/ppp2ppp/2n5/2b1q3/4P3/2NQ1N2/PPP2PPP/R1B2RK1 w - - 0 1";
    setNumberOfThreads(1);
    Job cold(TASK_SEARCH, fen, 6);
    resetGlobalHashtable = 1;
    completeTask(&cold.task);
    const Move coldMove = cold.task.bestMove;
    const std::uint64_t coldNodes = getCurrentVariation()->nodeCount;

    setNumberOfThreads(4);
    Job mate(TASK_MATE_SEARCH, fen, 0, 3);
    completeTask(&mate.task);

    setNumberOfThreads(1);
    Job warm(TASK_SEARCH, fen, 6);
    completeTask(&warm.task);
    EXPECT_EQ(warm.task.bestMove.load(), coldMove);
    EXPECT_EQ(getCurrentVariation()->nodeCount.load(), coldNodes);
}

TEST_F(Threads, ThreadCountIsClamped) {
    const int cases[][2] = {{0, 1}, {-7, 1}, {1, 1}, {3, 3}, {4, 4}, {9, 4}};
    for (const auto& c : cases) {
        setNumberOfThreads(c[0]);
        EXPECT_EQ(getNumberOfThreads(), c[1]) << c[0];
    }
}

TEST_F(Threads, HashtableSizeIsTheLargestPowerOfTwoThatFits) {
    const std::uint64_t cases[][2] = {{8, (1u << 19) + 3},
                                      {12, (1u << 19) + 3},
                                      {16, (1u << 20) + 3},
                                      {1, (1u << 16) + 3},
                                      {0, 4}};
    Hashtable* table = getSharedHashtable();
    for (const auto& c : cases) {
        EXPECT_EQ(setHashtableSize(static_cast<unsigned>(c[0])), 0) << c[0];
        EXPECT_EQ(table->tableSize, c[1]) << c[0];
        EXPECT_EQ(table->hashMask, (c[1] - 3) - 1) << c[0];
        EXPECT_EQ(table->entriesUsed.load(), 0u);
    }
    // Far beyond memory: the table keeps its entries and its size.
    EXPECT_EQ(setHashtableSize(4u), 0);
    EXPECT_EQ(setHashtableSize(0xFFFFFFFFu), -1);
    EXPECT_EQ(table->tableSize, (1u << 18) + 3);
    EXPECT_EQ(table->exponent, 18);
}

// While a search runs the table is not resized under its threads.
TEST_F(Threads, HashtableSizeWaitsForTheSearch) {
    Job endless(TASK_SEARCH, MIDDLEGAME);
    scheduleTask(&endless.task);
    EXPECT_EQ(setHashtableSize(8), -1);
    EXPECT_EQ(getSharedHashtable()->exponent, 18);
    prepareSearchAbort();
    while (searchIsRunning()) std::this_thread::yield();
    EXPECT_TRUE(joinFinishedSearch());
    EXPECT_EQ(setHashtableSize(4), 0);
}

// The sanitizers' shadow memory does not fit under an address-space limit.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
std::uint64_t addressSpaceInUse() {
    unsigned long pages = 0;
    if (std::FILE* file = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(file, "%lu", &pages) != 1) pages = 0;
        std::fclose(file);
    }
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

// Without room for a thread's stack the program ends with exit code 1, the
// message flushed, and without the exit handlers and static destructors
// that would run under threads started before.
TEST(ThreadsDeathTest, ThreadThatCannotStartEndsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            dup2(2, 1);                     // the batch-mode log goes to standard output
            std::atexit([] { _exit(3); });  // would change the exit code
            initializeEngineForTests();
            Job job(TASK_SEARCH, MIDDLEGAME, 2);
            rlimit limit;
            getrlimit(RLIMIT_AS, &limit);
            limit.rlim_cur = static_cast<rlim_t>(addressSpaceInUse() + (1u << 20));
            setrlimit(RLIMIT_AS, &limit);
            completeTask(&job.task);
        },
        ::testing::ExitedWithCode(1), "### Search thread could not be started. ###");
}
#endif

}  // namespace
