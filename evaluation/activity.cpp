// Piece terms: mobility, outposts on weak squares, attacks on the king zone,
// seventh-rank pieces, rook files and traps, bishop patterns, and the
// pieces' share of the space term.
#include "evaluation/evaluation_internal.h"

#include <cstdlib>

namespace {

// Mobility by the number of reachable safe squares: a piece with few moves
// is easily hunted and does little; beyond a point more squares add nothing.
constexpr int KNIGHT_MOBILITY_OPENING[17] = {-22, -14, -8, -4, 0,  4,  8,  11, 13,
                                             13,  13,  13, 13, 13, 13, 13, 13};
constexpr int KNIGHT_MOBILITY_ENDGAME[17] = {-22, -14, -8, -4, 0, 3, 5, 6, 6,
                                             6,   6,   6,  6,  6, 6, 6, 6};
constexpr int BISHOP_MOBILITY_OPENING[18] = {-45, -35, -26, -18, -11, -5, 0,  5,  10,
                                             15,  24,  27,  29,  30,  30, 30, 30, 30};
constexpr int BISHOP_MOBILITY_ENDGAME[18] = {-51, -40, -30, -21, -13, -6, 0,  5,  10,
                                             15,  24,  27,  29,  30,  30, 30, 30, 30};
constexpr int ROOK_MOBILITY_OPENING[19] = {-24, -18, -13, -9, -6, -4, -2, 0,  2, 4,
                                           6,   8,   9,   10, 11, 12, 12, 12, 12};
constexpr int ROOK_MOBILITY_ENDGAME[19] = {-38, -30, -23, -17, -12, -8, -4, 0,  4, 8,
                                           12,  16,  19,  21,  22,  22, 22, 22, 22};
constexpr int QUEEN_MOBILITY[36] = {-18, -13, -9, -6, -4, -3, -2, -1, 0,  1,  2,  3,
                                    4,   5,   6,  7,  8,  9,  10, 11, 12, 12, 12, 12,
                                    12,  12,  12, 12, 12, 12, 12, 12, 12, 12, 12, 12};

// Weight of a piece that reaches the enemy king's zone.
constexpr int KNIGHT_BONUS_ATTACK = 20;
constexpr int BISHOP_BONUS_ATTACK = 20;
constexpr int ROOK_BONUS_ATTACK = 40;
constexpr int QUEEN_BONUS_ATTACK = 80;
// Own pawns and protected enemy pawns on the bishop's forward diagonals.
constexpr int BISHOP_MALUS_BLOCKER[3] = {0, 8, 20};
constexpr int BISHOP_MALUS_TRAPPED = 100;
constexpr int BISHOP_MALUS_BLOCKED = 50;
// A rook without own pawns on its file can use it; more so towards the king.
constexpr int ROOK_BONUS_ON_OPEN_FILE = 20;
constexpr int ROOK_BONUS_ON_SEMIOPEN_FILE = 10;
constexpr int ROOK_BONUS_KING_FILE = 20;
constexpr int ROOK_BONUS_LATERAL_KING_FILE = 10;
// A rook shut in at the edge by its own king or pawns.
constexpr int ROOK_MALUS_BLOCKED = 48;
constexpr int ROOK_MALUS_SQUEEZED = 12;
// On the seventh it attacks pawns at home and confines the king.
constexpr int ROOK_BONUS_ON_SEVENTH_RANK_OPENING = 20;
constexpr int ROOK_BONUS_ON_SEVENTH_RANK_ENDGAME = 40;
constexpr int QUEEN_BONUS_ON_SEVENTH_RANK_OPENING = 10;
constexpr int QUEEN_BONUS_ON_SEVENTH_RANK_ENDGAME = 20;
// A rook in front of its own passer, with the enemy rook behind it, can
// neither support the pawn nor leave it.
constexpr int ROOK_MALUS_BLOCKING_PASSER = 90;
// A knight stops an edge passer worst.
constexpr int KNIGHT_MALUS_AGAINST_PASSER[8] = {12, 8, 5, 3, 3, 5, 8, 12};
// The enemy's pawn rank as seen from each colour's seventh rank.
constexpr int seventhRankByColor[2] = {6, 1};

// The last entry of the outpost curve.
constexpr int MAX_OUTPOST_INDEX = 127;

inline int clampOutpostIndex(int index) {
    return index > MAX_OUTPOST_INDEX ? MAX_OUTPOST_INDEX : index;
}

}  // namespace

// The distance of the colour's king on a to an enemy pawn on b; a king on
// the pawn's way counts only the file distance, the pawn walks towards it.
int pawnDefenderDistance(int a, int color, int b) {
    if (color == WHITE ? rank(b) < rank(a) : rank(b) > rank(a)) return distance(a, b);
    return _horizontalDistance[a][b];
}

