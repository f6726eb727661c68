// Legality and check tests: pseudo-legal and legal moves, pinned men,
// mobility counts, checks by a simple move and the escape test.
#include "board/movegeneration.h"

#include "board/movegeneration_internal.h"

namespace {

// Men of the colour that alone stand between their king and an enemy
// slider on the slider's line.
Bitboard getPinnedMen(const Position* position, int color) {
    const int king = position->king[color];
    const int enemy = opponent(color);
    const Bitboard own = position->piecesOfColor[color];
    const Bitboard enemies = position->piecesOfColor[enemy];
    const Bitboard queens = position->piecesOfType[QUEEN | enemy];
    // generalMoves ignores blockers, so this gathers the enemy sliders aligned with the king; the
    // squares between then show which of them really pin.
    Bitboard pinners =
        (generalMoves[ROOK][king] & (position->piecesOfType[ROOK | enemy] | queens)) |
        (generalMoves[BISHOP][king] & (position->piecesOfType[BISHOP | enemy] | queens));
    Bitboard pinned = 0;
    while (pinners != 0) {
        const int square = getNextSquare(&pinners);
        const Bitboard between = squaresBetween[square][king];
        const Bitboard ownBetween = between & own;
        // x & (x - 1) clears the lowest set bit, so zero means a single own man once ownBetween is
        // non-zero: 0100 & 0011 = 0, but 0110 & 0101 = 0100. Two own men shield each other, and an
        // enemy man between means there is no pin.
        if ((between & enemies) == 0 && ownBetween != 0 && (ownBetween & (ownBetween - 1)) == 0) {
            pinned |= ownBetween;
        }
    }
    return pinned;
}

}  // namespace

int moveIsPseudoLegal(const Position* position, Move move) {
    const int from = getFromSquare(move);
    const int to = getToSquare(move);
    const int newPiece = getNewPiece(move);
    const int piece = position->piece[from];
    const int color = position->activeColor;
    if (piece == NO_PIECE || pieceColor(piece) != color) return 0;

    // A pawn on a promotion origin must name its new piece and no other move may, so the same
    // squares with a missing or needless piece are refused.
    if (pieceIsPawn(piece) && testSquare(promotionCandidates[color], from)) {
        if (newPiece != QUEEN && newPiece != ROOK && newPiece != BISHOP && newPiece != KNIGHT) {
            return 0;
        }
    } else if (newPiece != 0) {
        return 0;
    }

    const Bitboard all = position->allPieces;
    Bitboard targets;
    if (pieceIsPawn(piece)) {
        Bitboard capturable = all;
        if (position->enPassantSquare != NO_SQUARE) {
            capturable |= squareMask(position->enPassantSquare);
        }
        targets = (generalMoves[piece][from] & capturable) | getPawnAdvances(color, from, all);
    } else {
        targets = pieceAttacks(piece, from, all);
    }
    targets &= ~position->piecesOfColor[color];
    // getCastlingMoves gets only rights and occupancy, so attacked squares are left to the result
    // of makeMove.
    if (pieceIsKing(piece) && (position->castlingRights & castlingsOfColor[color]) != 0) {
        targets |= getCastlingMoves(color, position->castlingRights, all);
    }
    return testSquare(targets, to);
}

int moveIsLegal(const Position* position, Move move) {
    if (!moveIsPseudoLegal(position, move)) return 0;
    Variation scratch;
    setBasePosition(&scratch, position);
    // A failed castling has been made all the same, so the unmake below runs for both outcomes.
    // makeMove judges the king's origin and the square it crosses; passiveKingIsSafe judges where
    // it lands.
    const int castlingFailed = makeMove(&scratch, move & 0xFFFF);
    const int legal = castlingFailed == 0 && passiveKingIsSafe(&scratch.singlePosition) ? 1 : 0;
    unmakeLastMove(&scratch);
    return legal;
}

