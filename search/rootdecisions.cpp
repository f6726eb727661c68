// Between iterations: the aspiration windows, the time allotment and the
// decision whether to search another iteration.
#include "search/rootdecisions.h"

#include "board/movegeneration.h"
#include "search/coordination.h"
#include "search/nodesteps.h"

namespace {

inline int largerOf(int a, int b) { return a > b ? a : b; }
inline int smallerOf(int a, int b) { return a < b ? a : b; }

}  // namespace

void initializeRootTrackers(RootTrackers* trackers) {
    trackers->lowestValue = 30000;
    // The extremes start crossed, so the first settled value replaces both.
    trackers->highestValue = -30000;
    trackers->solutionRun = 0;
    trackers->rememberedNodeCount = 0;
}

void getAspirationWindow(int value, int failures, int alpha, int* lower, int* upper) {
    // The full window disregards alpha; searchInWindow itself rejects a result at or below it.
    if (failures >= ASPIRATION_FAILURES) {
        *lower = -30000;
        *upper = 30000;
        return;
    }
    // The half-width is 20 with no failure, 30 after one and 60 after four. Value 100 with one
    // failure and alpha 90 gives the window 90 to 130.
    const int width = ASPIRATION_WIDTH + ASPIRATION_GROWTH * failures;
    *lower = largerOf(value - width, alpha);
    *upper = smallerOf(value + width, 30000);
}

std::int64_t allotTime(Variation* v, RootTrackers* trackers, int value, std::int64_t elapsed) {
    const std::int64_t target = v->timeTarget;
    // Must be read before the field is overwritten with the new value below.
    const int previous = v->previousIterationValue;
    const int expected = v->expectedScore;
    // Values from the first 1/32 of the target are kept out of the extremes, as very shallow
    // iterations swing widely.
    const bool settled = elapsed >= target / 32;
    if (settled) {
        trackers->lowestValue = smallerOf(trackers->lowestValue, value);
        trackers->highestValue = largerOf(trackers->highestValue, value);
    }
    // Including the expected score makes the range 0 while no value has been recorded.
    const int range =
        largerOf(trackers->highestValue, expected) - smallerOf(trackers->lowestValue, expected);
    v->previousIterationValue = value;

    const int reference = largerOf(expected, previous);
    // The order of these tests matters: the first that applies sets the allotment, so a single
    // root move gets little time even when its value drops.
    if (v->numberOfRootMoves == 1) return target / 16;
    // A fall from 100 to 40 passes the margin of 50 and gives four times the target. In iteration
    // 1 previous is -30000, so this cannot apply.
    if (value < previous - FAIL_LOW_MARGIN) {
        if (settled) v->easyMove = 0;
        return 4 * target;
    }
    if (v->bestMoveChanged) return target;
    if (value < reference && range >= 50) return target;
    if (v->easyMove && value >= reference) return target / 4;
    return target / 2;
}

void trackSolutions(const Variation* v, RootTrackers* trackers, const Movelist* solutions) {
    if (solutions != nullptr && listContainsMove(solutions, v->bestMove)) {
        trackers->solutionRun++;
        // The count is kept from the first iteration of the run, and search() finally stores it as
        // nodeCount: the nodes needed to find the solution and hold it.
        if (trackers->solutionRun == 1) trackers->rememberedNodeCount = v->nodeCount;
    } else {
        trackers->rememberedNodeCount = v->nodeCount;
        trackers->solutionRun = 0;
    }
}

bool iterationEndsSearch(Variation* v, int iteration, int value, std::int64_t elapsed,
                         std::int64_t allotted, const RootTrackers* trackers,
                         const Movelist* solutions) {
    if (v->searchStatus.load() != SEARCH_STATUS_RUNNING) return true;
    if (v->timeLimit != 0 && elapsed >= allotted) {
        if (!v->ponderMode) {
            v->searchStatus = SEARCH_STATUS_STOP;
            return true;
        }
        // Pondering goes on past the allotment, but the tests below can still end the search.
        v->stopAtPonderhit = 1;
    }
    // This thread's nodes since its last clock check are not in the total yet.
    const std::uint64_t allNodes =
        searchNodesOfAllThreads.load(std::memory_order_relaxed) + (v->nodeCount & v->checkTimeMask);
    // In iteration 5, values from 29995 up or -29995 down end the search.
    const bool lastIteration =
        value <= iteration - 30000 || value >= 30000 - iteration ||  // a mate within reach
        iteration >= MAX_ITERATIONS || (v->depthLimit > 0 && iteration >= v->depthLimit) ||
        (v->nodeLimit != 0 && allNodes >= v->nodeLimit);
    if (lastIteration) {
        v->searchStatus = SEARCH_STATUS_STOP;
        return true;
    }
    // A winning value ends the search at the first solution; otherwise two iterations in a row are
    // needed, plus a value of at least 25 or 3000 elapsed.
    if (solutions != nullptr && trackers->solutionRun >= 1) {
        if (value > SOLUTION_WIN_VALUE ||
            (trackers->solutionRun >= 2 && (value >= SOLUTION_VALUE || elapsed >= SOLUTION_TIME))) {
            v->searchStatus = SEARCH_STATUS_STOP;
            return true;
        }
    }
    return false;
}
