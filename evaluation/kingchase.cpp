// King chase: without pawns, the weaker king is driven to the edge and to the
// corners where the stronger side can mate.
#include "evaluation/evaluation_internal.h"

// Only a lone king or a king with one piece against more material is chased.
bool evaluateKingChase(const Position* position, int color) {
    if ((position->piecesOfType[WHITE_PAWN] | position->piecesOfType[BLACK_PAWN]) != 0) {
        return false;
    }
    if (numberOfNonPawnPieces(position, color) > 2) return false;
    auto strength = [position](int side) {
        return numberOfNonPawnPieces(position, side) + getPieceCount(position, ROOK | side) +
               3 * getPieceCount(position, QUEEN | side) - 1;
    };
    return strength(color) < strength(opponent(color));
}

int getKingChaseMalus(const Position* position, int color) {
    const int other = opponent(color);
    const int king = position->king[color];
    // Bishops and knights alone mate only in a corner their bishop covers;
    // the attacking king must come close.
    int t = kingChaseMalus[2][king];
    if (!hasOrthoPieces(position, other)) {
        const Bitboard bishops = position->piecesOfType[BISHOP | other];
        if ((bishops & lightSquares) == 0) t = kingChaseMalus[0][king];
        if ((bishops & darkSquares) == 0) t = kingChaseMalus[1][king];
    }
    return 15 * t - 5 * distance(king, position->king[other]) + 35;
}