int getNumberOfPieceMoves(const Position* position, int color, int limit) {
    const Bitboard own = position->piecesOfColor[color];
    Bitboard pieces = getOrdinaryPieces(position, color) & ~getPinnedMen(position, color);
    int total = 0;
    while (pieces != 0) {
        const int square = getNextSquare(&pieces);
        total += getNumberOfSetSquares(
            pieceAttacks(position->piece[square], square, position->allPieces) & ~own);
        // The man that reaches the limit is counted in full: with limit 10 and men having 4, 8 and
        // 3 moves the result is 12 and the third is not looked at.
        if (total >= limit) break;
    }
    return total;
}

int simpleMoveIsCheck(const Position* position, Move move) {
    const int from = getFromSquare(move);
    const int to = getToSquare(move);
    const int piece = position->piece[from];
    const int color = pieceColor(piece);
    const int enemyKing = position->king[opponent(color)];
    const Bitboard all = position->allPieces;

    // from may stay in the occupancy: a slider whose view from to is blocked only by its old
    // square already checked the king from there.
    if (!pieceIsKing(piece) && testSquare(pieceAttacks(piece, to, all), enemyKing)) return 1;

    const Bitboard occupancy = (all | squareMask(to)) & ~squareMask(from);
    const Bitboard queens = position->piecesOfType[QUEEN | color];
    const Bitboard orthogonals = position->piecesOfType[ROOK | color] | queens;
    const Bitboard diagonals = position->piecesOfType[BISHOP | color] | queens;
    Bitboard candidates = 0;
    if (testSquare(getMagicRookMoves(enemyKing, all), from)) {
        candidates = getSquaresBehind(from, enemyKing) & orthogonals;
    } else if (testSquare(getMagicBishopMoves(enemyKing, all), from)) {
        candidates = getSquaresBehind(from, enemyKing) & diagonals;
    }
    while (candidates != 0) {
        const int slider = getNextSquare(&candidates);
        // Tested on the board after the move, so a man that moves along the line still blocks it
        // from to.
        if ((squaresBetween[enemyKing][slider] & occupancy) == 0) return 1;
    }
    return 0;
}

int kingCanEscape(const Position* position) {
    const int color = position->activeColor;
    const int enemy = opponent(color);
    const int king = position->king[color];
    const Bitboard kingMask = squareMask(king);
    const Bitboard all = position->allPieces;

    Bitboard steps = generalMoves[KING][king] & ~position->piecesOfColor[color];
    while (steps != 0) {
        const int to = getNextSquare(&steps);
        // The king is lifted off the board so that a slider checking along a line also covers the
        // square behind him.
        if (getDirectAttackers(position, to, enemy, all & ~kingMask) == 0) return 1;
    }

    const Bitboard checkers = getDirectAttackers(position, king, enemy, all);
    // Without a checker, or with two, nothing but a king step counts, and those have all failed by
    // now.
    if (checkers == 0 || (checkers & (checkers - 1)) != 0) return 0;
    Bitboard checkerSet = checkers;
    const int checker = getNextSquare(&checkerSet);
    // A man pinned by another slider cannot take the checker or step between without opening its
    // own line; the king's captures were tried among the steps.
    const Bitboard free = ~getPinnedMen(position, color) & ~kingMask;

    if ((getDirectAttackers(position, checker, color, all) & free) != 0) return 1;

    const int enPassantSquare = position->enPassantSquare;
    // The landing square differs from the checker's, so this capture needs its own test. The enemy
    // pawn's capture squares, taken from the en passant square, are where our capturing pawns must
    // stand.
    if (enPassantSquare != NO_SQUARE && pieceIsPawn(position->piece[checker]) &&
        (generalMoves[PAWN | enemy][enPassantSquare] & position->piecesOfType[PAWN | color] &
         free) != 0) {
        return 1;
    }

    if (pieceIsSlider(position->piece[checker])) {
        Bitboard between = squaresBetween[checker][king];
        while (between != 0) {
            const int square = getNextSquare(&between);
            if ((getInterestedPieces(position, square, color) & free) != 0) return 1;
        }
    }
    return 0;
}
