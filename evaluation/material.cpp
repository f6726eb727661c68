// The fast layer: material and square sums, bishop pairs and the tempo,
// tapered by the game phase; and the material helpers.
#include "evaluation/evaluation_internal.h"

#include <initializer_list>

// With the defaults, a pair at phase 128 is worth (128 * 50 + 128 * 60) / 256 = 55.
int VALUE_BISHOP_PAIR_OPENING = 50;
int VALUE_BISHOP_PAIR_ENDGAME = 60;

namespace {

// The side to move is a move ahead, which counts most in the opening.
constexpr int TEMPO_OPENING = 20;
constexpr int TEMPO_ENDGAME = 10;

}  // namespace

// The fast layer over White-minus-Black points, from the side to move's view.
int getBalance(const Position* position, int opening, int endgame) {
    for (int color = 0; color < 2; color++) {
        if (hasBishopPair(position, color)) {
            opening += colorSign[color] * VALUE_BISHOP_PAIR_OPENING;
            endgame += colorSign[color] * VALUE_BISHOP_PAIR_ENDGAME;
        }
    }
    // The tempo is added in White's view, so Black's lowers the score here; the sign flip at the
    // end turns it back into a plus for the mover.
    opening += colorSign[position->activeColor] * TEMPO_OPENING;
    endgame += colorSign[position->activeColor] * TEMPO_ENDGAME;
    const int value = blend(opening, endgame, position->phaseIndex);
    return position->activeColor == WHITE ? value : -value;
}

int materialOpening(const Position* position) {
    return position->openingValue[WHITE] - position->openingValue[BLACK];
}
int materialEndgame(const Position* position) {
    return position->endgameValue[WHITE] - position->endgameValue[BLACK];
}

int basicPositionalBalance(const Position* position) {
    return getBalance(position, materialOpening(position), materialEndgame(position));
}

// The state's points must still be the pawn points: getPositionalValue zeroes the same fields and
// refills them with its own terms.
int positionalBalance(const Position* position, const EvaluationState* state) {
    return getBalance(
        position,
        materialOpening(position) + state->openingPoints[WHITE] - state->openingPoints[BLACK],
        materialEndgame(position) + state->endgamePoints[WHITE] - state->endgamePoints[BLACK]);
}

// On a fixed scale apart from the tunable weights: pawn 100, minor piece 300, rook 500, queen 950.
// The last 300 takes out the king, so a bare king gives 0.
int getMaterialValue(const Position* position, int color) {
    return 200 * getPieceCount(position, ROOK | color) +
           650 * getPieceCount(position, QUEEN | color) + 300 * position->numberOfPieces[color] -
           200 * position->numberOfPawns[color] - 300;
}

// The same scale without pawns: king, rook, knight and three pawns give 200 + 300 * (6 - 3 - 1) =
// 800.
int getPieceValue(const Position* position, int color) {
    return 200 * getPieceCount(position, ROOK | color) +
           650 * getPieceCount(position, QUEEN | color) +
           300 * (position->numberOfPieces[color] - position->numberOfPawns[color] - 1);
}

// Takes off only the plain pawn weight; what the pawns' squares add to the sum stays in.
int getOpeningPieceWeight(const Position* position, int color) {
    return position->openingValue[color] - PAWN_VALUE_OPENING * position->numberOfPawns[color];
}

bool hasBishopPair(const Position* position, int color) {
    const Bitboard bishops = position->piecesOfType[BISHOP | color];
    return (bishops & lightSquares) != 0 && (bishops & darkSquares) != 0;
}

bool hasWinningPotential(const Position* position, int color) {
    return position->numberOfPieces[color] > 1;
}

// Compares type by type and ignores pawns, so a rook against two minor pieces is unbalanced.
bool piecesAreBalanced(const Position* position) {
    for (int type : {QUEEN, ROOK, BISHOP, KNIGHT}) {
        if (getPieceCount(position, type | WHITE) != getPieceCount(position, type | BLACK))
            return false;
    }
    return true;
}

// The enemy king's square joins the set, so it isn't empty even without pawns.
int getPawnWidth(const Position* position, int color) {
    return getWidth(pawnsOf(position, color) | minValue[position->king[opponent(color)]]);
}

int getPassedPawnWidth(const Position* position, const EvaluationState* state, int color) {
    return getWidth(state->passedPawns[color] | minValue[position->king[opponent(color)]]);
}

// A pawn is fixed when no own pawn guards it and the square ahead holds an enemy man or own pawn,
// or is attacked by an enemy pawn. For White, a black pawn on d6 hits e5; shifted south, that
// marks e4. Own pieces ahead don't count.
Bitboard getFixedPawns(const Position* position, const EvaluationState* state, int color) {
    const int other = opponent(color);
    const Bitboard own = pawnsOf(position, color);
    const Bitboard stoppers = position->piecesOfColor[other] | own | state->pawnAttacks[other];
    const Bitboard ahead = color == WHITE ? south(stoppers) : north(stoppers);
    return own & ~state->pawnAttacks[color] & ahead;
}

bool isBlockingSquare(const Position* position, const EvaluationState* state, int square,
                      int color) {
    const int other = opponent(color);
    const int pawnSquare = color == WHITE ? square + 8 : square - 8;
    // On the last rank ahead there is no square for the pawn, and the board lookup below would
    // leave the array.
    if (pawnSquare < 0 || pawnSquare > 63) return false;
    return position->piece[pawnSquare] == (PAWN | other) &&
           (state->pawnAttackableSquares[other] & minValue[square]) == 0;
}
