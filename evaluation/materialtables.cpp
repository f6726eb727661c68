// The piece-value weights and the tables built from them: the material and
// square value of every piece on every square, which the Position sums
// incrementally, and the plain piece values of the exchange evaluation.
#include "evaluation/evaluation_internal.h"

int PAWN_VALUE_OPENING = 75;
int PAWN_VALUE_ENDGAME = 90;
int VALUE_KNIGHT_OPENING = 330;
int VALUE_KNIGHT_ENDGAME = 325;
int VALUE_BISHOP_OPENING = 330;
int VALUE_BISHOP_ENDGAME = 325;
int VALUE_ROOK_OPENING = 465;
int VALUE_ROOK_ENDGAME = 500;
int VALUE_QUEEN_OPENING = 975;
int VALUE_QUEEN_ENDGAME = 975;

namespace {

inline int largerOf(int a, int b) { return a > b ? a : b; }

}  // namespace

// Centralised pieces reach more squares; knights on the edge and pieces left
// on the back rank do little; the king hides in the opening and centralises
// in the endgame.
void initializePieceSquareValues() {
    static constexpr int pawnFile[8] = {-3, -1, 0, 1, 1, 0, -1, -3};
    static constexpr int knightCentre[8] = {-4, -2, 0, 1, 1, 0, -2, -4};
    static constexpr int knightRank[8] = {-2, -1, 0, 1, 2, 3, 2, 1};
    static constexpr int bishopCentre[8] = {-3, -1, 0, 1, 1, 0, -1, -3};
    static constexpr int rookFile[8] = {-2, -1, 0, 1, 1, 0, -1, -2};
    static constexpr int queenFile[8] = {-2, -1, 0, 0, 0, 0, -1, -2};
    static constexpr int queenRank[8] = {-1, 0, 0, 0, 0, 0, 0, -1};
    static constexpr int endgameCentre[8] = {-3, -1, 0, 1, 1, 0, -1, -3};
    static constexpr int kingFile[8] = {3, 4, 2, 0, 0, 2, 4, 3};
    static constexpr int kingRank[8] = {1, 0, -2, -3, -4, -5, -6, -7};

    for (int code = 0; code < 16; code++) {
        for (int square = 0; square < 64; square++) {
            pieceSquareValue[code][square][0] = pieceSquareValue[code][square][1] = 0;
        }
    }

    for (int square = 0; square < 64; square++) {
        const int f = file(square), r = rank(square);
        int(*value)[2] = nullptr;

        value = &pieceSquareValue[WHITE_PAWN][square];
        (*value)[0] = PAWN_VALUE_OPENING + 5 * pawnFile[f];
        if (square == D3 || square == E3 || square == D5 || square == E5) (*value)[0] += 10;
        if (square == D4 || square == E4) (*value)[0] += 20;
        (*value)[1] = PAWN_VALUE_ENDGAME;

        value = &pieceSquareValue[WHITE_KNIGHT][square];
        (*value)[0] =
            VALUE_KNIGHT_OPENING + 5 * (knightCentre[f] + knightCentre[r]) + 5 * knightRank[r];
        if (square == A8 || square == H8) (*value)[0] -= 100;
        (*value)[1] = VALUE_KNIGHT_ENDGAME + 5 * (knightCentre[f] + knightCentre[r]);

        value = &pieceSquareValue[WHITE_BISHOP][square];
        (*value)[0] = VALUE_BISHOP_OPENING + 2 * (bishopCentre[f] + bishopCentre[r]);
        if (r == RANK_1) (*value)[0] -= 10;
        if (f == r || f + r == 7) (*value)[0] += 4;
        (*value)[1] = VALUE_BISHOP_ENDGAME + 3 * (bishopCentre[f] + bishopCentre[r]);

        value = &pieceSquareValue[WHITE_ROOK][square];
        (*value)[0] = VALUE_ROOK_OPENING + 3 * rookFile[f];
        (*value)[1] = VALUE_ROOK_ENDGAME;

        value = &pieceSquareValue[WHITE_QUEEN][square];
        (*value)[0] = VALUE_QUEEN_OPENING + queenFile[f] + queenRank[r];
        if (r == RANK_1) (*value)[0] -= 5;
        (*value)[1] = VALUE_QUEEN_ENDGAME + 4 * (endgameCentre[f] + endgameCentre[r]);

        value = &pieceSquareValue[WHITE_KING][square];
        (*value)[0] = 10 * (kingFile[f] + kingRank[r]);
        (*value)[1] = 12 * (endgameCentre[f] + endgameCentre[r]);
    }

    // Black mirrors White top to bottom.
    for (int code = WHITE_KING; code <= WHITE_QUEEN; code += 2) {
        for (int square = 0; square < 64; square++) {
            for (int phase = 0; phase < 2; phase++) {
                pieceSquareValue[code | BLACK][square][phase] =
                    pieceSquareValue[code][square ^ 56][phase];
            }
        }
    }
}

// The exchange evaluation needs one value per piece: the larger of its two.
void initializeBasicValues() {
    for (int code = 0; code < 16; code++) {
        int value = 0;
        switch (pieceType(code)) {
            case KING: value = 30000; break;
            case QUEEN: value = largerOf(VALUE_QUEEN_OPENING, VALUE_QUEEN_ENDGAME); break;
            case ROOK: value = largerOf(VALUE_ROOK_OPENING, VALUE_ROOK_ENDGAME); break;
            case BISHOP: value = largerOf(VALUE_BISHOP_OPENING, VALUE_BISHOP_ENDGAME); break;
            case KNIGHT: value = largerOf(VALUE_KNIGHT_OPENING, VALUE_KNIGHT_ENDGAME); break;
            case PAWN: value = 90; break;
            default: break;
        }
        basicValue[code] = code < 4 ? 0 : value;
    }
}
