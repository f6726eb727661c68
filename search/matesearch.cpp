#include "search/matesearch.h"

#include "board/movegeneration.h"
#include "board/position.h"
#include "board/tools.h"
#include "search/coordination.h"
#include "search/hash.h"
#include "search/nodesteps.h"

namespace {

constexpr int MATE_VALUE = 30000;

// Set for the running thread's solver when a stop request must end it; the
// test-suite solver runs to its end and never sees the flag.
thread_local bool stopOnRequestActive = false;

// A stop request arrived: every node returns at once and nothing it saw is
// stored or reported.
inline bool solverIsStopping(Variation* variation) {
    if (!stopOnRequestActive) return false;
    if (variation->searchStatus != SEARCH_STATUS_RUNNING) return true;
    if (variation->terminateSearch) {
        variation->searchStatus = SEARCH_STATUS_STOP;
        return true;
    }
    return false;
}

// The interface's solver stops at the hard time limit, except while
// pondering; the test-suite solver never reads the clock.
void checkSolverClock(Variation* variation) {
    const std::int64_t now = getTimestamp();
    variation->timestamp = now;
    const std::int64_t limit = variation->timeLimit;
    if (limit != 0 && now - variation->startTime >= limit && variation->ponderMode == 0 &&
        variation->searchStatus == SEARCH_STATUS_RUNNING) {
        variation->searchStatus = SEARCH_STATUS_STOP;
    }
}

// The solver counts its moves.
inline void countSolverNode(Variation* variation) {
    const std::uint64_t nodes = variation->nodeCount + 1;
    variation->nodeCount = nodes;
    if (stopOnRequestActive && (nodes & variation->checkTimeMask) == 0) {
        checkSolverClock(variation);
    }
}

// Local lines and the shared root line alike.
template <typename Line>
void setLine(Line* line, Move move, const PrincipalVariation* child) {
    line->move[0] = static_cast<std::uint16_t>(move & 0xFFFF);
    for (int i = 0; i < child->length; i++) line->move[i + 1] = child->move[i];
    line->length = child->length + 1;
}

inline bool sideToMoveInCheck(const Variation* variation) {
    return !activeKingIsSafe(&variation->singlePosition);
}

// Right after makeLegalMove, which tested it.
inline bool lastMoveGaveCheck(const Variation* variation) {
    return variation->plyInfo[variation->ply - 1].moveGivesCheck != 0;
}

// The checking moves of the attacker's last move: the check scheme hands
// out a checking capture from both its capture and its check stage and
// keeps losing captures and under-promotions back, so the deferred moves
// follow at its end and a move already handed out is skipped. Its moves are
// not evasions, so in check they need the full king test.
struct CheckMoveSource {
    Movelist list;
    bool inCheck;
    int nextDeferred;
    int numberOfSeen;
    std::uint16_t seen[2 * MAX_MOVES];
};

void initCheckMoveSource(CheckMoveSource* source, Variation* variation) {
    initCheckMovelist(&source->list, &variation->singlePosition, variation->historyValue);
    source->inCheck = sideToMoveInCheck(variation);
    source->nextDeferred = -1;
    source->numberOfSeen = 0;
}

bool alreadySeen(CheckMoveSource* source, Move move) {
    const std::uint16_t packed = static_cast<std::uint16_t>(move & 0xFFFF);
    for (int i = 0; i < source->numberOfSeen; i++) {
        if (source->seen[i] == packed) return true;
    }
    if (source->numberOfSeen < 2 * MAX_MOVES) source->seen[source->numberOfSeen++] = packed;
    return false;
}

Move nextCheckCandidate(CheckMoveSource* source) {
    for (;;) {
        Move move;
        if (source->nextDeferred < 0) {
            move = getNextMove(&source->list);
            if (move == NO_MOVE) {
                source->nextDeferred = 0;
                continue;
            }
        } else {
            if (source->nextDeferred >= source->list.numberOfBadCaptures) return NO_MOVE;
            move = source->list.badCaptures[source->nextDeferred++];
        }
        if (!alreadySeen(source, move)) return move;
    }
}

// The attacker's last move at remaining depth 1: a checking move after
// which the defender has no evasion mates.
int searchLastAttackerMove(Variation* variation, int alpha, int beta, int ply,
                           PrincipalVariation* pv, Move* bestMove) {
    CheckMoveSource source;
    initCheckMoveSource(&source, variation);
    initializePlyInfo(variation);
    int best = -MATE_VALUE;
    for (Move move = nextCheckCandidate(&source); move != NO_MOVE;
         move = nextCheckCandidate(&source)) {
        countSolverNode(variation);
        if (!makeLegalMove(variation, move, source.inCheck)) continue;
        if (!lastMoveGaveCheck(variation)) {
            unmakeLastMove(variation);
            continue;
        }
        const int value = kingCanEscape(&variation->singlePosition) ? 0 : MATE_VALUE - 1 - ply;
        unmakeLastMove(variation);
        if (value > best) {
            best = value;
            pv->move[0] = static_cast<std::uint16_t>(move & 0xFFFF);
            pv->length = 1;
            if (value > alpha) {
                alpha = value;
                *bestMove = move;
                if (value >= beta) break;
            }
        }
    }
    return best;
}

// The quiet best move becomes a killer and gains history.
void rewardQuietMove(Variation* variation, Move move, int ply, int depth) {
    const Position* position = &variation->singlePosition;
    const int from = getFromSquare(move);
    if (!moveIsQuiet(position, move)) return;
    const Move killer = static_cast<Move>(position->piece[from]) << 16 | (move & 0xFFFF);
    registerKillerMove(variation->plyInfo[ply].killerMove, killer);
    const int index = historyIndex(move, position);
    // Entries stay at or below 0x4000 between updates, so this fits.
    const int raised = variation->historyValue[index] + depth * depth;
    variation->historyValue[index] = static_cast<std::uint16_t>(raised);
    if (raised > 0x4000) shrinkHistoryValues(variation);
}

// The root moves of one pass: pass 1 tries checking moves only.
struct RootMoveSource {
    bool checksOnly;
    CheckMoveSource checks;
    Movelist list;
};

Move nextRootMove(RootMoveSource* source) {
    return source->checksOnly ? nextCheckCandidate(&source->checks) : getNextMove(&source->list);
}

// Reports carry the time the solver has run so far.
void raiseEvent(Variation* variation, int event) {
    if (variation->searchEventHandler == nullptr) return;
    const std::int64_t now = getTimestamp();
    if (now > variation->timestamp) variation->timestamp = now;
    variation->searchEventHandler(event, variation);
}

// Only every root move's first mating result of a pass reaches the list.
void appendFound(Movelist* found, Move move) {
    if (found->numberOfMoves < MAX_MOVES) found->moves[found->numberOfMoves++] = move;
}

// Pass i: every root move whose value shows a mate within i moves is
// appended; a better mate becomes the best move with its line.
void searchMatePass(Variation* variation, Movelist* found, int pass, int* bestValue) {
    variation->iteration = 2 * pass - 1;
    const bool inCheck = sideToMoveInCheck(variation);
    RootMoveSource source;
    source.checksOnly = pass == 1;
    if (source.checksOnly) {
        initCheckMoveSource(&source.checks, variation);
    } else {
        initStandardMovelist(&source.list, &variation->singlePosition, &variation->plyInfo[0],
                             variation->historyValue, NO_MOVE, inCheck ? 1 : 0);
    }
    initializePlyInfo(variation);

    const int alpha = 2 * pass - 30001;
    const int threshold = MATE_VALUE - 2 * pass;
    for (Move move = nextRootMove(&source); move != NO_MOVE; move = nextRootMove(&source)) {
        countSolverNode(variation);
        if (!makeLegalMove(variation, move, source.checksOnly && source.checks.inCheck)) continue;
        if (source.checksOnly && !lastMoveGaveCheck(variation)) {
            unmakeLastMove(variation);
            continue;
        }
        PrincipalVariation child;
        const int value = -searchMate(variation, alpha, alpha + 1, 1, 2 * pass - 2, &child);
        unmakeLastMove(variation);
        if (solverIsStopping(variation)) return;
        if (value <= threshold) continue;

        Move mate = move & 0xFFFF;
        setMoveValue(&mate, value);
        appendFound(found, mate);
        if (value > *bestValue) {
            *bestValue = value;
            variation->bestMove = mate;
            variation->pvValue = value;
            setLine(&variation->principalVariation, move, &child);
            raiseEvent(variation, SEARCH_EVENT_NEW_BEST_MOVE);
        }
    }
}

}  // namespace