namespace {

// Index growth for an attacked weak square or a piece standing on one.
inline int weakSquareIndex(const EvaluationState* state, Bitboard attacks, int square, int other) {
    const int attacked = popCount(attacks & state->weakSquares[other]);
    if (attacked > 0) return 2 * attacked;
    return (state->weakSquares[other] & minValue[square]) != 0 ? 2 : 0;
}

// Safe squares, and enemy men it can take without a pawn taking back.
inline int mobilityCount(const EvaluationState* state, Bitboard attacks, int color) {
    return popCount(attacks & state->mobilityArea[color]) +
           popCount(attacks & state->unprotectedMen[opponent(color)]);
}

// Only where king safety is weighed at all: the attackers' count and weight.
inline void countKingAttack(EvaluationState* state, Bitboard attacks, int color, int bonus) {
    const int other = opponent(color);
    if (state->evaluateKingSafety[other] && (attacks & state->kingZone[other]) != 0) {
        state->kingAttackers[color]++;
        state->kingAttackPoints[color] += bonus;
    }
}

// Worth something only with enemy pawns still there or the king cut off on
// the eighth rank.
inline bool onSeventhRank(const Position* position, int square, int color) {
    if (relativeRank(square, color) != RANK_7) return false;
    const int other = opponent(color);
    return (pawnsOf(position, other) & squaresOfRank[seventhRankByColor[color]]) != 0 ||
           rank(position->king[other]) == rank(square) + colorSign[color];
}

void evaluateQueen(const Position* position, EvaluationState* state, int square) {
    const int color = pieceColor(position->piece[square]), other = opponent(color);
    const Bitboard attacks = getMagicQueenMoves(square, position->allPieces);
    const int n = mobilityCount(state, attacks, color);
    const int outpost = clampOutpostIndex(2 * popCount(attacks & state->weakSquares[other]));
    // A queen near the enemy king threatens mate.
    const int closeness = 14 - _taxiDistance[square][position->king[other]];

    state->openingPoints[color] += closeness + QUEEN_MOBILITY[n] + expoValue[outpost];
    state->endgamePoints[color] += closeness + QUEEN_MOBILITY[n];
    if (onSeventhRank(position, square, color)) {
        state->openingPoints[color] += QUEEN_BONUS_ON_SEVENTH_RANK_OPENING;
        state->endgamePoints[color] += QUEEN_BONUS_ON_SEVENTH_RANK_ENDGAME;
    }
    countKingAttack(state, attacks, color, QUEEN_BONUS_ATTACK);
    // Pieces in the enemy half count towards the space term.
    if ((attackingRealm[color] & minValue[square]) != 0) state->spacePoints[color] += 3;
}

void evaluateBishop(const Position* position, EvaluationState* state, int square) {
    const int color = pieceColor(position->piece[square]), other = opponent(color);
    const Bitboard bit = minValue[square];
    // Own queens do not stop the bishop's line: a battery counts as one.
    const Bitboard attacks =
        getMagicBishopMoves(square, position->allPieces & ~position->piecesOfType[QUEEN | color]);
    const int n = mobilityCount(state, attacks, color);

    // Outpost: out of reach of enemy pawns, protected by an own pawn, eyeing
    // weak squares.
    int index = ((state->pawnAttackableSquares[other] & bit) == 0 ? 2 : 0) +
                ((state->pawnAttacks[color] & bit) != 0 ? 2 : 0) +
                weakSquareIndex(state, attacks, square, other);
    int indexOpening = index, indexEndgame = index;

    // Knights pinned against a heavy piece or the king.
    const Bitboard heavy = position->piecesOfType[QUEEN | other] |
                           position->piecesOfType[ROOK | other] |
                           position->piecesOfType[KING | other];
    for (Bitboard pinned = attacks & position->piecesOfType[KNIGHT | other] &
                           ~state->pawnAttackableSquares[other];
         pinned != 0;) {
        const int target = getNextSquare(&pinned);
        const Bitboard behind = squaresBehind[target][square] &
                                getMagicBishopMoves(target, position->allPieces) &
                                position->allPieces;
        if ((behind & heavy) != 0) {
            indexOpening += 4;
            indexEndgame += 2;
        }
    }
    indexOpening = clampOutpostIndex(indexOpening);
    indexEndgame = clampOutpostIndex(indexEndgame);

    state->openingPoints[color] += BISHOP_MOBILITY_OPENING[n] + expoValue[indexOpening];
    state->endgamePoints[color] += BISHOP_MOBILITY_ENDGAME[n] + expoValue[indexEndgame];
    countKingAttack(state, attacks, color, BISHOP_BONUS_ATTACK);

    const Bitboard blockers =
        pawnsOf(position, color) | (pawnsOf(position, other) & state->pawnAttacks[other]);
    const int blocked = popCount(attacks & squaresAbove[color][square] & blockers);
    if (blocked > 0) {
        state->openingPoints[color] -= BISHOP_MALUS_BLOCKER[blocked];
        state->endgamePoints[color] -= BISHOP_MALUS_BLOCKER[blocked];
    }
}

void evaluateKnight(const Position* position, EvaluationState* state, int square) {
    const int color = pieceColor(position->piece[square]), other = opponent(color);
    const Bitboard bit = minValue[square];
    const Bitboard attacks = getKnightMoves(square);
    const int n = mobilityCount(state, attacks, color);
    const Bitboard enemyBishops = position->piecesOfType[BISHOP | other];

    int index = 0;
    if (position->piecesOfType[KNIGHT | other] == 0 && enemyBishops != 0 &&
        (enemyBishops & squareColorOf(square)) == 0) {
        index += 2;  // nothing of the opponent can ever chase it away
    }
    if ((state->pawnAttackableSquares[other] & bit) == 0) index += 2;
    if ((state->pawnAttacks[color] & bit) != 0) {
        index += 4 * popCount(pawnsOf(position, color) & generalMoves[PAWN | other][square]);
    }
    index = clampOutpostIndex(index + weakSquareIndex(state, attacks, square, other));

    state->openingPoints[color] += KNIGHT_MOBILITY_OPENING[n] + expoValue[index];
    state->endgamePoints[color] += KNIGHT_MOBILITY_ENDGAME[n] + expoValue[index];
    countKingAttack(state, attacks, color, KNIGHT_BONUS_ATTACK);

    // A knight is a poor stopper of passers, worse with its king far away.
    for (Bitboard passers = state->passedPawns[other]; passers != 0;) {
        const int pawn = getNextSquare(&passers);
        state->endgamePoints[color] -= KNIGHT_MALUS_AGAINST_PASSER[file(pawn)] +
                                       pawnDefenderDistance(position->king[color], color, pawn);
    }
}

// A bishop and the pawn that shuts it in, on White's squares; Black's are
// their mirror images.
struct BishopTrap {
    int bishop;
    int pawn;
};

// Caught behind an enemy pawn on the enemy's side, it can only get out by
// giving itself up.
constexpr BishopTrap TRAPPED_BISHOPS[4] = {{A7, B6}, {B8, C7}, {H7, G6}, {G8, F7}};
// Shut out of the game by an enemy pawn on its diagonal.
constexpr BishopTrap BLOCKED_BISHOPS[2] = {{A6, B5}, {H6, G5}};
// At home behind an own centre pawn that cannot advance.
constexpr BishopTrap HEMMED_BISHOPS[2] = {{C1, D2}, {F1, E2}};

void evaluateBishopPatterns(const Position* position, EvaluationState* state, int color) {
    const Bitboard bishops = position->piecesOfType[BISHOP | color];
    if (bishops == 0) return;
    const Bitboard ownPawns = pawnsOf(position, color);
    const Bitboard enemyPawns = pawnsOf(position, opponent(color));
    const int mirror = color == WHITE ? 0 : 56;
    auto on = [mirror](Bitboard set, int square) { return (set & minValue[square ^ mirror]) != 0; };
    auto anyCaught = [&](const BishopTrap* traps, int count, Bitboard pawns) {
        for (int i = 0; i < count; i++) {
            if (on(bishops, traps[i].bishop) && on(pawns, traps[i].pawn)) return true;
        }
        return false;
    };
    auto penalize = [state, color](int malus) {
        state->openingPoints[color] -= malus;
        state->endgamePoints[color] -= malus;
    };

    if (anyCaught(TRAPPED_BISHOPS, 4, enemyPawns)) penalize(BISHOP_MALUS_TRAPPED);
    if (anyCaught(BLOCKED_BISHOPS, 2, enemyPawns)) penalize(BISHOP_MALUS_BLOCKED);
    for (const BishopTrap& trap : HEMMED_BISHOPS) {
        if (on(bishops, trap.bishop) && on(ownPawns, trap.pawn) &&
            on(position->allPieces, trap.pawn + 8)) {
            penalize(BISHOP_MALUS_BLOCKED);
            break;
        }
    }
}

}  // namespace

