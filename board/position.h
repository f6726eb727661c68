// The Position with its derived fields and keys, making and unmaking moves
// on a Variation, Variation set-up and the history tables.
#ifndef CORVANE_BOARD_POSITION_H
#define CORVANE_BOARD_POSITION_H

#include <cstdint>

#include "board/bitboard.h"
#include "board/keytable.h"
#include "board/types.h"

// ---------------------------------------------------------------- tables

// Largest phase weight any board can carry (64 queens); the phase table
// covers it so that set-up positions never index past it.
constexpr int MAX_PHASE_WEIGHT = 4 * 64;

// Material and square value of every piece code on every square,
// [code][square][0] opening and [1] endgame, and the plain piece values of
// the exchange evaluation. The board keeps the Position's sums with them;
// the evaluation's initialisation fills them from its weights.
extern int pieceSquareValue[16][64][2];
extern int basicValue[16];

extern std::uint8_t remainingCastlings[64];
extern int rookOrigin[64];
extern int pieceCountShift[16];
extern int pieceCountWeight[16];
extern int pieceIndexWeight[16];
extern int phaseIndexValue[MAX_PHASE_WEIGHT + 1];

// ---------------------------------------------------------------- set-up

// Empty board, white to move, no rights, no en passant square, move 1.
// Leaves the derived fields alone.
void clearPosition(Position* position);

// Drops castling rights and the en passant square that the board
// contradicts, then computes every derived field from the basic ones.
void initializePosition(Position* position);

int initializeModulePosition();
int testModulePosition();
int testMove();

// ---------------------------------------------------------------- queries

// The colour's men that attack the square, sliders seen through occupancy.
inline Bitboard getDirectAttackers(const Position* position, int square, int color,
                                   Bitboard occupancy) {
    const Bitboard* type = position->piecesOfType;
    const Bitboard queens = type[QUEEN | color];
    return (getKingMoves(square) & type[KING | color]) |
           (getMagicRookMoves(square, occupancy) & (type[ROOK | color] | queens)) |
           (getMagicBishopMoves(square, occupancy) & (type[BISHOP | color] | queens)) |
           (getKnightMoves(square) & type[KNIGHT | color]) |
           (generalMoves[PAWN | opponent(color)][square] & type[PAWN | color]);
}

inline Bitboard getDiaSquaresBehind(const Position* position, int target, int origin) {
    return getSquaresBehind(target, origin) & getMagicBishopMoves(target, position->allPieces);
}

inline Bitboard getOrthoSquaresBehind(const Position* position, int target, int origin) {
    return getSquaresBehind(target, origin) & getMagicRookMoves(target, position->allPieces);
}

inline int numberOfNonPawnPieces(const Position* position, int color) {
    return position->numberOfPieces[color] - position->numberOfPawns[color];
}

inline int hasOrthoPieces(const Position* position, int color) {
    return (position->piecesOfType[ROOK | color] | position->piecesOfType[QUEEN | color]) != 0;
}

inline Bitboard getOrdinaryPieces(const Position* position, int color) {
    return position->piecesOfColor[color] &
           ~(position->piecesOfType[PAWN | color] | position->piecesOfType[KING | color]);
}

// Only for queen, rook, bishop and knight codes.
inline int getPieceCount(const Position* position, int code) {
    return static_cast<int>((position->pieceCount >> pieceCountShift[code]) & 15);
}

inline int pieceIsPresent(const Position* position, int code) {
    return position->piecesOfType[code] != 0;
}

// Smallest king distance 1-7 at which a man of the code stands, 8 if none.
inline int getMinimalDistance(const Position* position, int square, int code) {
    const Bitboard men = position->piecesOfType[code];
    for (int distance = 1; distance <= 7; distance++) {
        if (men & squaresInDistance[distance][square]) return distance;
    }
    return 8;
}

// Smallest taxi distance 1-14 at which a man of the code stands, 15 if none.
inline int getMinimalTaxiDistance(const Position* position, int square, int code) {
    const Bitboard men = position->piecesOfType[code];
    for (int distance = 1; distance <= 14; distance++) {
        if (men & squaresInTaxiDistance[distance][square]) return distance;
    }
    return 15;
}

// Knights + bishops + 2 rooks + 4 queens of the colour.
inline int getPieceWeight(const Position* position, int color) {
    return numberOfNonPawnPieces(position, color) - 1 + getPieceCount(position, ROOK | color) +
           3 * getPieceCount(position, QUEEN | color);
}

inline int phaseIndex(const Position* position) {
    const int weight = getPieceWeight(position, WHITE) + getPieceWeight(position, BLACK);
    const int missing = weight < 24 ? 24 - weight : 0;
    return (missing * 256 + 12) / 24;
}

// The side to move does not attack the other king: the test after a move.
inline int passiveKingIsSafe(const Position* position) {
    const int color = position->activeColor;
    return getDirectAttackers(position, position->king[opponent(color)], color,
                              position->allPieces) == 0;
}