int searchMate(Variation* variation, int alpha, int beta, int ply, int depth,
               PrincipalVariation* pv) {
    const Position* position = &variation->singlePosition;
    const bool inCheck = sideToMoveInCheck(variation);
    const int originalAlpha = alpha;
    pv->length = 0;

    // 1. Repetition and stop request
    if (positionRepeats(variation, variation->ply)) return 0;
    if (solverIsStopping(variation)) return 0;

    // 2. Hash probe
    Move hashMove = NO_MOVE;
    std::uint64_t data;
    if (getDatedEntry(variation->hashtable, position->hashValue, &data)) {
        const Move move = getHashentryMove(data);
        if (move != NO_MOVE && moveIsPseudoLegal(position, move)) {
            hashMove = move;
            pv->move[0] = static_cast<std::uint16_t>(move);
            pv->length = 1;
        }
        if (depth <= getHashentryImportance(data)) {
            const int value = calcEffectiveValue(getHashentryValue(data), ply);
            const int flag = getHashentryFlag(data);
            if (flag == HASH_FLAG_EXACT) return value;
            if (flag == HASH_FLAG_UPPER_BOUND && value <= alpha) return value;
            if (flag == HASH_FLAG_LOWER_BOUND && value >= beta) return value;
        }
    }

    PlyInfo* info = &variation->plyInfo[ply];
    if (ply >= 2) {
        info->ancestorKillerMove[0] = variation->plyInfo[ply - 2].killerMove[0];
        info->ancestorKillerMove[1] = variation->plyInfo[ply - 2].killerMove[1];
    } else {
        info->ancestorKillerMove[0] = info->ancestorKillerMove[1] = NO_MOVE;
    }

    // 3. Moves
    int best = -MATE_VALUE;
    Move bestMove = NO_MOVE;
    if (depth == 1) {
        best = searchLastAttackerMove(variation, alpha, beta, ply, pv, &bestMove);
    } else {
        Movelist list;
        initStandardMovelist(&list, &variation->singlePosition, info, variation->historyValue,
                             hashMove, inCheck ? 1 : 0);
        initializePlyInfo(variation);
        for (Move move = getNextMove(&list); move != NO_MOVE; move = getNextMove(&list)) {
            countSolverNode(variation);
            if (!makeLegalMove(variation, move)) continue;
            PrincipalVariation child;
            child.length = 0;
            int value = 0;  // below depth 1 a legal move is all the node asks for
            if (depth > 1) {
                value = -searchMate(variation, -beta, -alpha, ply + 1, depth - 1, &child);
            }
            unmakeLastMove(variation);
            if (solverIsStopping(variation)) return 0;
            if (value > best) {
                best = value;
                setLine(pv, move, &child);
                if (value > alpha) {
                    alpha = value;
                    bestMove = move;
                    if (value >= beta) break;
                }
            }
        }
    }

    // 4. No move: mated in check, else the draw score (also for an attacker
    // without a checking move)
    if (best == -MATE_VALUE) {
        best = inCheck ? ply - MATE_VALUE : variation->drawScore[position->activeColor];
    }

    // 5. Killers, history and the table
    if (bestMove != NO_MOVE) rewardQuietMove(variation, bestMove, ply, depth);
    std::uint8_t flag = HASH_FLAG_EXACT;
    if (best <= originalAlpha) {
        flag = HASH_FLAG_UPPER_BOUND;
    } else if (best >= beta) {
        flag = HASH_FLAG_LOWER_BOUND;
    }
    setDatedEntry(variation->hashtable, position->hashValue, calcHashtableValue(best, ply),
                  static_cast<std::int8_t>(depth), static_cast<std::uint16_t>(bestMove & 0xFFFF),
                  flag);
    return best;
}

