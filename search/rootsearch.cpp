// The iterative-deepening root search of one thread: root moves searched
// with aspiration windows, the best move and its line, reports through the
// event handler, and the decision after every iteration whether to go on.
#include "board/movegeneration.h"
#include "board/position.h"
#include "board/tools.h"
#include "evaluation/evaluation.h"
#include "search/coordination.h"
#include "search/hash.h"
#include "search/nodesteps.h"
#include "search/rootdecisions.h"
#include "search/search.h"

namespace {

inline void raiseEvent(Variation* v, int event) {
    if (v->searchEventHandler != nullptr) v->searchEventHandler(event, v);
}

// The thread's first search of a new game starts from empty tables.
void resetTablesWhenAsked(Variation* v) {
    if (resetGlobalHashtable.load() == 0) return;
    resetHashtable(v->hashtable);
    for (int i = 0; i < PAWN_HASHTABLE_SIZE; i++) v->pawnHashtable[i].key = 0;
    for (int i = 0; i < KINGSAFETY_HASHTABLE_SIZE; i++) v->kingSafetyHashtable[i].key = 0;
    resetGlobalHashtable = 0;
}

// Taken before the reset request: a clear left to the search is time the
// interface's clock counts too.
void startClocks(Variation* v) {
    v->startTime = getTimestamp();
    v->startTimeProcess = getProcessTimestamp();
}

void resetCounters(Variation* v) {
    resetHistoryValues(v);
    resetHistoryHitValues(v);
    v->timestamp = v->startTime + 1;
    v->previousIterationValue = -30000;
    v->tbHits = 0;
    v->pvOutputCount = 0;
    v->easyMove = 0;
    v->stopAtPonderhit = 0;
    Move none = NO_MOVE;
    setMoveValue(&none, -30000);
    v->bestMove = none;
    // A root without legal moves reports no line of an earlier search.
    v->principalVariation.length = 0;
    v->checkTimeMask = getCheckTimeMask(v->timeLimit, v->nodeLimit);
}

// The aspiration loop of one root move; value is the result of the first
// window [lower, upper]. A fail low below alpha counts as -30000.
int searchInWindow(Variation* v, Move* move, int value, int lower, int upper, int alpha, int depth,
                   PrincipalVariation* line) {
    for (int failures = 0;;) {
        if (v->searchStatus.load() != SEARCH_STATUS_RUNNING) return value;  // ignored by the caller
        if (value <= alpha) return -30000;
        if (value > lower && value < upper) return value;
        if (value >= upper) registerNewBestMove(v, move, value, line);
        getAspirationWindow(value, ++failures, alpha, &lower, &upper);
        value = -searchBest(v, -upper, -lower, 1, depth, true, false, line);
    }
}

// One root move of an iteration after the first.
int searchRootMove(Variation* v, Move* move, int best, int alpha, int depth,
                   PrincipalVariation* line) {
    int lower, upper;
    if (best == -30000) {
        getAspirationWindow(v->previousIterationValue, 0, alpha, &lower, &upper);
        const int value = -searchBest(v, -upper, -lower, 1, depth, true, false, line);
        return searchInWindow(v, move, value, lower, upper, alpha, depth, line);
    }
    int value = -searchBest(v, -alpha - 1, -alpha, 1, depth, false, false, line);
    if (value <= alpha) return value;
    v->rootFailLow = 1;
    value = -searchBest(v, -alpha - 1, -alpha, 1, depth, true, false, line);
    if (value <= alpha) return value;
    getAspirationWindow(value, 0, alpha, &lower, &upper);
    value = -searchBest(v, -upper, -lower, 1, depth, true, false, line);
    return searchInWindow(v, move, value, lower, upper, alpha, depth, line);
}

// One iteration over all root moves; returns with the list sorted by value.
void searchIteration(Variation* v, Movelist* rootMoves, int iteration) {
    Position* position = &v->singlePosition;
    PrincipalVariation line;
    line.length = 0;
    int best = -30000;
    int alpha = -30000;
    v->bestMoveChanged = 0;
    v->iteration = iteration;
    v->selDepth = 2 * iteration;
    initializeMoveValues(rootMoves);
    v->rootMoveNumber = 1;
    v->rootFailLow = 0;

    for (int i = 0; i < rootMoves->numberOfMoves; i++) {
        Move* move = &rootMoves->moves[i];
        v->currentRootMove = *move;
        makeMoveFast(v, *move);
        raiseEvent(v, SEARCH_EVENT_CURRENT_MOVE);
        const bool givesCheck = !activeKingIsSafe(position);
        v->plyInfo[0].moveGivesCheck = givesCheck ? 1 : 0;
        const int depth = givesCheck ? 2 * iteration : 2 * iteration - 2;

        int value;
        if (iteration == 1) {
            value = -searchBest(v, -30000, 30000, 1, depth, true, false, &line);
        } else {
            value = searchRootMove(v, move, best, alpha, depth, &line);
        }
        unmakeLastMove(v);
        // A move whose search was cut off has no value.
        if (searchIsStopping(v)) break;

        if (value > best || iteration == 1) setMoveValue(move, value);
        if (value > best) {
            best = value;
            if (value > alpha) {
                if (iteration > 1) alpha = value;
                registerNewBestMove(v, move, value, &line);
            }
        }
        v->rootFailLow = best < v->previousIterationValue - FAIL_LOW_MARGIN ? 1 : 0;
        v->rootMoveNumber++;
    }
    sortMoves(rootMoves);
}

// A long iteration 1 was stopped before any root move was searched to its
// end: the first root move is played, valued at the static evaluation, since
// nothing of its cut-off search counts.
void takeFirstRootMove(Variation* v, const Movelist* rootMoves) {
    Move move = rootMoves->moves[0];
    const int value =
        getValue(&v->singlePosition, -30000, 30000, v->pawnHashtable, v->kingSafetyHashtable);
    setMoveValue(&move, value);
    v->bestMove = move;
    v->pvValue = value;
    if (v->searchEventHandler != nullptr) {
        v->principalVariation.move[0] = static_cast<std::uint16_t>(move);
        v->principalVariation.length = 1;
    }
}

}  // namespace

