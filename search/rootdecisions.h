// Inside the search module: the root search's window and time decisions,
// kept apart so that they can be checked on their own.
#ifndef CORVANE_SEARCH_ROOTDECISIONS_H
#define CORVANE_SEARCH_ROOTDECISIONS_H

#include <cstdint>

#include "board/types.h"

constexpr int ASPIRATION_WIDTH = 20;    // half-width of the first window
constexpr int ASPIRATION_GROWTH = 10;   // added per failure
constexpr int ASPIRATION_FAILURES = 5;  // then the full window
constexpr int FAIL_LOW_MARGIN = 50;
constexpr int EASY_MOVE_LEAD = 150;
constexpr int MAX_ITERATIONS = 64;

// Test positions: stop once a solution stays best.
constexpr int SOLUTION_WIN_VALUE = 20000;
constexpr int SOLUTION_VALUE = 25;
constexpr std::int64_t SOLUTION_TIME = 3000;

// What the root search remembers from one iteration to the next.
struct RootTrackers {
    int lowestValue;  // of the iterations that ended after 1/32 of the target
    int highestValue;
    int solutionRun;  // iterations in a row with a solution as best move
    std::uint64_t rememberedNodeCount;
};

void initializeRootTrackers(RootTrackers* trackers);

// The window after the given number of failures (at least 1), centred on
// the value just returned; never below alpha.
void getAspirationWindow(int value, int failures, int alpha, int* lower, int* upper);

// The time the search may use before it starts another iteration, from the
// value of the iteration just completed; updates the trackers, the
// previous iteration value and the easy-move flag.
std::int64_t allotTime(Variation* variation, RootTrackers* trackers, int value,
                       std::int64_t elapsed);

// Counts the iterations in a row whose best move is a solution.
void trackSolutions(const Variation* variation, RootTrackers* trackers, const Movelist* solutions);

// True when the search ends after this iteration; sets the stop status (or,
// while pondering, the flag that the time has passed).
bool iterationEndsSearch(Variation* variation, int iteration, int value, std::int64_t elapsed,
                         std::int64_t allotted, const RootTrackers* trackers,
                         const Movelist* solutions);

#endif