void evaluateRook(const Position* position, EvaluationState* state, int square) {
    const int color = pieceColor(position->piece[square]), other = opponent(color);
    const Bitboard bit = minValue[square];
    const int f = file(square);
    const Bitboard ownPawns = pawnsOf(position, color), enemyPawns = pawnsOf(position, other);
    const Bitboard attacks = getMagicRookMoves(square, position->allPieces);
    // Own queens and rooks behind or in front do not stop the rook's line.
    const Bitboard xray =
        getMagicRookMoves(square, position->allPieces & ~(position->piecesOfType[QUEEN | color] |
                                                          position->piecesOfType[ROOK | color]));
    const int n = mobilityCount(state, xray, color);
    const int index = clampOutpostIndex(((state->pawnAttackableSquares[other] & bit) == 0 ? 2 : 0) +
                                        weakSquareIndex(state, attacks, square, other));

    state->openingPoints[color] += ROOK_MOBILITY_OPENING[n] + expoValue[index];
    state->endgamePoints[color] += ROOK_MOBILITY_ENDGAME[n] + expoValue[index];

    if ((ownPawns & squaresOfFile[f]) == 0) {
        const int fileBonus = (enemyPawns & squaresOfFile[f]) == 0 ? ROOK_BONUS_ON_OPEN_FILE
                                                                   : ROOK_BONUS_ON_SEMIOPEN_FILE;
        state->openingPoints[color] += fileBonus;
        state->endgamePoints[color] += fileBonus;
        if (state->evaluateKingSafety[other]) {
            const int kingFile = file(position->king[other]);
            if (kingFile == f) {
                state->openingPoints[color] += ROOK_BONUS_KING_FILE;
            } else if (std::abs(kingFile - f) == 1) {
                state->openingPoints[color] += ROOK_BONUS_LATERAL_KING_FILE;
            }
        }
    }

    if ((rookTraps[color] & bit) != 0 && (attacks & centralFiles) == 0 &&
        popCount(attacks & squaresOfRank[rank(square)] & ~position->piecesOfColor[color]) < 2) {
        const Bitboard walls = position->piecesOfType[KING | color] | ownPawns;
        const int malus =
            (rookBlockers[square] & walls) != 0 ? ROOK_MALUS_BLOCKED : ROOK_MALUS_SQUEEZED;
        state->openingPoints[color] -= malus;
        state->endgamePoints[color] -= malus;
    }

    if (onSeventhRank(position, square, color)) {
        state->openingPoints[color] += ROOK_BONUS_ON_SEVENTH_RANK_OPENING;
        state->endgamePoints[color] += ROOK_BONUS_ON_SEVENTH_RANK_ENDGAME;
    }

    countKingAttack(state, xray, color, ROOK_BONUS_ATTACK);

    // A lone rook in front of its own passer with the enemy rook behind it.
    if (numberOfNonPawnPieces(position, color) == 2 && relativeRank(square, color) == RANK_8) {
        const int pawnSquare = square - 8 * colorSign[color];
        if ((state->passedPawns[color] & minValue[pawnSquare]) != 0 &&
            (position->piecesOfType[ROOK | other] & squaresOfFile[f] &
             squaresBelow[color][square]) != 0 &&
            ((ownPawns | enemyPawns) & companionFiles[square]) == 0) {
            state->endgamePoints[color] -= ROOK_MALUS_BLOCKING_PASSER;
        }
    }

    if ((attackingRealm[color] & bit) != 0) state->spacePoints[color] += 1;

    // Against minor pieces only the rook is the stronger piece, the more so
    // with a passer to escort.
    if (position->piecesOfType[ROOK | other] == 0 && ownPawns != 0) {
        if (state->passedPawns[color] != 0) {
            state->openingPoints[color] += 25;
            state->endgamePoints[color] += 50;
        } else {
            state->openingPoints[color] += 15;
            state->endgamePoints[color] += 30;
        }
    }
}

void evaluatePieces(const Position* position, EvaluationState* state) {
    Bitboard pieces = position->allPieces &
                      ~(position->piecesOfType[WHITE_KING] | position->piecesOfType[BLACK_KING] |
                        position->piecesOfType[WHITE_PAWN] | position->piecesOfType[BLACK_PAWN]);
    while (pieces != 0) {
        const int square = getNextSquare(&pieces);
        switch (pieceType(position->piece[square])) {
            case QUEEN: evaluateQueen(position, state, square); break;
            case ROOK: evaluateRook(position, state, square); break;
            case BISHOP: evaluateBishop(position, state, square); break;
            case KNIGHT: evaluateKnight(position, state, square); break;
            default: break;
        }
    }
    evaluateBishopPatterns(position, state, WHITE);
    evaluateBishopPatterns(position, state, BLACK);
}
