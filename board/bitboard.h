// Square sets as 64-bit words and the lookup tables over them: single-square
// masks, bit scans, file and rank masks, empty-board move sets, the lines
// between squares, castling destinations, distance rings and the magic
// lookup of slider attacks. initializeModuleBitboard() builds every table
// once at start-up; afterwards they are read-only and shared by all threads.
#ifndef CORVANE_BOARD_BITBOARD_H
#define CORVANE_BOARD_BITBOARD_H

#include <cstdint>
#include <cstring>

#include "board/types.h"

constexpr Bitboard EMPTY_BITBOARD = 0;

// Fixed index widths of the magic lookup: 12 bits for rooks, 9 for bishops,
// on every square.
constexpr int ROOK_MAGIC_SHIFT = 52;
constexpr int BISHOP_MAGIC_SHIFT = 55;
constexpr int ROOK_MAGIC_INDEXES = 1 << (64 - ROOK_MAGIC_SHIFT);
constexpr int BISHOP_MAGIC_INDEXES = 1 << (64 - BISHOP_MAGIC_SHIFT);

// Lanes: one occupancy byte per rank (0-7), file (8-15), a1-h8 diagonal
// (16-30) and h1-a8 diagonal (31-45).
constexpr int NUMBER_OF_LANES = 46;
constexpr int RANK_LANE = 0;
constexpr int FILE_LANE = 1;
constexpr int A1H8_LANE = 2;
constexpr int H1A8_LANE = 3;

// The masks the inline shifts need, as constants so that the hot paths do
// not load them.
constexpr Bitboard FILE_A_SQUARES = 0x0101010101010101ULL;
constexpr Bitboard FILE_H_SQUARES = 0x8080808080808080ULL;
constexpr Bitboard RANK_3_SQUARES = 0x0000000000FF0000ULL;
constexpr Bitboard RANK_6_SQUARES = 0x0000FF0000000000ULL;

struct SetSquaresInfo {
    int count;
    std::uint8_t square[16];  // absolute squares, highest first
};

template <int NUMBER_OF_INDEXES>
struct MagicSquareInfo {
    Bitboard preMask;
    std::uint64_t magicNumber;
    Bitboard moves[NUMBER_OF_INDEXES];  // empty where no occupancy lands
};

struct SquareLaneInfo {
    int laneNumber[4];          // rank, file, a1-h8 and h1-a8 lane
    std::uint8_t setMask[4];    // the square's bit in each lane's byte
    std::uint8_t clearMask[4];  // complement of setMask
};

struct ObstacleSquareInfo {
    int laneNumber[4];
    Bitboard moves[4][256];  // per lane and obstacle byte: the squares reached
};

extern Bitboard minValue[64];
extern Bitboard maxValue[64];
extern std::int8_t highestBit[65536];
extern std::uint8_t numSetBits[65536];
extern std::uint8_t rankOverlay[65536];
extern SetSquaresInfo setSquares[4][65536];

extern Bitboard squaresOfFile[8];
extern Bitboard squaresOfRank[8];
extern Bitboard lightSquares;
extern Bitboard darkSquares;
extern Bitboard nonA;
extern Bitboard nonH;
extern Bitboard border;
extern Bitboard promotionCandidates[2];

// Rows by piece type (colour bit clear); pawns use their full code, 12 or 13.
extern Bitboard generalMoves[15][64];
extern Bitboard squaresBetween[64][64];
extern Bitboard squaresBehind[64][64];  // [target][origin]
extern Bitboard castlings[2][16][256];
extern Bitboard squaresAbove[2][64];
extern Bitboard squaresBelow[2][64];
extern Bitboard squaresInDistance[8][64];
extern Bitboard squaresInTaxiDistance[15][64];

extern Bitboard preMaskRook[64];
extern Bitboard preMaskBishop[64];
extern const std::uint64_t magicRookNumber[64];
extern const std::uint64_t magicBishopNumber[64];
extern MagicSquareInfo<ROOK_MAGIC_INDEXES> magicSquareInfoRook[64];
extern MagicSquareInfo<BISHOP_MAGIC_INDEXES> magicSquareInfoBishop[64];

extern int hLaneNumber[64];
extern int vLaneNumber[64];
extern int uLaneNumber[64];
extern int dLaneNumber[64];
extern SquareLaneInfo squareLaneInfo[64];
extern ObstacleSquareInfo obsi[64];
extern Bitboard hlane[64][256];
extern Bitboard vlane[64][256];
extern Bitboard ulane[64][256];
extern Bitboard dlane[64][256];

// Builds every table; later calls return at once. Needs the geometry tables.
int initializeModuleBitboard();
int testModuleBitboard();

// The set mirrored between the two sides: rank r goes to rank 7 - r.
Bitboard getFlippedBitboard(Bitboard bitboard);

// King steps over passable squares until a passable target is reached, or
// the step at which the reached region stopped growing.
int getFloodValue(int square, Bitboard targets, Bitboard passable);
// Smallest (largest) king distance from the square to a square of the set;
// 0 for the empty set.
int getMinimumDistance(Bitboard set, int square);
int getMaximumDistance(Bitboard set, int square);
// The edge squares that do not count in the square's rook premask.
Bitboard getPremaskExclusions(int square);

