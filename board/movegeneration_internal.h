// Inside move generation only: list insertion, target sets and history
// values that the stage generators, the picker and the legality tests share.
#ifndef CORVANE_BOARD_MOVEGENERATION_INTERNAL_H
#define CORVANE_BOARD_MOVEGENERATION_INTERNAL_H

#include <cstdint>

#include "board/bitboard.h"
#include "board/movegeneration.h"
#include "board/position.h"
#include "board/types.h"

// Read in place of a missing history table, so that every ordering value
// is defined (all quiet moves then keep their order of generation).
extern const std::uint16_t zeroHistory[HISTORY_SIZE];

inline const std::uint16_t* historyOf(const Movelist* list) {
    return list->historyValue != nullptr ? list->historyValue : zeroHistory;
}

inline int historyMoveValue(const std::uint16_t* history, int pieceBase, int to) {
    return history[pieceBase + to] - VALUEOFFSET_HISTORY_MOVE;
}

inline Bitboard squareMask(int square) { return minValue[square]; }

// Appends without sorting; a full list drops the move.
inline void appendMove(Movelist* list, Move move) {
    if (list->numberOfMoves < MAX_MOVES) list->moves[list->numberOfMoves++] = move;
}

inline void appendBadCapture(Movelist* list, Move move) {
    if (list->numberOfBadCaptures < MAX_MOVES) {
        list->badCaptures[list->numberOfBadCaptures++] = move;
    }
}

// Inserts the move behind every listed move whose value is greater than or
// equal to its own, so equal values keep the order in which they came.
inline void insertMove(Movelist* list, Move move) {
    int i = list->numberOfMoves;
    if (i >= MAX_MOVES) return;
    const int value = getSignedMoveValue(move);
    Move* moves = list->moves;
    while (i > 0 && getSignedMoveValue(moves[i - 1]) < value) {
        moves[i] = moves[i - 1];
        i--;
    }
    moves[i] = move;
    list->numberOfMoves++;
}

// Captures: a scan from the front that a sentinel of the next lower value,
// written one slot behind the last move, ends without a bound test.
inline void insertCapture(Movelist* list, Move move) {
    const int count = list->numberOfMoves;
    if (count >= MAX_MOVES) return;
    const int value = getSignedMoveValue(move);
    Move* moves = list->moves;
    moves[count] = static_cast<Move>(value - 1) << 16;
    int i = 0;
    while (getSignedMoveValue(moves[i]) >= value) i++;
    for (int j = count; j > i; j--) moves[j] = moves[j - 1];
    moves[i] = move;
    list->numberOfMoves = count + 1;
}

inline void saveTargets(Movelist* list, int square, Bitboard targets) {
    if (list->numberOfSavedTargets < MAX_SAVED_TARGETS) {
        TargetSet& entry = list->savedTargets[list->numberOfSavedTargets++];
        entry.square = square;
        entry.targets = targets;
    }
}

// Stable: a move passes only those of strictly lower value.
void sortByDescendingValue(Move* moves, int count);

// The hash move's target leaves the set of the man on its origin.
inline Bitboard withoutMove(Bitboard targets, int square, Move move) {
    return getFromSquare(move) == square ? targets & ~squareMask(getToSquare(move)) : targets;
}

inline Bitboard pieceAttacks(int piece, int square, Bitboard occupancy) {
    switch (pieceType(piece)) {
        case KNIGHT: return generalMoves[KNIGHT][square];
        case BISHOP: return getMagicBishopMoves(square, occupancy);
        case ROOK: return getMagicRookMoves(square, occupancy);
        case QUEEN: return getMagicQueenMoves(square, occupancy);
        case KING: return generalMoves[KING][square];
        default: return generalMoves[piece][square];  // pawn capture squares
    }
}

inline Bitboard kingTargets(const Position* position, int color) {
    const int square = position->king[color];
    Bitboard targets = generalMoves[KING][square];
    if ((position->castlingRights & castlingsOfColor[color]) != 0) {
        targets |= getCastlingMoves(color, position->castlingRights, position->allPieces);
    }
    return targets;
}

inline Bitboard captureTargets(const Position* position, int color) {
    Bitboard targets = position->piecesOfColor[opponent(color)];
    if (position->enPassantSquare != NO_SQUARE) targets |= squareMask(position->enPassantSquare);
    return targets;
}

inline bool onLastRank(int color, int square) {
    return rank(square) == (color == WHITE ? RANK_8 : RANK_1);
}

// Sets up a list for a search scheme, or for the escapes when in check.
void initSearchMovelist(Movelist* list, Position* position, PlyInfo* plyInfo,
                        std::uint16_t* historyValue, Move hashMove, std::uint8_t inCheck,
                        int scheme);

#endif
