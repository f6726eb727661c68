// Quiescence search: captures, promotions and, at its first level and below
// an evasion, checks, with a stand-pat score and delta pruning. No table, no
// fifty-move rule.
#include "board/movegeneration.h"
#include "board/position.h"
#include "evaluation/evaluation.h"
#include "search/nodesteps.h"
#include "search/search.h"

namespace {

constexpr int DELTA_MARGIN = 50;

inline int relativeRank(int square, int color) {
    return color == WHITE ? rank(square) : RANK_8 - rank(square);
}

// Delta pruning: the move cannot lift the stand-pat score up to alpha.
// estimate receives what the move is taken to be worth at most.
inline bool moveIsFutile(const Position* position, Move move, int standPat, int alpha,
                         int* estimate) {
    const int from = getFromSquare(move);
    const int to = getToSquare(move);
    const int victim = position->piece[to];
    const int newPiece = getNewPiece(move);
    int value = standPat + basicValue[victim] + DELTA_MARGIN;
    if (value >= alpha || pieceType(victim) == QUEEN || newPiece == QUEEN) return false;
    const int mover = position->piece[from];
    if (pieceIsPawn(mover)) {
        if (relativeRank(to, pieceColor(mover)) == RANK_7) return false;
        if (newPiece != 0 || to == position->enPassantSquare) {
            value += newPiece != 0 ? basicValue[newPiece] - basicValue[PAWN] : basicValue[PAWN];
            if (value >= alpha) return false;
        }
    }
    if (moveIsCheck(move, position)) return false;
    *estimate = value;
    return true;
}

}  // namespace

int searchBestQuiescence(Variation* v, int alpha, int beta, int ply, int restDepth, bool pvNode,
                         PrincipalVariation* pv) {
    Position* position = &v->singlePosition;
    // 1. Entry
    int best = -30000;
    pv->length = 0;
    const std::uint8_t inCheck = v->plyInfo[ply - 1].moveGivesCheck;

    // 2. Common steps
    if (enterNode(v)) return 0;
    if (positionRepeats(v, ply)) return v->drawScore[position->activeColor];

    // 3. Stand pat
    int standPat = 0;
    if (!inCheck) {
        standPat = getValue(position, alpha, beta, v->pawnHashtable, v->kingSafetyHashtable);
        best = standPat;
        if (standPat > alpha) {
            alpha = standPat;
            if (standPat >= beta) return standPat;
        }
    }

    // 4. Ply limit
    if (ply >= MAX_DEPTH) {
        return getValue(position, alpha, beta, v->pawnHashtable, v->kingSafetyHashtable);
    }

    // 5. Mate distance
    if (alpha < ply - 30000 && !inCheck) {
        alpha = ply - 30000;
        if (alpha >= beta) return alpha;
    }
    if (beta > 30001 - ply) {
        beta = 30001 - ply;
        if (beta <= alpha) return beta;
    }

    // 6. Move list
    Movelist list;
    initQuiescenceMovelist(&list, position, &v->plyInfo[ply], v->historyValue, restDepth, inCheck);
    initializePlyInfo(v);

    // 7. Moves
    const int childDepth = inCheck ? restDepth : restDepth - 2;
    const bool prune = !pvNode && !inCheck;
    PrincipalVariation line;
    for (Move move = getNextMove(&list); move != NO_MOVE; move = getNextMove(&list)) {
        int estimate;
        if (prune && moveIsFutile(position, move, standPat, alpha, &estimate)) {
            if (estimate > best) best = estimate;
            continue;
        }
        if (!makeLegalMove(v, move)) continue;
        const int value =
            -searchBestQuiescence(v, -beta, -alpha, ply + 1, childDepth, pvNode, &line);
        unmakeLastMove(v);
        if (searchIsStopping(v)) return 0;

        if (value > best) {
            best = value;
            if (v->searchEventHandler != nullptr) {
                appendMoveToPv(&line, pv, static_cast<std::uint16_t>(move));
            }
            if (value > alpha) {
                alpha = value;
                if (value >= beta) return value;
            }
        }
    }

    // 8. In check without a legal evasion: mated.
    return best == -30000 ? ply - 30000 : best;
}
