// Mate solver: does the side to move mate within N moves, and with which
// first moves? A depth-first alpha-beta search on mate scores only, with
// null windows around the mate threshold.
#ifndef CORVANE_SEARCH_MATESEARCH_H
#define CORVANE_SEARCH_MATESEARCH_H

#include "board/types.h"

// The ply stack holds 66 records: the deepest move of a mate in N is made
// at ply 2N - 2, so N is cut to this.
constexpr int MATESEARCH_MAX_MOVES = 33;

// Searches the variation's working position for mates in 1 to N moves (N
// cut to 0..MATESEARCH_MAX_MOVES). Pass i appends every root move that mates
// within i moves, once, with its score in the value half; a move that mates
// in j moves therefore appears N - j + 1 times. found is also the scratch
// list of the root moves, so every thread needs a list of its own; further
// appends are dropped once it is full. The highest-valued mating move becomes
// bestMove with its line and pvValue; without a mate bestMove stays NO_MOVE
// and the line empty. Clears the variation's transposition table first,
// raises SEARCH_EVENT_NEW_BEST_MOVE for each new best move and
// SEARCH_EVENT_FINISHED at the end through the handler, if there is one.
// The search ignores the stop flag and the clock and runs to its end unless
// stopOnRequest is set: then it ends soon after terminateSearch is set and
// reports what it found until then.
void searchForMate(Variation* variation, Movelist* found, int N, bool stopOnRequest = false);

// The solver's node, fail-soft; depth counts plies, the attacker moves at
// odd depths. Scores: mate at ply p is 30000 - p, everything else 0 or the
// draw score.
int searchMate(Variation* variation, int alpha, int beta, int ply, int depth,
               PrincipalVariation* pv);

int initializeModuleMatesearch();
int testModuleMatesearch();

#endif
