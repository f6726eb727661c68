// Passed pawns: the rank bonus, unstoppable and escorted passers, the king
// distances to the stop square, blockade by bishops, and connected passers.
#include "evaluation/evaluation_internal.h"

#include <algorithm>

#include "board/movegeneration.h"

namespace {

// A passer is worth more the further it has come, most in the endgame.
constexpr int PASSED_PAWN_BONUS_OPENING_MIN = 10;
constexpr int PASSED_PAWN_BONUS_OPENING_MAX = 70;
constexpr int PASSED_PAWN_BONUS_ENDGAME_MIN = 20;
constexpr int PASSED_PAWN_BONUS_ENDGAME_MAX = 160;
// Against a bare king a pawn that cannot be caught is as good as a queen.
constexpr int PASSED_PAWN_BONUS_UNSTOPPABLE = 800;
// The stop square is free and the pawn can step onto it without loss.
constexpr int PASSED_PAWN_BONUS_NOT_BLOCKED = 60;
// The own king near the stop square escorts the pawn.
constexpr int PASSED_PAWN_ATTACKERDIST_WEIGHT = 10;
// Passers side by side protect each other's advance.
constexpr int PASSED_PAWN_BONUS_DUO = 20;

}  // namespace

bool passerWalks(const Position* position, int square, int color) {
    const int king = position->king[color];
    const int kingRank = relativeRank(king, color);
    const int fileDistance = _horizontalDistance[king][square];
    const int f = file(square);
    if (f == FILE_A || f == FILE_H) {
        if (!(kingRank == RANK_7 || kingRank == RANK_8) || fileDistance != 1) return false;
    } else {
        if (!(kingRank == RANK_6 || kingRank == RANK_7) ||
            relativeRank(square, color) >= kingRank || fileDistance > 1) {
            return false;
        }
    }
    const int d = distance(king, square);
    if (d > 2) return false;
    return !(position->activeColor != color && d != 1 &&
             distance(position->king[opponent(color)], square) <= 1);
}

namespace {

void evaluatePassedPawn(Position* position, EvaluationState* state, int square) {
    const int color = pieceColor(position->piece[square]), other = opponent(color);
    const int r = relativeRank(square, color);
    state->openingPoints[color] +=
        byRank(PASSED_PAWN_BONUS_OPENING_MIN, PASSED_PAWN_BONUS_OPENING_MAX, r);
    state->endgamePoints[color] += PASSED_PAWN_BONUS_ENDGAME_MIN;
    // The scaled part vanishes below the fourth rank and on the last rank
    // (where the pawn would have no stop square), so nothing more to weigh.
    if (rankFactor[r] == 0) return;

    const int ownKing = position->king[color], enemyKing = position->king[other];
    const int stop = square + 8 * colorSign[color];
    int base = PASSED_PAWN_BONUS_ENDGAME_MAX - PASSED_PAWN_BONUS_ENDGAME_MIN;

    // Against a bare king: the pawn outruns it, or its own king shepherds it
    // home, or it walks in with the king's escort.
    if (numberOfNonPawnPieces(position, other) == 1) {
        // A tempo short when the other side moves: measure from one rank back.
        const int rectangleSquare =
            position->activeColor == color ? square : square - 8 * colorSign[color];
        const int promotion = promotionSquare(square, color);
        if ((passedPawnRectangle[color][rectangleSquare] & minValue[enemyKing]) == 0 &&
            (position->piecesOfColor[color] & passedPawnCorridor[color][square]) == 0) {
            base += PASSED_PAWN_BONUS_UNSTOPPABLE;
        } else if (distance(ownKing, square) == 1 && distance(ownKing, promotion) <= 1 &&
                   !((file(square) == FILE_A || file(square) == FILE_H) &&
                     file(ownKing) == file(square))) {
            base += PASSED_PAWN_BONUS_UNSTOPPABLE;
        } else if (state->hasPasserPotential[other] == 0 && passerWalks(position, square, color)) {
            base += PASSED_PAWN_BONUS_UNSTOPPABLE;
        }
    }

    bool unsafe = true;
    if (position->piece[stop] == NO_PIECE && base < PASSED_PAWN_BONUS_UNSTOPPABLE) {
        const Move advance = getPackedMove(square, stop, r == RANK_7 ? QUEEN : 0);
        if (seeMove(position, advance) >= 0) {
            base += PASSED_PAWN_BONUS_NOT_BLOCKED;
            unsafe = false;
        }
    }

    // The enemy king far from the stop square cannot blockade it.
    int x = base - PASSED_PAWN_ATTACKERDIST_WEIGHT * distance(ownKing, stop) +
            passedPawnDefenderMalus[color][position->activeColor][square][enemyKing];

    const Bitboard stopColor = squareColorOf(stop);
    const Bitboard ownBishops = position->piecesOfType[BISHOP | color];
    const Bitboard enemyBishops = position->piecesOfType[BISHOP | other];
    // Without more pieces the passer is easier to blockade, above all by a
    // bishop that controls its stop square.
    if (numberOfNonPawnPieces(position, color) <= numberOfNonPawnPieces(position, other)) {
        if (numberOfNonPawnPieces(position, color) < numberOfNonPawnPieces(position, other) ||
            (hasOrthoPieces(position, other) && !hasOrthoPieces(position, color))) {
            x -= 10;
        }
        if ((enemyBishops & stopColor) != 0) x -= (ownBishops & stopColor) != 0 ? 5 : 20;
        if (unsafe && ownBishops != 0 && (ownBishops & stopColor) == 0) x -= 10;
    }

    // A neighbouring passer: the two carry each other forward, unless a
    // bishop of the stop squares' colour holds them.
    if ((state->passedPawns[color] & butterflySquares[square]) != 0) {
        const int k = std::max(0, 5 * (distance(enemyKing, square) - distance(ownKing, square)));
        if ((enemyBishops & stopColor) == 0) {
            x += k + PASSED_PAWN_BONUS_DUO;
        } else if ((ownBishops & stopColor) != 0) {
            x += k + 10;
        } else if (position->piecesOfType[KNIGHT | color] != 0) {
            x += k + 5;
        } else {
            x += k;
        }
    }

    if (x > 0) state->endgamePoints[color] += (x * rankFactor[r] + 128) / 256;
}

}  // namespace

void evaluatePassedPawns(Position* position, EvaluationState* state) {
    for (Bitboard passers = state->passedPawns[WHITE] | state->passedPawns[BLACK]; passers != 0;) {
        evaluatePassedPawn(position, state, getNextSquare(&passers));
    }
}
