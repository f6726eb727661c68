// Endgame winning chances: the factor in 16ths by which known drawish
// material scales the stronger side's advantage.
#include "evaluation/evaluation_internal.h"

Bitboard getPromotablePawns(const Position* position, int color) {
    const int other = opponent(color);
    const Bitboard pawns = pawnsOf(position, color);
    const bool lightBishop = (position->piecesOfType[BISHOP | color] & lightSquares) != 0;
    // The rook file whose promotion square the bishop does not cover.
    const int wrongFile = (lightBishop == (color == WHITE)) ? FILE_H : FILE_A;
    const int neighbourFile = wrongFile == FILE_A ? FILE_B : FILE_G;
    const int corner = getSquare(wrongFile, color == WHITE ? RANK_8 : RANK_1);
    if (distance(position->king[other], corner) <= 1 &&
        (pawns & squaresOfFile[neighbourFile]) == 0) {
        return pawns & ~squaresOfFile[wrongFile];
    }
    return pawns;
}

namespace {

constexpr Bitboard rookFiles() { return 0x8181818181818181ULL; }

// The pawn of the set on the highest relative rank, the h-file one of two
// on that rank; so a position and its colour mirror pick the same pawn.
int mostAdvancedPawn(Bitboard pawns, int color) {
    if (color == WHITE) return getNextSquare(&pawns);
    Bitboard mirrored = getFlippedBitboard(pawns);
    return getNextSquare(&mirrored) ^ 56;
}

bool pawnsOnFiles(Bitboard pawns, int fileA, int fileB) {
    return (pawns & squaresOfFile[fileA]) != 0 && (pawns & squaresOfFile[fileB]) != 0;
}

// A rook pawn's race: the pawn or its king reaches the corner first.
int rookPawnChances(const Position* position, int color) {
    const int enemyKing = position->king[opponent(color)];
    for (Bitboard pawns = pawnsOf(position, color); pawns != 0;) {
        const int pawn = getNextSquare(&pawns);
        const int corner = promotionSquare(pawn, color);
        if (distance(pawn, corner) < distance(enemyKing, corner) ||
            distance(position->king[color], corner) < distance(enemyKing, corner)) {
            return 16;
        }
    }
    return 1;
}

int queenChances(const Position* position, int color, int pS, int mS, int mO) {
    const int other = opponent(color);
    const Bitboard pawns = pawnsOf(position, color);
    const int enemyQueens = getPieceCount(position, QUEEN | other);
    const int enemyRooks = getPieceCount(position, ROOK | other);

    // Queen and two pawns on one wing against a queen: perpetual check.
    if (mS == 1 && pS == 2 && enemyQueens > 0 &&
        (pawnsOnFiles(pawns, FILE_A, FILE_B) || pawnsOnFiles(pawns, FILE_G, FILE_H))) {
        return 12;
    }
    // With at most one pawn, a queen against heavy pieces or several minor
    // ones often cannot win; the more so with the enemy king in front of the
    // pawn.
    if (getPieceCount(position, ROOK | color) == 0 && pS <= 1 && mS <= 2 &&
        getPieceCount(position, QUEEN | color) <= 1) {
        if (pS == 0) {
            if (enemyQueens > 0 || enemyRooks >= 2) return 2;
            if (mS == 1 && mO >= 2) return enemyRooks > 0 ? 2 : 8;
        } else if (pS == 1 && mS == 1) {
            Bitboard scan = pawns;
            const int pawn = getNextSquare(&scan);
            if ((enemyQueens > 0 || (enemyRooks > 0 && mO >= 2)) &&
                (passedPawnCorridor[color][pawn] & minValue[position->king[other]]) != 0) {
                return 4;
            }
        } else if (pS == 1 && mS == 2) {
            if (enemyQueens > 0 && mO >= 2) return 4;
        }
    }
    return 16;
}

int rookChances(const Position* position, int color, int pS, int mS, int pO, int mO) {
    const int other = opponent(color);
    const Bitboard pawns = pawnsOf(position, color);
    const int rooks = getPieceCount(position, ROOK | color);
    const bool enemyQueen = getPieceCount(position, QUEEN | other) > 0;
    const int enemyRooks = getPieceCount(position, ROOK | other);
    const bool enemyBishop = getPieceCount(position, BISHOP | other) > 0;

    // Rook and two pawns on the a and c (or f and h) files: the defence holds
    // often.
    if (mS == 1 && pS == 2) {
        if (pawnsOnFiles(pawns, FILE_A, FILE_C) || pawnsOnFiles(pawns, FILE_H, FILE_F)) {
            return 12;
        }
    } else if (pS <= 1 && mS <= 2) {
        // Hardly a pawn: the exchange or a piece up is rarely enough.
        if (rooks == 2) {
            if (pS >= 1) return 16;
            if (enemyQueen) return 2;
            if (enemyRooks > 0 && mO >= 2) return 2;
            return 16;
        }
        if (pS == 0) {
            if (!enemyQueen && enemyRooks == 0) return mO < mS ? 16 : 2;
            return 2;
        }
        if (mS == 2) {
            if (enemyRooks == 0 || mO <= 1) return 16;
            return 8;
        }
        if (mO <= 1) return enemyRooks == 0 && pO <= 1 ? 16 : 12;
        return enemyRooks == 0 && !enemyBishop ? 16 : 2;
    }

    if (rooks == 1) {
        if (pS >= 1) return 16;
        if (enemyRooks > 0 && mS <= mO + 1) return 4;
    } else if (rooks > 1) {
        if (pS >= 1) return 16;
    }
    if (enemyRooks >= 2) return 2;
    return 16;
}

int minorChances(const Position* position, int color, int pS, int mS, int pO, int mO) {
    const int other = opponent(color);
    const Bitboard pawns = pawnsOf(position, color);
    const int bishops = getPieceCount(position, BISHOP | color);
    const int knights = getPieceCount(position, KNIGHT | color);
    const bool enemyRook = getPieceCount(position, ROOK | other) > 0;
    const int enemyBishops = getPieceCount(position, BISHOP | other);

    // Pawns alone: a rook pawn queens only if it or its king wins the race
    // to the corner.
    if (mS == 0) {
        if (pS == 0) return 0;
        if ((pawns & ~rookFiles()) == 0) return rookPawnChances(position, color);
        return 16;
    }

    // Without pawns one minor piece more cannot force mate.
    if (pS == 0 && mS - mO <= 1 && bishops <= 1) {
        if (pO >= 1 && mO >= 1 && bishops == 0) return 12;
        return mS >= 2 ? 2 : 1;
    }
    // The defender gives up a piece for the last pawn.
    if (pS == 1 && mS <= mO) return 2;

    // Bishops only: the pair wins; opposite colours and rook pawns whose
    // corner the bishop does not cover draw.
    if (knights == 0) {
        const Bitboard ownBishops = position->piecesOfType[BISHOP | color];
        if (mS >= 2 && (ownBishops & lightSquares) != 0 && (ownBishops & darkSquares) != 0) {
            if (!(mS == 2 && pS == 0)) return 16;
            return !enemyRook && enemyBishops == 0 ? 16 : 1;
        }
        const Bitboard whiteBishops = position->piecesOfType[WHITE_BISHOP];
        const Bitboard blackBishops = position->piecesOfType[BLACK_BISHOP];
        const bool opposite =
            getPieceCount(position, WHITE_BISHOP) == 1 &&
            getPieceCount(position, BLACK_BISHOP) == 1 &&
            ((whiteBishops & lightSquares) != 0) != ((blackBishops & lightSquares) != 0);
        const int base = opposite ? 8 : 16;
        if (pS == 0) return 1;
        if (pS <= mO) return !enemyRook && enemyBishops == 0 ? 12 : 4;
        const int promotable = popCount(getPromotablePawns(position, color));
        if ((opposite && promotable <= enemyBishops) || (!opposite && promotable == 0)) return 1;
        return base;
    }

    // Knights only: two knights cannot mate a bare king, and a knight cannot
    // drive the king from the corner in front of a rook pawn.
    if (bishops == 0) {
        if (mS == 2) {
            if (pS >= 1) return pS <= mO ? 12 : 16;
            if (pO >= 1 && enemyRook) return 12;
            if (mO >= 1) return 1;
            if (pO == 0) return 1;
            return 2;
        }
        if (mS == 1) {
            if (pS == 0) return 1;
            if (pS <= mO) return !enemyRook && enemyBishops == 0 ? 12 : 4;
            if ((pawns & ~rookFiles()) == 0) {
                const int pawn = mostAdvancedPawn(pawns, color);
                const int corner = promotionSquare(pawn, color);
                if (distance(pawn, corner) == 1 && distance(position->king[other], corner) <= 1) {
                    return 1;
                }
            }
        }
    }
    return 16;
}

}  // namespace

int getWinningChances(const Position* position, int color) {
    const int other = opponent(color);
    const int pS = position->numberOfPawns[color], pO = position->numberOfPawns[other];
    const int mS = position->numberOfPieces[color] - pS - 1;
    const int mO = position->numberOfPieces[other] - pO - 1;
    if (getPieceCount(position, QUEEN | color) > 0)
        return queenChances(position, color, pS, mS, mO);
    if (getPieceCount(position, ROOK | color) > 0)
        return rookChances(position, color, pS, mS, pO, mO);
    return minorChances(position, color, pS, mS, pO, mO);
}