// ---------------------------------------------------------------- sets

inline int testSquare(Bitboard bitboard, int square) {
    return static_cast<int>((bitboard >> square) & 1);
}

inline Bitboard getSquaresOfFile(int file) { return squaresOfFile[file]; }
inline Bitboard getSquaresOfRank(int rank) { return squaresOfRank[rank]; }
inline Bitboard getSquaresBetween(int a, int b) { return squaresBetween[a][b]; }
inline Bitboard getSquaresBehind(int target, int origin) { return squaresBehind[target][origin]; }

// Toward file a, resp. file h; what would leave the board is dropped.
inline Bitboard shiftLeft(Bitboard bitboard) { return (bitboard & ~FILE_A_SQUARES) >> 1; }
inline Bitboard shiftRight(Bitboard bitboard) { return (bitboard & ~FILE_H_SQUARES) << 1; }
inline Bitboard getLateralSquares(Bitboard bitboard) {
    return shiftLeft(bitboard) | shiftRight(bitboard);
}

inline Bitboard getWhitePawnTargets(Bitboard pawns) {
    return ((pawns & ~FILE_A_SQUARES) << 7) | ((pawns & ~FILE_H_SQUARES) << 9);
}
inline Bitboard getBlackPawnTargets(Bitboard pawns) {
    return ((pawns & ~FILE_A_SQUARES) >> 9) | ((pawns & ~FILE_H_SQUARES) >> 7);
}

// Replaces the set by the king-step neighbours of its squares; a square of
// the set stays only where it neighbours another one.
inline void floodBoard(Bitboard* bitboard) {
    const Bitboard lateral = getLateralSquares(*bitboard);
    const Bitboard row = lateral | *bitboard;
    *bitboard = lateral | (row << 8) | (row >> 8);
}

inline int getNumberOfSetSquares(Bitboard bitboard) {
    // Without a hardware population count in the target, four lookups beat
    // the compiler's library routine.
    return numSetBits[bitboard & 0xFFFF] + numSetBits[(bitboard >> 16) & 0xFFFF] +
           numSetBits[(bitboard >> 32) & 0xFFFF] + numSetBits[bitboard >> 48];
}

// Bit f of the result is set when file f holds a square of the set.
inline std::uint8_t getRankOverlay(Bitboard bitboard) {
    return static_cast<std::uint8_t>(
        rankOverlay[bitboard & 0xFFFF] | rankOverlay[(bitboard >> 16) & 0xFFFF] |
        rankOverlay[(bitboard >> 32) & 0xFFFF] | rankOverlay[bitboard >> 48]);
}

// Highest file minus lowest file among the squares; 0 for the empty set.
inline int getWidth(Bitboard bitboard) {
    Bitboard files = bitboard | (bitboard >> 32);
    files |= files >> 16;
    files |= files >> 8;
    const unsigned overlay = static_cast<unsigned>(files & 0xFF);
    // The extra bits keep both scans defined on the empty set and change
    // nothing otherwise.
    const int highest = 31 - __builtin_clz(overlay | 1);
    const int lowest = __builtin_ctz(overlay | 0x100);
    return overlay != 0 ? highest - lowest : 0;
}

// Removes the highest square from the set and returns it; -1 and the set
// unchanged when it is empty. Loops over a set thus run from h8 to a1.
inline int getNextSquare(Bitboard* bitboard) {
    if (*bitboard == EMPTY_BITBOARD) return NO_SQUARE;
    const int square = 63 - __builtin_clzll(*bitboard);
    *bitboard ^= minValue[square];
    return square;
}

// Writes the squares chunk by chunk from a1-h2 up to a7-h8, each chunk's
// squares highest first, and returns their number. Each non-empty chunk is
// copied as a whole 16-byte list, so entries past the returned count are
// scratch; the array type guarantees room for those copies.
inline int getSetSquares(Bitboard bitboard, std::uint8_t (&squares)[64]) {
    int count = 0;
    for (int chunk = 0; chunk < 4; chunk++) {
        const unsigned value = static_cast<unsigned>((bitboard >> (16 * chunk)) & 0xFFFF);
        if (value != 0) {
            const SetSquaresInfo& info = setSquares[chunk][value];
            std::memcpy(squares + count, info.square, sizeof info.square);
            count += info.count;
        }
    }
    return count;
}

// The set united with the line from the square to each of its squares.
inline Bitboard getMultipleSquaresBetween(int square, Bitboard bitboard) {
    Bitboard result = bitboard;
    int target;
    while ((target = getNextSquare(&bitboard)) != NO_SQUARE) {
        result |= squaresBetween[square][target];
    }
    return result;
}

// ---------------------------------------------------------------- moves

inline Bitboard getKingMoves(int square) { return generalMoves[KING][square]; }
inline Bitboard getKnightMoves(int square) { return generalMoves[KNIGHT][square]; }

