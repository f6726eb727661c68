// The thread coordination driven the way the front end drives it, in a
// fixed pseudo-random order for a bounded time: searches and mate tasks
// started, stopped at once, waited for, completed, replaced while running,
// thread-count and table-size changes between them, and a reporting handler
// that takes the GUI mutex on thread 0 while the main thread reads the
// running search. Under ThreadSanitizer any data race fails the run.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>

#include "board/movegeneration.h"
#include "search/coordination.h"
#include "tests/engine_settings.h"
#include "tests/search/search_support.h"

namespace {

const char* const positions[] = {
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
    "2k5/8/1K6/8/8/8/8/3R4 w - - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1",
    "R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1",
};

// What a report reads: thread 0's result fields and the statistics.
std::uint64_t reportChecksum = 0;

void reportingHandler(int, Variation* variation) {
    getGuiSearchMutex();
    const int length = variation->principalVariation.length;
    std::uint64_t sum = variation->bestMove + static_cast<std::uint64_t>(variation->pvValue);
    for (int i = 0; i < length && i < PLY_INFO_SIZE; i++)
        sum += variation->principalVariation.move[i];
    sum += getNodeCount() + variation->hashtable->entriesUsed + variation->iteration;
    reportChecksum += sum;
    releaseGuiSearchMutex();
}

struct Job {
    std::unique_ptr<Variation> master = newVariation();
    Task task{};
};

// The front end's "go": refills its task only after the old search ended.
void fill(Job* job, int type, const char* fen, int depthLimit, int mateInMoves) {
    prepareSearchVariation(job->master.get(), fen, depthLimit, reportingHandler);
    job->task.type = type;
    job->task.variation = job->master.get();
    job->task.mateInMoves = mateInMoves;
    job->task.solutions.numberOfMoves = 0;
    job->task.calculatedSolutions.numberOfMoves = 0;
}

// Reads the running search as "stop", "ponderhit" and "isready" do.
void readRunningSearch() {
    getGuiSearchMutex();
    const Variation* variation = getCurrentVariation();
    reportChecksum += variation->bestMove + getNodeCount() +
                      static_cast<std::uint64_t>(variation->principalVariation.length) +
                      (searchIsRunning() ? 1 : 0);
    releaseGuiSearchMutex();
}

double stressSeconds() {
    const char* text = std::getenv("CORVANE_STRESS_SECONDS");
    const double seconds = text != nullptr ? std::atof(text) : 0.0;
    return seconds > 0 ? (seconds < 60 ? seconds : 60) : 0.5;
}

TEST(CoordinationStress, FrontEndRequestsOnFourThreads) {
    initializeEngineForTests();
    const RestoresEngineSettings restores;  // the loop ends in any state
    std::mt19937 random(20261227);
    static Job jobs[2];
    int current = 0;
    const auto end =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(stressSeconds());
    int rounds = 0;
    while (std::chrono::steady_clock::now() < end && rounds < 100000) {
        rounds++;
        const char* fen = positions[random() % (sizeof positions / sizeof positions[0])];
        // Alternate between two tasks, so that a running search's task is
        // never refilled.
        Job* job = &jobs[current];
        current ^= 1;
        switch (random() % 8) {
            case 0:  // "go infinite", then "stop" at once
                fill(job, TASK_SEARCH, fen, 0, 0);
                scheduleTask(&job->task);
                readRunningSearch();
                prepareSearchAbort();
                waitForSearchTermination();
                break;
            case 1:  // "go depth", waited for
                fill(job, TASK_SEARCH, fen, 1 + static_cast<int>(random() % 4), 0);
                completeTask(&job->task);
                break;
            case 2:  // "go mate", then "stop"
                fill(job, TASK_MATE_SEARCH, fen, 0, 2 + static_cast<int>(random() % 18));
                scheduleTask(&job->task);
                readRunningSearch();
                prepareSearchAbort();
                waitForSearchTermination();
                break;
            case 3:  // a test-suite mate problem
                fill(job, TASK_TEST_MATE_SEARCH, positions[1], 0, 2);
                completeTask(&job->task);
                break;
            case 4:  // "go" while a search runs: stop, wait unlocked, start anew
                fill(job, TASK_SEARCH, fen, 0, 0);
                scheduleTask(&job->task);
                unsetPonderMode();
                setTimeLimit(5, 10);
                getGuiSearchMutex();
                prepareSearchAbort();
                releaseGuiSearchMutex();
                waitForSearchTermination();
                getGuiSearchMutex();
                fill(&jobs[current], TASK_SEARCH, fen, 2, 0);
                scheduleTask(&jobs[current].task);
                releaseGuiSearchMutex();
                waitForSearchTermination();
                current ^= 1;
                break;
            case 5:  // a new search replaces a running one directly
                fill(job, TASK_SEARCH, fen, 0, 0);
                scheduleTask(&job->task);
                fill(&jobs[current], TASK_MATE_SEARCH, fen, 0, 3);
                scheduleTask(&jobs[current].task);
                prepareSearchAbort();
                waitForSearchTermination();
                current ^= 1;
                break;
            case 6:  // "setoption name Number Of Threads"
                if (joinFinishedSearch()) setNumberOfThreads(1 + static_cast<int>(random() % 4));
                break;
            case 7:  // "setoption name Hash" between searches
                if (joinFinishedSearch()) setHashtableSize(1u + random() % 4);
                break;
        }
        EXPECT_FALSE(searchIsRunning()) << "round " << rounds;
        if (rounds % 16 == 0) setNumberOfThreads(4);
    }
    prepareSearchAbort();
    waitForSearchTermination();
    EXPECT_GT(rounds, 0);
}

}  // namespace
