// King safety: the pawn shelter and storm of the king's square and of its
// castling squares (kept in the king-safety cache), and the attack on the
// king's zone by enemy pawns and pieces.
#include "evaluation/evaluation_internal.h"

#include <algorithm>
#include <initializer_list>

#include "board/keytable.h"

namespace {

// In 256ths of the attack points, by the number of attackers: one attacker
// alone is no danger, each further one makes the attack more dangerous.
constexpr int KING_ATTACK_WEIGHT[17] = {0,   0,   128, 192, 224, 240, 248, 252, 254,
                                        255, 256, 256, 256, 256, 256, 256, 256};
// Enemy pawns storming the king's files, by their distance to its back rank.
constexpr int KING_MALUS_PAWN_ATTACK[8] = {0, 0, 30, 20, 10, 0, 0, 0};

// The largest distance to the far-rank square of the file among the own
// pawns on the file from the given rank forward; 0 when there is none.
int shelterDistance(Bitboard ownPawns, int fileIndex, int kingRank, int color) {
    const int farSquare = getSquare(fileIndex, color == WHITE ? RANK_8 : RANK_1);
    const Bitboard reach =
        squaresOfFile[fileIndex] & ~squaresBelow[color][getSquare(fileIndex, kingRank)];
    int h = 0;
    for (Bitboard shelter = ownPawns & reach; shelter != 0;) {
        h = std::max(h, distance(getNextSquare(&shelter), farSquare));
    }
    return h;
}

// The smallest distance of an enemy pawn on the file to the file's square
// on the king's back rank; 7 when there is none.
int stormDistance(Bitboard enemyPawns, int fileIndex, int color) {
    const int backSquare = getSquare(fileIndex, color == WHITE ? RANK_1 : RANK_8);
    int s = 7;
    for (Bitboard storm = enemyPawns & squaresOfFile[fileIndex]; storm != 0;) {
        s = std::min(s, distance(getNextSquare(&storm), backSquare));
    }
    return s;
}

}  // namespace

// Missing shelter pawns in front of the square and on its neighbour files,
// open diagonals towards it, and enemy pawns storming its files.
int getSafetyMalusOfKingSquare(const Position* position, int square, int color) {
    const Bitboard own = pawnsOf(position, color);
    const Bitboard enemy = pawnsOf(position, opponent(color));
    const int f = file(square), r = rank(square);

    const int diagonals = std::min(6, popCount(getMagicBishopMoves(square, own) & ~own));
    const int h = shelterDistance(own, f, r, color);
    int malus = 72 - h * h - (6 - diagonals) * (6 - diagonals);
    for (int side : {f - 1, f + 1}) {
        if (side < FILE_A || side > FILE_H) continue;
        const int sideH = shelterDistance(own, side, r, color);
        malus += 36 - sideH * sideH;
    }
    // A complete shelter still leaves the king some exposure.
    if (malus == 0) malus = 11;
    for (int stormFile : {f - 1, f, f + 1}) {
        if (stormFile < FILE_A || stormFile > FILE_H) continue;
        malus += KING_MALUS_PAWN_ATTACK[stormDistance(enemy, stormFile, color)];
    }
    return malus;
}

std::uint64_t getKingPawnSafetyHashValue(const Position* position, int color) {
    const int castlingMask = color == WHITE ? 0x13 : 0x2c;
    return position->pawnHashValue ^ GENERATED_KEYTABLE[64 * color + position->king[color]] ^
           GENERATED_KEYTABLE[128 + ((position->castlingRights | 0x30) & castlingMask)];
}

namespace {

// The shelter of the king where it stands, halfway to the better one of the
// squares it can still castle to.
int shelterMalus(const Position* position, EvaluationState* state, int color) {
    const std::uint64_t key = getKingPawnSafetyHashValue(position, color);
    KingSafetyHashEntry* entry = &state->kingSafetyTable[key & (KINGSAFETY_HASHTABLE_SIZE - 1)];
    if (entry->key == key && key != 0) return entry->safetyMalus;

    const int here = getSafetyMalusOfKingSquare(position, position->king[color], color);
    int best = here;
    const int shortRight = color == WHITE ? WHITE_00 : BLACK_00;
    const int longRight = color == WHITE ? WHITE_000 : BLACK_000;
    if ((position->castlingRights & shortRight) != 0) {
        best =
            std::min(best, getSafetyMalusOfKingSquare(position, color == WHITE ? G1 : G8, color));
    }
    if ((position->castlingRights & longRight) != 0) {
        best =
            std::min(best, getSafetyMalusOfKingSquare(position, color == WHITE ? B1 : B8, color));
    }
    const int shelter = (here + best) / 2;
    entry->key = key;
    entry->safetyMalus = shelter;
    return shelter;
}

}  // namespace

void evaluateKingDanger(const Position* position, EvaluationState* state, int color) {
    const int attacker = opponent(color);
    const int king = position->king[color];
    Bitboard pawnsIn = pawnsOf(position, attacker) & kingAttacks[king].pawnAttackers[attacker];
    // An enemy pawn right in front of the king is stuck, not attacking.
    const int front = king + 8 * colorSign[color];
    if (front >= 0 && front < 64) pawnsIn &= ~minValue[front];

    // Pawns and pieces together stay below 16: the king is never counted.
    const int n = popCount(pawnsIn) + state->kingAttackers[attacker];

    // A queen far from its own king cannot help defend it.
    int queenDistance = 15;
    for (Bitboard queens = position->piecesOfType[QUEEN | color]; queens != 0;) {
        queenDistance = std::min(queenDistance, _taxiDistance[king][getNextSquare(&queens)]);
    }

    const int attack = KING_ATTACK_WEIGHT[n] * state->kingAttackPoints[attacker] / 256;
    const int distant = queenDistance * KING_ATTACK_WEIGHT[std::min(n + 1, 16)] * 8 / 256;
    state->openingPoints[color] -= attack + distant + shelterMalus(position, state, color);
}