void appendMoveToPv(const PrincipalVariation* child, PrincipalVariation* out, std::uint16_t move) {
    out->move[0] = move;
    for (int i = 0; i < child->length; i++) out->move[i + 1] = child->move[i];
    out->length = child->length + 1;
}

void appendMoveToPv(const PrincipalVariation* child, SharedPrincipalVariation* out,
                    std::uint16_t move) {
    out->move[0] = move;
    for (int i = 0; i < child->length; i++) out->move[i + 1] = child->move[i];
    out->length = child->length + 1;
}

void registerNewBestMove(Variation* v, Move* rootMove, int value,
                         const PrincipalVariation* childLine) {
    // A short iteration 1 completes, so its values are real even when stopping.
    if (searchIsStopping(v)) return;
    setMoveValue(rootMove, value);
    v->pvValue = value;
    if (v->searchEventHandler != nullptr) {
        appendMoveToPv(childLine, &v->principalVariation, static_cast<std::uint16_t>(*rootMove));
    }
    v->bestMove = *rootMove;
    if (v->iteration.load() > 4 && v->rootMoveNumber > 1) {
        v->easyMove = 0;
        v->bestMoveChanged = 1;
    }
    raiseEvent(v, SEARCH_EVENT_NEW_BEST_MOVE);
}

void pvToHashtable(Variation* v, int index) {
    if (index >= v->principalVariation.length.load() || v->ply >= PLY_INFO_SIZE - 1) return;
    const Move move = v->principalVariation.move[index];
    if (!moveIsLegal(&v->singlePosition, move)) return;
    setDatedEntry(v->hashtable, v->singlePosition.hashValue, 30000, 0,
                  static_cast<std::uint16_t>(move), HASH_FLAG_UPPER_BOUND);
    makeMove(v, move);
    pvToHashtable(v, index + 1);
    unmakeLastMove(v);
}

Move search(Variation* v, const Movelist* solutions) {
    // 1. Clocks
    startClocks(v);
    // 2. Reset request, counters
    resetTablesWhenAsked(v);
    resetCounters(v);

    // 3. Root moves
    Movelist rootMoves;
    getLegalMoves(v, &rootMoves);
    initializePlyInfo(v);
    v->numberOfRootMoves = rootMoves.numberOfMoves;
    if (rootMoves.numberOfMoves == 0) v->pvValue = valueWithoutLegalMove(v);
    RootTrackers trackers;
    initializeRootTrackers(&trackers);

    // 4. Iterations
    for (int iteration = 1; iteration <= MAX_ITERATIONS; iteration++) {
        searchIteration(v, &rootMoves, iteration);
        // The line's positions get their line move as hash move.
        if (v->searchEventHandler != nullptr) pvToHashtable(v, 0);
        if (iteration == 1) {
            const int count = rootMoves.numberOfMoves;
            v->easyMove =
                count == 1 || (count >= 2 && getSignedMoveValue(rootMoves.moves[0]) -
                                                     getSignedMoveValue(rootMoves.moves[1]) >
                                                 EASY_MOVE_LEAD);
        }
        const std::int64_t now = getTimestamp();
        if (now > v->timestamp) v->timestamp = now;  // reports never go back in time
        const std::int64_t elapsed = now - v->startTime;
        const int value = getSignedMoveValue(v->bestMove);
        const std::int64_t allotted = allotTime(v, &trackers, value, elapsed);
        trackSolutions(v, &trackers, solutions);
        if (iterationEndsSearch(v, iteration, value, elapsed, allotted, &trackers, solutions)) {
            break;
        }
    }

    // 5. End
    if ((v->bestMove.load() & 0xFFFF) == NO_MOVE && rootMoves.numberOfMoves > 0) {
        takeFirstRootMove(v, &rootMoves);
    }
    incrementDate(v->hashtable);
    v->finishTime = getTimestamp();
    v->finishTimeProcess = getProcessTimestamp();
    raiseEvent(v, SEARCH_EVENT_FINISHED);
    v->nodeCount = trackers.rememberedNodeCount;
    return v->bestMove;
}
