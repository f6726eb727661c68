// Search jobs handed to the search threads, the events through which the
// searches report back, and the run status of a thread's Variation.
#ifndef CORVANE_SEARCH_COORDINATION_H
#define CORVANE_SEARCH_COORDINATION_H

#include <cstdint>
#include <type_traits>

#include "board/types.h"

// ---------------------------------------------------------------- tasks

constexpr int TASK_SEARCH = 0;
constexpr int TASK_TEST_SEARCH = 1;  // a search that knows the expected solutions
constexpr int TASK_MATE_SEARCH = 2;
constexpr int TASK_TEST_MATE_SEARCH = 3;  // run like TASK_MATE_SEARCH

// Filled field by field by its owner. The search threads write the result
// fields as they end, so those are relaxed atomics; the record stays
// copyable.
struct Task {
    int type;
    Variation* variation;              // the master Variation every thread copies
    int mateInMoves;                   // mate searches: N, in moves
    Movelist solutions;                // test searches: the expected moves
    Movelist calculatedSolutions;      // mate searches: the mating moves found (thread 0)
    Relaxed<Move> bestMove;            // searches: the best move, its score in the value half
    Relaxed<std::uint64_t> nodeCount;  // the nodes of all threads together
};

static_assert(std::is_copy_constructible<Task>::value && std::is_copy_assignable<Task>::value,
              "a Task is copied by value");

// ---------------------------------------------------------------- search events
// Raised through the Variation's searchEventHandler (null: no reports); only
// thread 0's copy carries a handler.

constexpr int SEARCH_EVENT_FINISHED = 1;       // once, when a search or mate search ends
constexpr int SEARCH_EVENT_NEW_BEST_MOVE = 3;  // new best root move or principal variation
constexpr int SEARCH_EVENT_CURRENT_MOVE = 4;   // a root move is about to be searched
constexpr int SEARCH_EVENT_STATISTICS = 5;     // periodic statistics

// ---------------------------------------------------------------- search status
// The Variation's searchStatus: FINISHED -> STOP when the thread is set up ->
// RUNNING when it starts -> possibly STOP when its search decides to stop ->
// FINISHED when the thread ends.

constexpr int SEARCH_STATUS_RUNNING = 0;
constexpr int SEARCH_STATUS_STOP = 1;      // set up but not started, or stopping
constexpr int SEARCH_STATUS_FINISHED = 3;  // ended, or never started

#endif
