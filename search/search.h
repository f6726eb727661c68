// The iterative-deepening search of one search thread: the root search with
// its aspiration windows and time decisions, the full-width node search with
// its pruning and the verification search, and the quiescence search.
#ifndef CORVANE_SEARCH_SEARCH_H
#define CORVANE_SEARCH_SEARCH_H

#include <cstdint>

#include "board/types.h"

// Asks the next search: every search thread that sees it clears the shared
// table and its own caches, then clears it. The test-suite runner sets it
// for every position, the scheduler after a mate task; the UCI front end does
// a new game's clear itself while no search runs (resetTablesForNewGame) and
// leaves it to a search only when that search is untimed.
extern Relaxed<std::uint8_t> resetGlobalHashtable;

// Clock checks of all search threads; every tenth raises the statistics event.
extern Relaxed<std::uint32_t> checkTimeCount;

// How much a failed null move must lose against the static value to count as
// a threat in a reduced node (UCI option "Threat Limit").
extern int THREAT_LIMIT;

// Zeroes the node count of all threads that a node limit is tested against;
// done once before the threads of a search start, never by a thread itself.
void resetSearchNodesOfAllThreads();

// The thread's search on its own Variation: the best root move with its
// score in the value half (NO_MOVE and -30000 without a legal move).
// solutions, when given, holds the expected moves of a test position.
Move search(Variation* variation, const Movelist* solutions);

// Makes the root move the best move with the value and the line behind it.
void registerNewBestMove(Variation* variation, Move* rootMove, int value,
                         const PrincipalVariation* childLine);

// Writes the root line from move index on into the table as hash moves.
void pvToHashtable(Variation* variation, int index);

// out := move followed by the child's line.
void appendMoveToPv(const PrincipalVariation* child, PrincipalVariation* out, std::uint16_t move);
void appendMoveToPv(const PrincipalVariation* child, SharedPrincipalVariation* out,
                    std::uint16_t move);

// Full-width node; restDepth in half plies. Fail-soft; 0 without meaning once
// the search is stopping (searchIsStopping).
int searchBest(Variation* variation, int alpha, int beta, int ply, int restDepth, bool pvNode,
               bool reduced, PrincipalVariation* pv);

// Plain alpha-beta over all moves at the node of a failed-high null move.
int searchBestWithoutNullmove(Variation* variation, int alpha, int beta, int ply, int restDepth,
                              Move hashMove, PrincipalVariation* pv);

// Captures, promotions and, while restDepth >= 0, checks.
int searchBestQuiescence(Variation* variation, int alpha, int beta, int ply, int restDepth,
                         bool pvNode, PrincipalVariation* pv);

int initializeModuleSearch();
int testModuleSearch();

#endif