void searchForMate(Variation* variation, Movelist* found, int N, bool stopOnRequest) {
    if (N < 0) N = 0;
    if (N > MATESEARCH_MAX_MOVES) N = MATESEARCH_MAX_MOVES;
    stopOnRequestActive = stopOnRequest;

    // 1. Clocks, table and counts
    variation->startTime = getTimestamp();
    variation->startTimeProcess = getProcessTimestamp();
    variation->timestamp = variation->startTime + 1;
    resetHashtable(variation->hashtable);
    getLegalMoves(variation, found);
    variation->numberOfRootMoves = found->numberOfMoves;
    variation->searchStatus = SEARCH_STATUS_RUNNING;
    found->numberOfMoves = 0;
    resetHistoryValues(variation);
    variation->bestMove = NO_MOVE;
    variation->principalVariation.length = 0;
    variation->pvValue = variation->numberOfRootMoves == 0 ? valueWithoutLegalMove(variation) : 0;
    variation->checkTimeMask = getCheckTimeMask(variation->timeLimit, 0);

    // 2. One pass per number of moves; all passes run, also after a mate
    int bestValue = -MATE_VALUE;
    for (int pass = 1; pass <= N && !solverIsStopping(variation); pass++) {
        searchMatePass(variation, found, pass, &bestValue);
    }

    // 3. Done
    stopOnRequestActive = false;
    variation->finishTime = getTimestamp();
    variation->timestamp = variation->finishTime;
    variation->finishTimeProcess = getProcessTimestamp();
    variation->searchStatus = SEARCH_STATUS_STOP;
    raiseEvent(variation, SEARCH_EVENT_FINISHED);
}

int initializeModuleMatesearch() { return 0; }

int testModuleMatesearch() { return 0; }
