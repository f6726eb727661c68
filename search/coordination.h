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

// ---------------------------------------------------------------- search threads
// Every search runs on numThreads threads, each on its own copy of the
// Task's Variation with its own cache and history slices; they share the
// transposition table. Thread 0 alone reports and its copy holds the result
// until the next search starts. The search threads call only getNodeCount,
// getCurrentVariation and the mutex functions; everything else is called
// from one thread, the main thread.

constexpr int MAX_SEARCH_THREADS = 4;

// Starts the task and returns at once. Every thread of the earlier search is
// stopped and joined first (the caller must not hold the GUI search mutex
// while one of them may still report); after a mate task the next search
// clears the table. A thread that cannot be started ends the program with
// exit code 1.
void scheduleTask(Task* task);

// scheduleTask, then waitForSearchTermination.
void completeTask(Task* task);

// Joins every started thread that has not been joined; does not stop them.
void waitForSearchTermination();

// Asks every thread of the running search to stop; returns at once.
void prepareSearchAbort();

// A ponder search goes on as a normal search.
void unsetPonderMode();

// Thread 0's copy: the running or the last search.
Variation* getCurrentVariation();

// Nodes of all threads of the running or the last search.
std::uint64_t getNodeCount();

// A thread of the last search has not finished its search yet.
bool searchIsRunning();

// Joins the threads of the last search when all of them have finished and
// returns true; while one still searches it joins none and returns false.
// The table, the thread count and the weights may change only after true.
bool joinFinishedSearch();

// The last task was a mate search and the table has not been cleared since:
// the next search clears it first.
bool tableHoldsMateBounds();

// A new game's clear, done outside the interface's clock: the shared table
// and every thread's pawn and king-safety caches are emptied and
// resetGlobalHashtable is cleared. Joins the threads of the last search
// first; while one of them still searches it does nothing and returns false.
bool resetTablesForNewGame();

// The engine's single lock: command handling against search reports.
void getGuiSearchMutex();
void releaseGuiSearchMutex();

// Threads of the next search, clamped to 1..MAX_SEARCH_THREADS.
void setNumberOfThreads(int n);
int getNumberOfThreads();

// Resizes the shared table to the largest power of two of entries that fits
// into the megabytes (2^e + 3 entries) and clears it. Refused (-1) while a
// search runs, and when the entries cannot be allocated the table keeps its
// old size (-1); otherwise 0.
int setHashtableSize(unsigned int megabytes);

// The shared table of the search threads.
Hashtable* getSharedHashtable();

// Writes the time target and limit into the copies of the running search.
void setTimeLimit(long target, long limit);

// Runs the current task's search on the copy in the calling thread, as
// every search thread does.
void startSearch(Variation* variation);

int initializeModuleCoordination();
int testModuleCoordination();

#endif