// The test after makeMoveFast at a node whose state initializePlyInfo
// saved, when that node was not in check or the move came from its escape
// list: 1 if the mover's king is not attacked. A man other than the king
// that did not take en passant can only uncover an attack along the line
// through the square it left, so only that line is looked at.
inline int kingIsSafeAfterMove(const Variation* variation) {
    const Position* position = &variation->singlePosition;
    const PlyInfo* entry = &variation->plyInfo[variation->ply - 1];
    const int from = getFromSquare(entry->currentMove);
    const int to = getToSquare(entry->currentMove);
    const int moved = position->piece[to];
    if (pieceIsKing(moved) || (pieceIsPawn(moved) && to == entry->enPassantSquare)) {
        return passiveKingIsSafe(position);
    }
    const int enemy = position->activeColor;
    const int king = position->king[opponent(enemy)];
    const Bitboard* type = position->piecesOfType;
    const Bitboard queens = type[QUEEN | enemy];
    if (testSquare(generalMoves[ROOK][king], from)) {
        return (getMagicRookMoves(king, position->allPieces) & (type[ROOK | enemy] | queens)) == 0;
    }
    if (testSquare(generalMoves[BISHOP][king], from)) {
        return (getMagicBishopMoves(king, position->allPieces) & (type[BISHOP | enemy] | queens)) ==
               0;
    }
    return 1;
}

// The side to move is not in check.
inline int activeKingIsSafe(const Position* position) {
    const int color = position->activeColor;
    return getDirectAttackers(position, position->king[color], opponent(color),
                              position->allPieces) == 0;
}

// The colour's men that could move to the square were it empty; pawns by
// their pushes only, not by captures.
inline Bitboard getInterestedPieces(const Position* position, int square, int color) {
    const Bitboard* type = position->piecesOfType;
    const Bitboard queens = type[QUEEN | color];
    const Bitboard target = minValue[square];
    Bitboard pawnOrigin;
    if (color == WHITE) {
        pawnOrigin = target >> 8;
        if (rank(square) == RANK_4 && (pawnOrigin & position->allPieces) == 0) pawnOrigin >>= 8;
    } else {
        pawnOrigin = target << 8;
        if (rank(square) == RANK_5 && (pawnOrigin & position->allPieces) == 0) pawnOrigin <<= 8;
    }
    return (getKingMoves(square) & type[KING | color]) |
           (getMagicRookMoves(square, position->allPieces) & (type[ROOK | color] | queens)) |
           (getMagicBishopMoves(square, position->allPieces) & (type[BISHOP | color] | queens)) |
           (getKnightMoves(square) & type[KNIGHT | color]) | (pawnOrigin & type[PAWN | color]);
}

// Debugging aids that the engine itself does not call.
int positionIsLegal(const Position* position);
int positionsAreIdentical(const Position* a, const Position* b);
void flipPosition(Position* position);
int checkConsistency(const Position* position);
int checkVariation(const Variation* variation);

// ---------------------------------------------------------------- moves

// Makes the move with a complete undo entry. Returns 1 for a castling whose
// king starts on or passes over an attacked square, else 0; the move is
// made either way.
int makeMove(Variation* variation, Move move);

// As makeMove, but saves only what changes from move to move; the rest of
// the ply's entry must come from initializePlyInfo.
int makeMoveFast(Variation* variation, Move move);

// Saves the node's state that makeMoveFast relies on.
void initializePlyInfo(Variation* variation);

void unmakeLastMove(Variation* variation);

// 1 if the move, not yet made, gives check.
int moveIsCheck(Move move, const Position* position);

inline void registerKillerMove(Move killers[2], Move move) {
    if (move != killers[0]) {
        killers[1] = killers[0];
        killers[0] = move;
    }
}

// ---------------------------------------------------------------- Variation

// Reads the FEN text into a cleared working position and prepares a search.
void initializeVariation(Variation* variation, const char* fen);

// Takes over a Position with valid derived fields as base position.
void setBasePosition(Variation* variation, const Position* position);

// Recomputes the working position and resets node count, draw score,
// table pointer and killer moves.
void prepareSearch(Variation* variation);

void setDrawScore(Variation* variation, int value, int color);

// The transposition table a Variation points at after set-up; the hash
// module registers its global table here at start-up.
extern Hashtable* defaultHashtable;

// The material part of a move's history index, the same for all moves of a
// position: the pieces besides king and pawns of each side, up to 7.
inline int historyMaterialIndex(const Position* position) {
    const int whitePieces = numberOfNonPawnPieces(position, WHITE) - 1;
    const int blackPieces = numberOfNonPawnPieces(position, BLACK) - 1;
    return 64 * (whitePieces < 7 ? whitePieces : 7) + 512 * (blackPieces < 7 ? blackPieces : 7);
}

// Entry of a move in the history tables, taken before the move is made.
inline int historyIndex(Move move, const Position* position) {
    return pieceIndex[position->piece[getFromSquare(move)]] + getToSquare(move) +
           historyMaterialIndex(position);
}

void resetHistoryValues(Variation* variation);
void resetHistoryHitValues(Variation* variation);
void shrinkHistoryValues(Variation* variation);
void shrinkHistoryHitValues(Variation* variation);

#endif