// King destinations of the castlings the rights allow over the colour's
// back-rank occupancy (the king's safety is not part of the table).
inline Bitboard getCastlingMoves(int color, int castlingRights, Bitboard allPieces) {
    const unsigned backRank = static_cast<unsigned>((allPieces >> (56 * color)) & 0xFF);
    return castlings[color][castlingRights][backRank];
}

inline Bitboard getMagicRookMoves(int square, Bitboard occupancy) {
    const MagicSquareInfo<ROOK_MAGIC_INDEXES>& info = magicSquareInfoRook[square];
    return info.moves[((occupancy & info.preMask) * info.magicNumber) >> ROOK_MAGIC_SHIFT];
}

inline Bitboard getMagicBishopMoves(int square, Bitboard occupancy) {
    const MagicSquareInfo<BISHOP_MAGIC_INDEXES>& info = magicSquareInfoBishop[square];
    return info.moves[((occupancy & info.preMask) * info.magicNumber) >> BISHOP_MAGIC_SHIFT];
}

inline Bitboard getMagicQueenMoves(int square, Bitboard occupancy) {
    return getMagicRookMoves(square, occupancy) | getMagicBishopMoves(square, occupancy);
}

inline Bitboard getPawnCaptures(int pawnCode, int square, Bitboard occupancy) {
    return occupancy & generalMoves[pawnCode][square];
}

// One step forward onto an empty square, from the colour's second rank also
// two when both squares are empty.
inline Bitboard getPawnAdvances(int color, int square, Bitboard allPieces) {
    const Bitboard empty = ~allPieces;
    const Bitboard pawn = minValue[square];
    if (color == WHITE) {
        const Bitboard single = (pawn << 8) & empty;
        return single | (((single & RANK_3_SQUARES) << 8) & empty);
    }
    const Bitboard single = (pawn >> 8) & empty;
    return single | (((single & RANK_6_SQUARES) >> 8) & empty);
}

// The square from which a pawn of the colour would advance onto the square:
// one step back, or two steps back onto the fourth (fifth) rank when the
// square between is empty.
inline Bitboard getInterestedPawns(int color, int square, Bitboard allPieces) {
    const Bitboard target = minValue[square];
    if (color == WHITE) {
        const Bitboard back = target >> 8;
        const Bitboard passedOver = back & RANK_3_SQUARES & ~allPieces;
        return (back & ~passedOver) | (passedOver >> 8);
    }
    const Bitboard back = target << 8;
    const Bitboard passedOver = back & RANK_6_SQUARES & ~allPieces;
    return (back & ~passedOver) | (passedOver << 8);
}

inline Bitboard getMoves(int square, int piece, Bitboard occupancy) {
    switch (pieceType(piece)) {
        case KING:
        case KNIGHT: return generalMoves[pieceType(piece)][square];
        case ROOK: return getMagicRookMoves(square, occupancy);
        case BISHOP: return getMagicBishopMoves(square, occupancy);
        case QUEEN: return getMagicQueenMoves(square, occupancy);
        case PAWN:
            return getPawnCaptures(piece, square, occupancy) |
                   getPawnAdvances(pieceColor(piece), square, occupancy);
        default: return EMPTY_BITBOARD;
    }
}

// As getMoves, but a pawn only captures.
inline Bitboard getCaptureMoves(int square, int piece, Bitboard occupancy) {
    return pieceIsPawn(piece) ? getPawnCaptures(piece, square, occupancy)
                              : getMoves(square, piece, occupancy);
}

// ---------------------------------------------------------------- lanes

inline Bitboard getRookMoves(int square, const std::uint8_t* obstacles) {
    const ObstacleSquareInfo& info = obsi[square];
    return info.moves[RANK_LANE][obstacles[info.laneNumber[RANK_LANE]]] |
           info.moves[FILE_LANE][obstacles[info.laneNumber[FILE_LANE]]];
}

inline Bitboard getBishopMoves(int square, const std::uint8_t* obstacles) {
    const ObstacleSquareInfo& info = obsi[square];
    return info.moves[A1H8_LANE][obstacles[info.laneNumber[A1H8_LANE]]] |
           info.moves[H1A8_LANE][obstacles[info.laneNumber[H1A8_LANE]]];
}

inline void setObstacleSquare(int square, std::uint8_t* obstacles) {
    const SquareLaneInfo& info = squareLaneInfo[square];
    for (int lane = 0; lane < 4; lane++) obstacles[info.laneNumber[lane]] |= info.setMask[lane];
}

inline void clearObstacleSquare(int square, std::uint8_t* obstacles) {
    const SquareLaneInfo& info = squareLaneInfo[square];
    for (int lane = 0; lane < 4; lane++) obstacles[info.laneNumber[lane]] &= info.clearMask[lane];
}

inline void calculateObstacles(Bitboard bitboard, std::uint8_t* obstacles) {
    std::memset(obstacles, 0, NUMBER_OF_LANES);
    int square;
    while ((square = getNextSquare(&bitboard)) != NO_SQUARE) setObstacleSquare(square, obstacles);
}

#endif
