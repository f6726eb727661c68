/*
 * Scores a chess position from the side to move's view in two layers and scales the result by the
 * stronger side's winning chances. getValue first blends material and pawn structure, the latter
 * fetched from or stored in a pawn cache, and returns early when both sides still have enough
 * pieces and that score lies far outside the alpha-beta window. Otherwise getPositionalValue adds
 * mobility, passed pawns, king danger and space, passing its data through an EvaluationState whose
 * pawn fields must be filled first. Points are kept as opening and endgame pairs per colour and
 * mixed by the position's phase. initializeModuleEvaluation has to fill the global tables before
 * any evaluation.
 */
#include "search/evaluation.h"

#include <algorithm>
#include <cinttypes>
#include <cstdlib>
#include <initializer_list>
#include <utility>
#include <vector>

#include "board/bitboard.h"
#include "board/io.h"
#include "board/keytable.h"
#include "board/movegeneration.h"
#include "board/position.h"

// These are variables, but initializePieceSquareValues folds them into pieceSquareValue once. A
// value changed later has no effect on that table until the module is initialized again, while
// getOpeningPieceWeight reads PAWN_VALUE_OPENING directly and would see it at once.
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

// Added in balance and not in the square table, because the bonus depends on two bishops together
// and not on one man's square.
int VALUE_BISHOP_PAIR_OPENING = 50;
int VALUE_BISHOP_PAIR_ENDGAME = 60;

// Indexed by piece code, square and phase (0 opening, 1 endgame). Each entry already contains the
// piece's material value; the king's holds placement only.
int pieceSquareValue[16][64][2];
// Indexed by colour and square: the squares straight ahead of a pawn up to the last rank, without
// its own square.
Bitboard passedPawnCorridor[2][64];
// The squares from which an enemy king still catches a lone pawn running from this square, its own
// rank included.
Bitboard passedPawnRectangle[2][64];
// Indexed by pawn colour, side to move, pawn square and enemy king square. Despite the name,
// evaluatePassedPawn adds it in the pawn's favour: the further the defending king, the larger the
// entry.
int passedPawnDefenderMalus[2][2][64][64];
// Squares on the neighbouring files strictly ahead of the pawn, where enemy pawns can still stop
// it. candidateSupporters is the complement on those files, so a pawn standing level counts as a
// supporter.
Bitboard candidateDefenders[2][64];
Bitboard candidateSupporters[2][64];
Bitboard companionFiles[64];
// Neighbouring squares of a king on this square minus its own file, which is where a second passer
// forms a duo.
Bitboard butterflySquares[64];
// For a rook on the a to c or f to h files, the squares of its rank towards the centre up to the c
// or f file. Empty for the two central files.
Bitboard rookBlockers[64];
Bitboard rookTraps[2];
// A rook that attacks no square of the d and e files is a candidate for the trapped-rook malus in
// evaluateRook.
Bitboard centralFiles;
// The opponent's half of the board, indexed by the colour that is advancing into it.
Bitboard attackingRealm[2];
Bitboard weakOutpostSquareCandidates[2];
int centerDistance[64];
// First index: 0 drives the king to the dark corners, 1 to the light corners, 2 to whichever
// corner is nearest.
int kingChaseMalus[3][64];
KingAttacks kingAttacks[64];
// Fixed-point powers with 1024 standing for 1.0, kept as the base from which expoValue is derived.
int expoFactor[128];
// Bonus for an outpost index from 0 to MAX_OUTPOST_INDEX, growing slightly faster than linearly.
// Indices must pass through clampOutpostIndex first.
int expoValue[128];

// Share of a rank-dependent bonus in 256ths, by relative rank from 0. The last rank has 0 as well,
// and evaluatePassedPawn relies on this to leave before it computes a stop square off the board.
const int rankFactor[8] = {0, 0, 0, 26, 77, 154, 256, 0};

std::uint64_t numEvals = 0;
std::uint64_t sumDiff = 0;
std::uint64_t sumDiffSquare = 0;

namespace {

// ---------------------------------------------------------------- weights

constexpr int PAWN_MALUS_DOUBLED_OPENING = 10;
constexpr int PAWN_MALUS_DOUBLED_ENDGAME = 20;
constexpr int PAWN_MALUS_ISOLATED_OPENING = 10;
// Replaces PAWN_MALUS_ISOLATED_OPENING on an open file and is not added to it.
// PAWN_MALUS_BACKWARD_ON_OPEN_FILE works the same way.
constexpr int PAWN_MALUS_ISOLATED_ON_OPEN_FILE = 20;
constexpr int PAWN_MALUS_ISOLATED_ENDGAME = 20;
// The fixed malus comes on top of the basic one: an isolated, fixed pawn on an open file costs 20
// + 6 = 26 in the opening and 20 + 6 = 26 in the endgame.
constexpr int PAWN_MALUS_ISOLATED_FIXED_OPENING = 6;
constexpr int PAWN_MALUS_ISOLATED_FIXED_ENDGAME = 6;
constexpr int PAWN_MALUS_BACKWARD_OPENING = 8;
constexpr int PAWN_MALUS_BACKWARD_ON_OPEN_FILE = 16;
constexpr int PAWN_MALUS_BACKWARD_ENDGAME = 10;
constexpr int PAWN_MALUS_BACKWARD_FIXED_OPENING = 4;
constexpr int PAWN_MALUS_BACKWARD_FIXED_ENDGAME = 4;
// Limits for byRank. A candidate on its fifth rank (factor 77) gets 5 + (50 * 77 + 128) / 256 = 20
// in the opening and 10 + (100 * 77 + 128) / 256 = 40 in the endgame.
constexpr int PAWN_CANDIDATE_OPENING_MIN = 5;
constexpr int PAWN_CANDIDATE_OPENING_MAX = 55;
constexpr int PAWN_CANDIDATE_ENDGAME_MIN = 10;
constexpr int PAWN_CANDIDATE_ENDGAME_MAX = 110;
constexpr int TEMPO_OPENING = 20;
constexpr int TEMPO_ENDGAME = 10;

// The mobility tables are longer than the number of reachable squares because mobilityCount counts
// a man without pawn protection twice. A knight reaches 8 squares, each perhaps holding such a
// man, so the index runs to 16.
constexpr int KNIGHT_MOBILITY_OPENING[17] = {-22, -14, -8, -4, 0,  4,  8,  11, 13,
                                             13,  13,  13, 13, 13, 13, 13, 13};
constexpr int KNIGHT_MOBILITY_ENDGAME[17] = {-22, -14, -8, -4, 0, 3, 5, 6, 6,
                                             6,   6,   6,  6,  6, 6, 6, 6};
// A bishop reaches at most 13 squares and its four rays can each end on a man counted twice, which
// gives 13 + 4 = 17 as the highest index.
constexpr int BISHOP_MOBILITY_OPENING[18] = {-45, -35, -26, -18, -11, -5, 0,  5,  10,
                                             15,  24,  27,  29,  30,  30, 30, 30, 30};
constexpr int BISHOP_MOBILITY_ENDGAME[18] = {-51, -40, -30, -21, -13, -6, 0,  5,  10,
                                             15,  24,  27,  29,  30,  30, 30, 30, 30};
// Highest index 18: 14 squares plus four ray ends that may count twice.
constexpr int ROOK_MOBILITY_OPENING[19] = {-24, -18, -13, -9, -6, -4, -2, 0,  2, 4,
                                           6,   8,   9,   10, 11, 12, 12, 12, 12};
constexpr int ROOK_MOBILITY_ENDGAME[19] = {-38, -30, -23, -17, -12, -8, -4, 0,  4, 8,
                                           12,  16,  19,  21,  22,  22, 22, 22, 22};
// Highest index 35: 27 squares plus eight ray ends that may count twice. The same table serves
// both phases.
constexpr int QUEEN_MOBILITY[36] = {-18, -13, -9, -6, -4, -3, -2, -1, 0,  1,  2,  3,
                                    4,   5,   6,  7,  8,  9,  10, 11, 12, 12, 12, 12,
                                    12,  12,  12, 12, 12, 12, 12, 12, 12, 12, 12, 12};

constexpr int KNIGHT_BONUS_ATTACK = 20;
constexpr int BISHOP_BONUS_ATTACK = 20;
constexpr int ROOK_BONUS_ATTACK = 40;
constexpr int QUEEN_BONUS_ATTACK = 80;
// Indexed by the number of blocked forward diagonals. There are two of them and each ends at its
// first blocker, so 2 is the largest index.
constexpr int BISHOP_MALUS_BLOCKER[3] = {0, 8, 20};
constexpr int BISHOP_MALUS_TRAPPED = 100;
constexpr int BISHOP_MALUS_BLOCKED = 50;
constexpr int ROOK_BONUS_ON_OPEN_FILE = 20;
constexpr int ROOK_BONUS_ON_SEMIOPEN_FILE = 10;
constexpr int ROOK_BONUS_KING_FILE = 20;
constexpr int ROOK_BONUS_LATERAL_KING_FILE = 10;
constexpr int ROOK_MALUS_BLOCKED = 48;
constexpr int ROOK_MALUS_SQUEEZED = 12;
constexpr int ROOK_BONUS_ON_SEVENTH_RANK_OPENING = 20;
constexpr int ROOK_BONUS_ON_SEVENTH_RANK_ENDGAME = 40;
constexpr int QUEEN_BONUS_ON_SEVENTH_RANK_OPENING = 10;
constexpr int QUEEN_BONUS_ON_SEVENTH_RANK_ENDGAME = 20;
constexpr int ROOK_MALUS_BLOCKING_PASSER = 90;
// Indexed by the passer's file: a knight has the most trouble with rook pawns, hence 12 at the
// edges and 3 in the centre.
constexpr int KNIGHT_MALUS_AGAINST_PASSER[8] = {12, 8, 5, 3, 3, 5, 8, 12};
constexpr int seventhRankByColor[2] = {6, 1};
// Indexed by the number of own men in attackingRealm, capped at 15. It is a multiplier, so the
// space bonus grows with the count twice over until the weight levels off at 20.
constexpr int SPACE_BONUS_WEIGHT[16] = {0, 2, 5, 8, 11, 14, 17, 20, 20, 20, 20, 20, 20, 20, 20, 20};

constexpr int PASSED_PAWN_BONUS_OPENING_MIN = 10;
constexpr int PASSED_PAWN_BONUS_OPENING_MAX = 70;
constexpr int PASSED_PAWN_BONUS_ENDGAME_MIN = 20;
constexpr int PASSED_PAWN_BONUS_ENDGAME_MAX = 160;
// Doubles as a marker: evaluatePassedPawn recognises an unstoppable pawn by base >= 800. It has to
// stay above the ordinary starting base of 160 - 20 = 140.
constexpr int PASSED_PAWN_BONUS_UNSTOPPABLE = 800;
constexpr int PASSED_PAWN_BONUS_NOT_BLOCKED = 60;
constexpr int PASSED_PAWN_ATTACKERDIST_WEIGHT = 10;
constexpr int PASSED_PAWN_DEFENDERDIST_WEIGHT = 20;
constexpr int PASSED_PAWN_DEFENDERDIST_WEIGHT_INSIDE = 13;
constexpr int PASSED_PAWN_BONUS_DUO = 20;
// Share in 256ths by number of attackers. A lone attacker weighs nothing, two weigh half, and from
// ten on the full points count.
constexpr int KING_ATTACK_WEIGHT[17] = {0,   0,   128, 192, 224, 240, 248, 252, 254,
                                        255, 256, 256, 256, 256, 256, 256, 256};
// Indexed by stormDistance. A pawn two ranks from the king's back rank costs most; 7, which also
// stands for no pawn on the file, costs nothing.
constexpr int KING_MALUS_PAWN_ATTACK[8] = {0, 0, 30, 20, 10, 0, 0, 0};

// Margin outside the search window beyond which getValue leaves out the positional layer.
constexpr int LAZY_MARGIN = 200;
// Last valid index of expoValue and expoFactor; both arrays have 128 entries, so these sizes must
// change together.
constexpr int MAX_OUTPOST_INDEX = 127;

// ---------------------------------------------------------------- helpers

inline Bitboard north(Bitboard x) { return x << 8; }
inline Bitboard south(Bitboard x) { return x >> 8; }
// Masking the a or h file before the shift keeps an edge pawn from wrapping round to the opposite
// edge of a neighbouring rank. The capture helpers need the same masks.
inline Bitboard sides(Bitboard x) { return ((x & nonA) >> 1) | ((x & nonH) << 1); }
inline Bitboard whiteCaptures(Bitboard x) { return ((x & nonA) << 7) | ((x & nonH) << 9); }
inline Bitboard blackCaptures(Bitboard x) { return ((x & nonA) >> 9) | ((x & nonH) >> 7); }

// The set with every square north (south) of it on the same files.
inline Bitboard fillNorth(Bitboard x) {
    // Each step doubles the filled height: one rank becomes two, then four, then eight, so three
    // shifts cover the board. The starting squares stay in the set, which callers that want the
    // squares beyond a pawn avoid by shifting first.
    x |= x << 8;
    x |= x << 16;
    return x | (x << 32);
}
inline Bitboard fillSouth(Bitboard x) {
    x |= x >> 8;
    x |= x >> 16;
    return x | (x >> 32);
}

inline int popCount(Bitboard x) { return static_cast<int>(getNumberOfSetSquares(x)); }
inline int relativeRank(int square, int color) {
    return color == WHITE ? rank(square) : 7 - rank(square);
}
inline int distance(int a, int b) { return _distance[a][b]; }
// Phase 0 is the pure opening and 256 the pure endgame. With opening 100, endgame 40 and phase 64
// the result is (192 * 100 + 64 * 40) / 256 = 85. The division truncates towards zero, so swapping
// the colours only flips the sign.
inline int blend(int opening, int endgame, int phase) {
    return ((256 - phase) * opening + phase * endgame) / 256;
}
// Interpolates between min and max with rankFactor; the 128 rounds to nearest. A rank whose factor
// is 0 yields exactly min.
inline int byRank(int min, int max, int relRank) {
    return min + ((max - min) * rankFactor[relRank] + 128) / 256;
}
// Outpost indices are sums of several bonuses, so each caller limits the sum before using it as an
// index into expoValue.
inline int clampOutpostIndex(int index) {
    return index > MAX_OUTPOST_INDEX ? MAX_OUTPOST_INDEX : index;
}

// The colour is the low bit of a piece code, so a type combined with a colour gives the code used
// for piecesOfType.
inline Bitboard pawnsOf(const Position* position, int color) {
    return position->piecesOfType[PAWN | color];
}
inline Bitboard squareColorOf(int square) {
    return (minValue[square] & lightSquares) != 0 ? lightSquares : darkSquares;
}
inline int promotionSquare(int square, int color) {
    return color == WHITE ? getSquare(file(square), RANK_8) : getSquare(file(square), RANK_1);
}

// ---------------------------------------------------------------- tables

void initializePieceSquareValues() {
    // The small profiles are in units that each piece scales by its own factor below, and they are
    // written from White's side with index 0 for the a file or the first rank.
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

    // Clears the codes that belong to no piece too, so that a lookup with one of them adds
    // nothing.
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
        // Opening bonus for central pawns on top of the file profile. A pawn on e4 is worth 75 + 5
        // + 20 = 100, one on e3 75 + 5 + 10 = 90 and one on a4 75 - 15 = 60.
        if (square == D3 || square == E3 || square == D5 || square == E5) (*value)[0] += 10;
        if (square == D4 || square == E4) (*value)[0] += 20;
        (*value)[1] = PAWN_VALUE_ENDGAME;

        value = &pieceSquareValue[WHITE_KNIGHT][square];
        (*value)[0] =
            VALUE_KNIGHT_OPENING + 5 * (knightCentre[f] + knightCentre[r]) + 5 * knightRank[r];
        // A knight in the far corner rarely gets out again. On a8 it is worth 330 - 40 + 5 - 100 =
        // 195 in the opening; the endgame value has no such deduction.
        if (square == A8 || square == H8) (*value)[0] -= 100;
        (*value)[1] = VALUE_KNIGHT_ENDGAME + 5 * (knightCentre[f] + knightCentre[r]);

        value = &pieceSquareValue[WHITE_BISHOP][square];
        (*value)[0] = VALUE_BISHOP_OPENING + 2 * (bishopCentre[f] + bishopCentre[r]);
        if (r == RANK_1) (*value)[0] -= 10;
        // The two long diagonals: a1 to h8 has equal file and rank, a8 to h1 has file and rank
        // adding up to 7.
        if (f == r || f + r == 7) (*value)[0] += 4;
        (*value)[1] = VALUE_BISHOP_ENDGAME + 3 * (bishopCentre[f] + bishopCentre[r]);

        value = &pieceSquareValue[WHITE_ROOK][square];
        (*value)[0] = VALUE_ROOK_OPENING + 3 * rookFile[f];
        (*value)[1] = VALUE_ROOK_ENDGAME;

        value = &pieceSquareValue[WHITE_QUEEN][square];
        (*value)[0] = VALUE_QUEEN_OPENING + queenFile[f] + queenRank[r];
        if (r == RANK_1) (*value)[0] -= 5;
        (*value)[1] = VALUE_QUEEN_ENDGAME + 4 * (endgameCentre[f] + endgameCentre[r]);

        // The opening term prefers the castled squares and the endgame term the centre. On g1 the
        // king gets 10 * (4 + 1) = 50 and on e1 10 * (0 + 1) = 10 in the opening; in the endgame
        // e4 gives 12 * 2 = 24 and a1 12 * -6 = -72.
        value = &pieceSquareValue[WHITE_KING][square];
        (*value)[0] = 10 * (kingFile[f] + kingRank[r]);
        (*value)[1] = 12 * (endgameCentre[f] + endgameCentre[r]);
    }

    // Black mirrors White top to bottom.
    for (int code = WHITE_KING; code <= WHITE_QUEEN; code += 2) {
        for (int square = 0; square < 64; square++) {
            for (int phase = 0; phase < 2; phase++) {
                // An exclusive or with 56 flips the rank and keeps the file: d5 is square 35 and
                // reads White's value for square 27, d4. White's entries must be complete before
                // this loop.
                pieceSquareValue[code | BLACK][square][phase] =
                    pieceSquareValue[code][square ^ 56][phase];
            }
        }
    }
}

// Reads the board module's file, rank and square sets, which have to be in place before this runs.
void initializeFixedMasks() {
    centralFiles = squaresOfFile[FILE_D] | squaresOfFile[FILE_E];
    attackingRealm[WHITE] = squaresOfRank[RANK_5] | squaresOfRank[RANK_6] | squaresOfRank[RANK_7] |
                            squaresOfRank[RANK_8];
    attackingRealm[BLACK] = squaresOfRank[RANK_1] | squaresOfRank[RANK_2] | squaresOfRank[RANK_3] |
                            squaresOfRank[RANK_4];
    // The corner regions in which an uncastled or misplaced king can shut in its own rook: a1, b1,
    // c1, a2, b2 and their counterparts on the king's side. Black's set is the flipped copy.
    rookTraps[WHITE] = minValue[A1] | minValue[B1] | minValue[C1] | minValue[A2] | minValue[B2] |
                       minValue[F1] | minValue[G1] | minValue[H1] | minValue[G2] | minValue[H2];
    rookTraps[BLACK] = getFlippedBitboard(rookTraps[WHITE]);
    // Only squares in the centre of a side's own camp can become weak squares for it; getPawnInfo
    // intersects with this mask last.
    weakOutpostSquareCandidates[WHITE] = minValue[C3] | minValue[D3] | minValue[E3] | minValue[F3] |
                                         minValue[C4] | minValue[D4] | minValue[E4] | minValue[F4];
    weakOutpostSquareCandidates[BLACK] = minValue[C5] | minValue[D5] | minValue[E5] | minValue[F5] |
                                         minValue[C6] | minValue[D6] | minValue[E6] | minValue[F6];
}

void initializeSquareGeometry() {
    for (int square = 0; square < 64; square++) {
        const int f = file(square), r = rank(square);
        // The centre is the four squares d4, e4, d5 and e5; each has distance 0 and the nearest
        // one decides for the others.
        int nearest = distance(square, D4);
        for (int centre : {E4, D5, E5}) {
            if (distance(square, centre) < nearest) nearest = distance(square, centre);
        }
        centerDistance[square] = nearest;

        companionFiles[square] =
            (f > FILE_A ? squaresOfFile[f - 1] : 0) | (f < FILE_H ? squaresOfFile[f + 1] : 0);
        butterflySquares[square] = getKingMoves(square) & ~squaresOfFile[f];

        rookBlockers[square] = 0;
        for (int other = 0; other < 8; other++) {
            // A rook on a1 gets b1 and c1, one on b1 only c1, one on h1 gets f1 and g1. On c and f
            // the range is empty, since no square lies between the rook and the central files.
            const bool blocks = f <= FILE_C   ? other > f && other <= FILE_C
                                : f >= FILE_F ? other < f && other >= FILE_F
                                              : false;
            if (blocks) rookBlockers[square] |= minValue[getSquare(other, r)];
        }
    }
}

// Uses companionFiles, so initializeSquareGeometry must have run. The sets are cleared first
// because the inner loop only adds bits.
void initializePawnTables() {
    for (int square = 0; square < 64; square++) {
        const int r = rank(square);
        for (int color = 0; color < 2; color++) {
            passedPawnCorridor[color][square] = 0;
            passedPawnRectangle[color][square] = 0;
            candidateDefenders[color][square] = 0;
            candidateSupporters[color][square] = 0;
        }
        for (int other = 0; other < 64; other++) {
            const Bitboard bit = minValue[other];
            const int otherRank = rank(other);
            if (file(other) == file(square)) {
                if (otherRank > r) passedPawnCorridor[WHITE][square] |= bit;
                if (otherRank < r) passedPawnCorridor[BLACK][square] |= bit;
            }
            // The rule of the square: the king must be level with the pawn or ahead of it and no
            // further away than the pawn is from promotion. For a pawn on e5 the limit is 3, so a
            // king on b5 is inside and a king on a5 outside.
            if (otherRank >= r && distance(square, other) <= 7 - r) {
                passedPawnRectangle[WHITE][square] |= bit;
            }
            if (otherRank <= r && distance(square, other) <= r) {
                passedPawnRectangle[BLACK][square] |= bit;
            }
            if ((companionFiles[square] & bit) != 0) {
                // The same-rank squares fall into the else branch for both colours, which is why a
                // pawn standing level is a supporter and not a defender.
                if (otherRank > r) {
                    candidateDefenders[WHITE][square] |= bit;
                } else {
                    candidateSupporters[WHITE][square] |= bit;
                }
                if (otherRank < r) {
                    candidateDefenders[BLACK][square] |= bit;
                } else {
                    candidateSupporters[BLACK][square] |= bit;
                }
            }
        }
    }
}

void initializePassedPawnDefenderMalus() {
    for (int color = 0; color < 2; color++) {
        for (int toMove = 0; toMove < 2; toMove++) {
            for (int pawn = 0; pawn < 64; pawn++) {
                // Pawns stand on the second to seventh rank. Leaving out the others keeps both the
                // stop square and the square one rank back on the board; their entries are 0.
                const bool onBoardRank = rank(pawn) >= RANK_2 && rank(pawn) <= RANK_7;
                for (int king = 0; king < 64; king++) {
                    int malus = 0;
                    if (onBoardRank) {
                        const int stop = color == WHITE ? pawn + 8 : pawn - 8;
                        // With the pawn's side not to move it is a tempo short:
                        // its square is that of the pawn one rank further back.
                        const int squareOrigin =
                            toMove == color ? pawn : (color == WHITE ? pawn - 8 : pawn + 8);
                        const bool inside =
                            (passedPawnRectangle[color][squareOrigin] & minValue[king]) != 0;
                        // At distance 3 from the stop square the entry is 3 * 13 = 39 for a king
                        // inside the rectangle and 3 * 20 = 60 for one outside.
                        malus =
                            distance(king, stop) * (inside ? PASSED_PAWN_DEFENDERDIST_WEIGHT_INSIDE
                                                           : PASSED_PAWN_DEFENDERDIST_WEIGHT);
                    }
                    passedPawnDefenderMalus[color][toMove][pawn][king] = malus;
                }
            }
        }
    }
}

// A higher entry means the king stands nearer to the corner in which it can be mated.
// centerDistance is read here, so it must already be filled.
void initializeKingChaseMalus() {
    for (int square = 0; square < 64; square++) {
        const int dark = std::min(_taxiDistance[square][A1], _taxiDistance[square][H8]);
        const int light = std::min(_taxiDistance[square][A8], _taxiDistance[square][H1]);
        // On a1 the dark table gives 3 - 0 + 21 = 24, on the wrong corner a8 3 - 21 + 21 = 3. The
        // nearest dark corner is at most 7 steps away, so the constant 21 keeps the entry from
        // going negative; 6 does the same in the third table, where 6 is the greatest distance.
        kingChaseMalus[0][square] = centerDistance[square] - 3 * dark + 21;
        kingChaseMalus[1][square] = centerDistance[square] - 3 * light + 21;
        kingChaseMalus[2][square] = centerDistance[square] - std::min(dark, light) + 6;
    }
}

void initializeExpoValues() {
    expoFactor[0] = 1024;
    // Each step multiplies by 1044 / 1024, about 2 percent, and truncates, so a value depends on
    // the one before it and the loop must run upwards.
    for (int i = 1; i < 128; i++) expoFactor[i] = expoFactor[i - 1] * 1044 / 1024;
    // Turns the factor into a percentage above 100: the indices 0, 2, 4 and 6 yield 0, 3, 7 and
    // 12.
    for (int i = 0; i < 128; i++) expoValue[i] = expoFactor[i] * 100 / 1024 - 100;
}

}  // namespace

void initializeKingAttacks() {
    for (int square = 0; square < 64; square++) {
        // The zone is the ring around the king without the king's own square. For each colour the
        // table then collects the origins from which a pawn captures onto some square of that
        // ring, so that evaluateKingDanger needs just one intersection.
        const Bitboard zone = getKingMoves(square);
        kingAttacks[square].pawnAttackers[WHITE] = 0;
        kingAttacks[square].pawnAttackers[BLACK] = 0;
        for (int origin = 0; origin < 64; origin++) {
            if ((generalMoves[WHITE_PAWN][origin] & zone) != 0) {
                kingAttacks[square].pawnAttackers[WHITE] |= minValue[origin];
            }
            if ((generalMoves[BLACK_PAWN][origin] & zone) != 0) {
                kingAttacks[square].pawnAttackers[BLACK] |= minValue[origin];
            }
        }
    }
}

// The order matters: the pawn tables need companionFiles and the king-chase table needs
// centerDistance, both from initializeSquareGeometry, and the defender table needs
// passedPawnRectangle from initializePawnTables.
int initializeModuleEvaluation() {
    initializeFixedMasks();
    initializeSquareGeometry();
    initializePawnTables();
    initializePassedPawnDefenderMalus();
    initializeKingChaseMalus();
    initializePieceSquareValues();
    initializeKingAttacks();
    initializeExpoValues();
    return 0;
}

// ---------------------------------------------------------------- pawn structure

void getPawnInfo(const Position* position, EvaluationState* state) {
    const Bitboard white = pawnsOf(position, WHITE);
    const Bitboard black = pawnsOf(position, BLACK);
    const Bitboard pawns = white | black;

    // A front span contains the pawn's own square, a rear span does not. For a white pawn on e4
    // they are e4 to e8 and e1 to e3. The tests below depend on this difference.
    state->frontSpan[WHITE] = fillNorth(white);
    state->frontSpan[BLACK] = fillSouth(black);
    state->rearSpan[WHITE] = fillSouth(south(white));
    state->rearSpan[BLACK] = fillNorth(north(black));

    state->pawnAttacks[WHITE] = whiteCaptures(white);
    state->pawnAttacks[BLACK] = blackCaptures(black);
    // Squares the pawns attack now or could attack after advancing.
    const Bitboard span[2] = {whiteCaptures(state->frontSpan[WHITE]),
                              blackCaptures(state->frontSpan[BLACK])};

    // A pawn in the rear span of its own colour has a friend ahead on the file. The foremost pawn
    // is not marked, so two on a file count once and three count twice.
    state->doubledPawns[WHITE] = white & state->rearSpan[WHITE];
    state->doubledPawns[BLACK] = black & state->rearSpan[BLACK];

    // Passed means that no enemy pawn is ahead on the file, none can ever capture onto the pawn's
    // square or one it must cross, and no own pawn is in front. On a file with doubled pawns the
    // rear one is therefore not passed.
    state->passedPawns[WHITE] =
        white & ~(span[BLACK] | state->rearSpan[WHITE] | state->frontSpan[BLACK]);
    state->passedPawns[BLACK] =
        black & ~(span[WHITE] | state->rearSpan[BLACK] | state->frontSpan[WHITE]);

    // A pawn is weak when no own pawn stands beside it or can come to its
    // aid from behind, and it cannot safely step up beside an own pawn.
    const Bitboard whiteSides = sides(white), blackSides = sides(black);
    // Squares a pawn can step onto without meeting a pawn or being captured by one at once.
    const Bitboard whiteFree = ~(pawns | state->pawnAttacks[BLACK]);
    // The second part handles the double step: a third-rank square counts when the fourth-rank
    // square beyond it is free and beside an own pawn. With pawns on c2 and d4, c2 is not weak as
    // long as c3 and c4 are both free, because c4 stands beside d4.
    const Bitboard whiteSafe =
        whiteFree & (whiteSides | (squaresOfRank[RANK_3] & south(whiteSides & whiteFree)));
    // Shifting the safe squares back by one rank marks the pawns that can reach them. The own span
    // removes pawns that a neighbour from behind can still protect.
    state->weakPawns[WHITE] = white & ~(south(whiteSafe) | whiteSides | span[WHITE]);
    const Bitboard blackFree = ~(pawns | state->pawnAttacks[WHITE]);
    const Bitboard blackSafe =
        blackFree & (blackSides | (squaresOfRank[RANK_6] & north(blackSides & blackFree)));
    state->weakPawns[BLACK] = black & ~(north(blackSafe) | blackSides | span[BLACK]);

    // Squares ahead of an own pawn that own pawns can no longer guard, so an enemy piece can
    // settle there. Squares holding a pawn and squares behind an enemy pawn are left out.
    state->weakSquares[WHITE] = state->frontSpan[WHITE] &
                                ~(state->rearSpan[BLACK] | span[WHITE] | pawns) &
                                weakOutpostSquareCandidates[WHITE];
    state->weakSquares[BLACK] = state->frontSpan[BLACK] &
                                ~(state->rearSpan[WHITE] | span[BLACK] | pawns) &
                                weakOutpostSquareCandidates[BLACK];

    // A candidate has a clear file ahead and an own pawn beside it or able to support it from
    // behind, yet enemy pawns on the neighbouring files still keep it from being passed.
    // evaluatePawnStructure decides whether it earns a bonus.
    state->candidatePawns[WHITE] = white & ~state->passedPawns[WHITE] & (whiteSides | span[WHITE]) &
                                   ~(state->rearSpan[WHITE] | state->frontSpan[BLACK]);
    state->candidatePawns[BLACK] = black & ~state->passedPawns[BLACK] & (blackSides | span[BLACK]) &
                                   ~(state->rearSpan[BLACK] | state->frontSpan[WHITE]);

    // An advanced pawn guarded by its own side and stopped by an enemy pawn right in front, with
    // no enemy pawn beside it or able to attack it. These pawns only feed hasPasserPotential here;
    // they get no points themselves.
    state->hiddenPassers[WHITE] = white & (squaresOfRank[RANK_5] | squaresOfRank[RANK_6]) &
                                  south(black) & state->pawnAttacks[WHITE] &
                                  ~(span[BLACK] | blackSides);
    state->hiddenPassers[BLACK] = black & (squaresOfRank[RANK_4] | squaresOfRank[RANK_3]) &
                                  north(white) & state->pawnAttacks[BLACK] &
                                  ~(span[WHITE] | whiteSides);

    for (int color = 0; color < 2; color++) {
        state->hasPasserPotential[color] =
            (state->passedPawns[color] | state->candidatePawns[color] |
             state->hiddenPassers[color]) != 0;
    }

    // Squares both of whose forward diagonal neighbours hold protected enemy
    // pawns: a weak pawn there or behind can never be freed by a pawn push.
    const Bitboard blackChain = black & state->pawnAttacks[BLACK];
    // The two shifts look at the forward left and forward right neighbour, and the file masks drop
    // a and h pawns, which lack one of them. Squares that an own pawn can still support are taken
    // out.
    const Bitboard whiteBlocked =
        (blackChain >> 7) & nonA & (blackChain >> 9) & nonH & ~span[WHITE];
    // Extends the result backwards, since a pawn further down the file will run into the same
    // square. Black pawns on d6 and f6, both guarded from e7, mark e5 and with it e1 to e4.
    state->fixedPawnSquares[WHITE] = fillSouth(whiteBlocked);
    const Bitboard whiteChain = white & state->pawnAttacks[WHITE];
    const Bitboard blackBlocked =
        (whiteChain << 9) & nonA & (whiteChain << 7) & nonH & ~span[BLACK];
    state->fixedPawnSquares[BLACK] = fillNorth(blackBlocked);

    const Bitboard empty = ~pawns;
    const Bitboard whiteStep = north(white) & empty;
    // The double step starts from a single step that reached the third rank. If an enemy pawn
    // attacks that square it could take en passant, so such a double step is not counted.
    const Bitboard whiteDouble =
        north(whiteStep & squaresOfRank[RANK_3] & ~state->pawnAttacks[BLACK]) & empty;
    // A step is accepted when the square is not attacked by an enemy pawn, or when an own pawn
    // guards it as well.
    const Bitboard whiteSafeStep = ~state->pawnAttacks[BLACK] | state->pawnAttacks[WHITE];
    // What the pawns attack now or after one move. A lone pawn on e2 covers d3 and f3, after e3 d4
    // and f4, after e4 d5 and f5. The piece terms use this to tell whether a piece can soon be
    // driven off.
    state->pawnAttackableSquares[WHITE] =
        whiteCaptures(white | (whiteStep & whiteSafeStep) | (whiteDouble & whiteSafeStep));
    const Bitboard blackStep = south(black) & empty;
    const Bitboard blackDouble =
        south(blackStep & squaresOfRank[RANK_6] & ~state->pawnAttacks[WHITE]) & empty;
    const Bitboard blackSafeStep = ~state->pawnAttacks[WHITE] | state->pawnAttacks[BLACK];
    state->pawnAttackableSquares[BLACK] =
        blackCaptures(black | (blackStep & blackSafeStep) | (blackDouble & blackSafeStep));
}

namespace {

// The pawn-structure points of the analysis in the state.
void evaluatePawnStructure(const Position* position, EvaluationState* state) {
    // Overwrites openingPoints and endgamePoints instead of adding to them. getPositionalValue
    // later clears the same fields, so getValue has to read or store these totals before it calls
    // that function.
    for (int color = 0; color < 2; color++) {
        const int other = opponent(color);
        const Bitboard own = pawnsOf(position, color);
        const Bitboard enemy = pawnsOf(position, other);
        int opening = 0, endgame = 0;

        const int doubled = popCount(state->doubledPawns[color]);
        opening -= PAWN_MALUS_DOUBLED_OPENING * doubled;
        endgame -= PAWN_MALUS_DOUBLED_ENDGAME * doubled;

        for (Bitboard weak = state->weakPawns[color]; weak != 0;) {
            const int square = getNextSquare(&weak);
            const Bitboard bit = minValue[square];
            // Open means no enemy pawn ahead on the file and no own pawn ahead either; a rear
            // doubled pawn is shielded by its partner.
            const bool open = ((state->frontSpan[other] | state->doubledPawns[color]) & bit) == 0;
            const bool fixed = (state->fixedPawnSquares[color] & bit) != 0;
            // No own pawn on either neighbouring file makes the weak pawn isolated, otherwise it
            // is backward. A backward, fixed pawn on an open file costs 16 + 4 = 20 in the opening
            // and 10 + 4 = 14 in the endgame.
            if ((own & companionFiles[square]) == 0) {
                opening -= open ? PAWN_MALUS_ISOLATED_ON_OPEN_FILE : PAWN_MALUS_ISOLATED_OPENING;
                endgame -= PAWN_MALUS_ISOLATED_ENDGAME;
                if (fixed) {
                    opening -= PAWN_MALUS_ISOLATED_FIXED_OPENING;
                    endgame -= PAWN_MALUS_ISOLATED_FIXED_ENDGAME;
                }
            } else {
                opening -= open ? PAWN_MALUS_BACKWARD_ON_OPEN_FILE : PAWN_MALUS_BACKWARD_OPENING;
                endgame -= PAWN_MALUS_BACKWARD_ENDGAME;
                if (fixed) {
                    opening -= PAWN_MALUS_BACKWARD_FIXED_OPENING;
                    endgame -= PAWN_MALUS_BACKWARD_FIXED_ENDGAME;
                }
            }
        }

        for (Bitboard candidates = state->candidatePawns[color]; candidates != 0;) {
            const int square = getNextSquare(&candidates);
            const int supporters = popCount(own & candidateSupporters[color][square]);
            const int defenders = popCount(enemy & candidateDefenders[color][square]);
            // Own pawns that protect the square capture onto it like enemy pawns.
            const int protectors = popCount(own & generalMoves[PAWN | other][square]);
            const int attackers = popCount(enemy & generalMoves[PAWN | color][square]);
            // The bonus needs majority on both counts: at least as many helpers beside or behind
            // as enemy pawns ahead on the neighbouring files, and at least as many guards of its
            // present square as pawns attacking it.
            if (supporters >= defenders && protectors >= attackers) {
                const int r = relativeRank(square, color);
                opening += byRank(PAWN_CANDIDATE_OPENING_MIN, PAWN_CANDIDATE_OPENING_MAX, r);
                endgame += byRank(PAWN_CANDIDATE_ENDGAME_MIN, PAWN_CANDIDATE_ENDGAME_MAX, r);
            }
        }

        state->openingPoints[color] = opening;
        state->endgamePoints[color] = endgame;
    }
}

// The fast layer over White-minus-Black points, from the side to move's view.
int balance(const Position* position, int opening, int endgame) {
    if (hasBishopPair(position, WHITE)) {
        opening += VALUE_BISHOP_PAIR_OPENING;
        endgame += VALUE_BISHOP_PAIR_ENDGAME;
    }
    if (hasBishopPair(position, BLACK)) {
        opening -= VALUE_BISHOP_PAIR_OPENING;
        endgame -= VALUE_BISHOP_PAIR_ENDGAME;
    }
    if (position->activeColor == WHITE) {
        opening += TEMPO_OPENING;
        endgame += TEMPO_ENDGAME;
    } else {
        opening -= TEMPO_OPENING;
        endgame -= TEMPO_ENDGAME;
    }
    // The sum is built from White's view and negated at the end for Black. In the starting
    // position the material cancels and only the tempo of 20 is left, the value the self-test
    // expects.
    const int value = blend(opening, endgame, position->phaseIndex);
    return position->activeColor == WHITE ? value : -value;
}

int materialOpening(const Position* position) {
    return position->openingValue[WHITE] - position->openingValue[BLACK];
}
int materialEndgame(const Position* position) {
    return position->endgameValue[WHITE] - position->endgameValue[BLACK];
}

}  // namespace

bool pawnIsPassed(const Position* position, int square, int color) {
    // Checks enemy pawns only, so it also works for an empty square or a rear doubled pawn, which
    // getPawnInfo would not call passed.
    const Bitboard stoppers = candidateDefenders[color][square] | passedPawnCorridor[color][square];
    return (pawnsOf(position, opponent(color)) & stoppers) == 0;
}

int basicPositionalBalance(const Position* position) {
    // Leaves out pawn structure, so it needs no EvaluationState and no earlier call to
    // getPawnInfo.
    return balance(position, materialOpening(position), materialEndgame(position));
}

// Takes whatever points the state holds. To get pawn structure alone it has to be called after
// evaluatePawnStructure and before getPositionalValue replaces those points.
int positionalBalance(const Position* position, const EvaluationState* state) {
    return balance(
        position,
        materialOpening(position) + state->openingPoints[WHITE] - state->openingPoints[BLACK],
        materialEndgame(position) + state->endgamePoints[WHITE] - state->endgamePoints[BLACK]);
}

// ---------------------------------------------------------------- material

int getMaterialValue(const Position* position, int color) {
    // Every man starts at 300 and is then corrected: rooks become 500, queens 950, pawns 100, and
    // the last 300 removes the king. A full set gives 4800 + 400 + 650 - 1600 - 300 = 3950.
    return 200 * getPieceCount(position, ROOK | color) +
           650 * getPieceCount(position, QUEEN | color) + 300 * position->numberOfPieces[color] -
           200 * position->numberOfPawns[color] - 300;
}

int getPieceValue(const Position* position, int color) {
    // The same scale without pawns and king: a full set gives 400 + 650 + 300 * 7 = 3150.
    return 200 * getPieceCount(position, ROOK | color) +
           650 * getPieceCount(position, QUEEN | color) +
           300 * (position->numberOfPieces[color] - position->numberOfPawns[color] - 1);
}

int getOpeningPieceWeight(const Position* position, int color) {
    // Subtracts the basic pawn value only, so the opening square bonuses of the pawns stay in the
    // result.
    return position->openingValue[color] - PAWN_VALUE_OPENING * position->numberOfPawns[color];
}

bool hasBishopPair(const Position* position, int color) {
    // Looks at square colours and not at the number of bishops, so two bishops on the same colour,
    // possible after a promotion, are no pair.
    const Bitboard bishops = position->piecesOfType[BISHOP | color];
    return (bishops & lightSquares) != 0 && (bishops & darkSquares) != 0;
}

bool hasWinningPotential(const Position* position, int color) {
    // numberOfPieces includes the king, so more than 1 means that any other man is left.
    return position->numberOfPieces[color] > 1;
}

bool piecesAreBalanced(const Position* position) {
    // Compares counts type by type; a rook against two minor pieces is unbalanced. Pawns are
    // ignored.
    for (int type : {QUEEN, ROOK, BISHOP, KNIGHT}) {
        if (getPieceCount(position, type | WHITE) != getPieceCount(position, type | BLACK))
            return false;
    }
    return true;
}

int getPawnWidth(const Position* position, int color) {
    // The enemy king's square joins the set before it is measured, so the set is not empty even
    // without pawns.
    return getWidth(pawnsOf(position, color) | minValue[position->king[opponent(color)]]);
}

int getPassedPawnWidth(const Position* position, const EvaluationState* state, int color) {
    return getWidth(state->passedPawns[color] | minValue[position->king[opponent(color)]]);
}

Bitboard getFixedPawns(const Position* position, const EvaluationState* state, int color) {
    const int other = opponent(color);
    const Bitboard own = pawnsOf(position, color);
    // A pawn is stopped when the next square holds an enemy man or an own pawn, or is attacked by
    // an enemy pawn. Shifting these squares back by one rank finds the pawns in front of them;
    // pawns guarded by an own pawn are then excluded.
    const Bitboard stoppers = position->piecesOfColor[other] | own | state->pawnAttacks[other];
    const Bitboard ahead = color == WHITE ? south(stoppers) : north(stoppers);
    return own & ~state->pawnAttacks[color] & ahead;
}

bool isBlockingSquare(const Position* position, const EvaluationState* state, int square,
                      int color) {
    const int other = opponent(color);
    // The square straight ahead from the blocker's view. An enemy pawn there moves towards the
    // blocker and is held up by it.
    const int pawnSquare = color == WHITE ? square + 8 : square - 8;
    // On the last rank the computed square is off the board, so this must come before the piece
    // lookup.
    if (pawnSquare < 0 || pawnSquare > 63) return false;
    return position->piece[pawnSquare] == (PAWN | other) &&
           (state->pawnAttackableSquares[other] & minValue[square]) == 0;
}

void dumpEvalStats() {
    logReport("numEvals: %" PRIu64 " sumDiff: %" PRIu64 " sumDiffSquare: %" PRIu64, numEvals,
              sumDiff, sumDiffSquare);
}

// ---------------------------------------------------------------- pieces

int pawnDefenderDistance(int a, int color, int b) {
    // From the view of the king on a, a pawn that has already gone past must be chased, so the
    // whole distance counts. While the pawn is still ahead, the king only has to reach its file.
    if (color == WHITE ? rank(b) < rank(a) : rank(b) > rank(a)) return distance(a, b);
    return _horizontalDistance[a][b];
}

namespace {

// Index growth for an attacked weak square or a piece standing on one.
inline int weakSquareIndex(const EvaluationState* state, Bitboard attacks, int square, int other) {
    // The two reasons do not add up: attacking two weak squares gives 4, attacking none but
    // standing on one gives 2.
    const int attacked = popCount(attacks & state->weakSquares[other]);
    if (attacked > 0) return 2 * attacked;
    return (state->weakSquares[other] & minValue[square]) != 0 ? 2 : 0;
}

inline int mobilityCount(const EvaluationState* state, Bitboard attacks, int color) {
    // Attacked men without pawn protection lie in both sets and count twice. A pawn-protected
    // piece counts once and a pawn-protected pawn not at all.
    return popCount(attacks & state->mobilityArea[color]) +
           popCount(attacks & state->unprotectedMen[opponent(color)]);
}

inline void countKingAttack(EvaluationState* state, Bitboard attacks, int color, int bonus) {
    const int other = opponent(color);
    // A piece counts as one attacker however many squares of the zone it reaches.
    // evaluateKingSafety and kingZone must therefore be set before the pieces are visited.
    if (state->evaluateKingSafety[other] && (attacks & state->kingZone[other]) != 0) {
        state->kingAttackers[color]++;
        state->kingAttackPoints[color] += bonus;
    }
}

inline bool onSeventhRank(const Position* position, int square, int color) {
    if (relativeRank(square, color) != RANK_7) return false;
    const int other = opponent(color);
    // The seventh rank pays only if there is something to attack: enemy pawns on it, or the enemy
    // king held on the rank behind.
    return (pawnsOf(position, other) & squaresOfRank[seventhRankByColor[color]]) != 0 ||
           rank(position->king[other]) == rank(square) + colorSign[color];
}

void evaluateQueen(const Position* position, EvaluationState* state, int square) {
    const int color = pieceColor(position->piece[square]), other = opponent(color);
    const Bitboard attacks = getMagicQueenMoves(square, position->allPieces);
    const int n = mobilityCount(state, attacks, color);
    // Two index steps for each weak square attacked. The queen gets this part in the opening score
    // only.
    const int outpost = clampOutpostIndex(2 * popCount(attacks & state->weakSquares[other]));
    // 14 is the longest taxi distance on the board, so this never goes below 0; a queen next to
    // the king on its file gets 13.
    const int closeness = 14 - _taxiDistance[square][position->king[other]];

    state->openingPoints[color] += closeness + QUEEN_MOBILITY[n] + expoValue[outpost];
    state->endgamePoints[color] += closeness + QUEEN_MOBILITY[n];
    if (onSeventhRank(position, square, color)) {
        state->openingPoints[color] += QUEEN_BONUS_ON_SEVENTH_RANK_OPENING;
        state->endgamePoints[color] += QUEEN_BONUS_ON_SEVENTH_RANK_ENDGAME;
    }
    countKingAttack(state, attacks, color, QUEEN_BONUS_ATTACK);
    // spacePoints are collected here and in evaluateRook, 3 for a queen and 1 for a rook, and
    // turned into a bonus at the end of getPositionalValue.
    if ((attackingRealm[color] & minValue[square]) != 0) state->spacePoints[color] += 3;
}

void evaluateBishop(const Position* position, EvaluationState* state, int square) {
    const int color = pieceColor(position->piece[square]), other = opponent(color);
    const Bitboard bit = minValue[square];
    // Own queens do not stop the bishop's line: a battery counts as one.
    const Bitboard attacks =
        getMagicBishopMoves(square, position->allPieces & ~position->piecesOfType[QUEEN | color]);
    const int n = mobilityCount(state, attacks, color);

    // Not being exposed to an enemy pawn soon and being guarded by an own pawn give 2 each.
    // Together with one weak square attacked the index is 6, worth 12 points.
    int index = ((state->pawnAttackableSquares[other] & bit) == 0 ? 2 : 0) +
                ((state->pawnAttacks[color] & bit) != 0 ? 2 : 0) +
                weakSquareIndex(state, attacks, square, other);
    int indexOpening = index, indexEndgame = index;

    // Knights pinned against a heavy piece or the king.
    const Bitboard heavy = position->piecesOfType[QUEEN | other] |
                           position->piecesOfType[ROOK | other] |
                           position->piecesOfType[KING | other];
    // Knights that their own pawns guard or can soon guard are left out, since the pin does not
    // hurt them much.
    for (Bitboard pinned = attacks & position->piecesOfType[KNIGHT | other] &
                           ~state->pawnAttackableSquares[other];
         pinned != 0;) {
        const int target = getNextSquare(&pinned);
        // The knight's own bishop rays stop at the first man they meet. Intersected with the
        // squares behind the knight as seen from the bishop, this leaves the single man the knight
        // shields, if there is one.
        const Bitboard behind = squaresBehind[target][square] &
                                getMagicBishopMoves(target, position->allPieces) &
                                position->allPieces;
        if ((behind & heavy) != 0) {
            indexOpening += 4;
            indexEndgame += 2;
        }
    }
    // Limits the index only after the pins have been added, because each pin raises it.
    indexOpening = clampOutpostIndex(indexOpening);
    indexEndgame = clampOutpostIndex(indexEndgame);

    state->openingPoints[color] += BISHOP_MOBILITY_OPENING[n] + expoValue[indexOpening];
    state->endgamePoints[color] += BISHOP_MOBILITY_ENDGAME[n] + expoValue[indexEndgame];
    countKingAttack(state, attacks, color, BISHOP_BONUS_ATTACK);

    // An own pawn blocks the bishop in any case, an enemy pawn only when another pawn guards it
    // and the bishop cannot simply take it.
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
    // Holds when the opponent has no knights and its bishops all run on the other square colour.
    if (position->piecesOfType[KNIGHT | other] == 0 && enemyBishops != 0 &&
        (enemyBishops & squareColorOf(square)) == 0) {
        index += 2;  // nothing of the opponent can ever chase it away
    }
    if ((state->pawnAttackableSquares[other] & bit) == 0) index += 2;
    if ((state->pawnAttacks[color] & bit) != 0) {
        // Looking from the square along an enemy pawn's captures finds the own pawns that guard
        // it. There can be two of them, so this adds 4 or 8.
        index += 4 * popCount(pawnsOf(position, color) & generalMoves[PAWN | other][square]);
    }
    index = clampOutpostIndex(index + weakSquareIndex(state, attacks, square, other));

    state->openingPoints[color] += KNIGHT_MOBILITY_OPENING[n] + expoValue[index];
    state->endgamePoints[color] += KNIGHT_MOBILITY_ENDGAME[n] + expoValue[index];
    countKingAttack(state, attacks, color, KNIGHT_BONUS_ATTACK);

    // Each knight is charged for each enemy passer, so two knights pay twice. A rook pawn whose
    // file the own king already occupies, with the pawn still ahead, costs 12 + 0.
    for (Bitboard passers = state->passedPawns[other]; passers != 0;) {
        const int pawn = getNextSquare(&passers);
        state->endgamePoints[color] -= KNIGHT_MALUS_AGAINST_PASSER[file(pawn)] +
                                       pawnDefenderDistance(position->king[color], color, pawn);
    }
}

void evaluateBishopPatterns(const Position* position, EvaluationState* state) {
    const Bitboard* type = position->piecesOfType;
    auto on = [](Bitboard set, int square) { return (set & minValue[square]) != 0; };
    auto penalize = [state](int color, int malus) {
        state->openingPoints[color] -= malus;
        state->endgamePoints[color] -= malus;
    };

    const Bitboard whiteBishops = type[WHITE_BISHOP], blackBishops = type[BLACK_BISHOP];
    const Bitboard whitePawns = type[WHITE_PAWN], blackPawns = type[BLACK_PAWN];
    if (whiteBishops != 0) {
        // The corner traps: after Bxa7 b6 the bishop is cut off. The patterns of a group are
        // joined by or, so two of them at once still cost a single malus.
        if ((on(whiteBishops, A7) && on(blackPawns, B6)) ||
            (on(whiteBishops, B8) && on(blackPawns, C7)) ||
            (on(whiteBishops, H7) && on(blackPawns, G6)) ||
            (on(whiteBishops, G8) && on(blackPawns, F7))) {
            penalize(WHITE, BISHOP_MALUS_TRAPPED);
        }
        if ((on(whiteBishops, A6) && on(blackPawns, B5)) ||
            (on(whiteBishops, H6) && on(blackPawns, G5))) {
            penalize(WHITE, BISHOP_MALUS_BLOCKED);
        }
        // An unmoved centre pawn held up by any man in front of it shuts in the bishop on its
        // starting square.
        if ((on(whiteBishops, C1) && on(whitePawns, D2) && on(position->allPieces, D3)) ||
            (on(whiteBishops, F1) && on(whitePawns, E2) && on(position->allPieces, E3))) {
            penalize(WHITE, BISHOP_MALUS_BLOCKED);
        }
    }
    if (blackBishops != 0) {
        if ((on(blackBishops, A2) && on(whitePawns, B3)) ||
            (on(blackBishops, B1) && on(whitePawns, C2)) ||
            (on(blackBishops, H2) && on(whitePawns, G3)) ||
            (on(blackBishops, G1) && on(whitePawns, F2))) {
            penalize(BLACK, BISHOP_MALUS_TRAPPED);
        }
        if ((on(blackBishops, A3) && on(whitePawns, B4)) ||
            (on(blackBishops, H3) && on(whitePawns, G4))) {
            penalize(BLACK, BISHOP_MALUS_BLOCKED);
        }
        if ((on(blackBishops, C8) && on(blackPawns, D7) && on(position->allPieces, D6)) ||
            (on(blackBishops, F8) && on(blackPawns, E7) && on(position->allPieces, E6))) {
            penalize(BLACK, BISHOP_MALUS_BLOCKED);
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

    // A file without own pawns is the condition for all bonuses in this block. On a fully open
    // file that is also the king's file the rook gets 20 + 20 = 40 in the opening and 20 in the
    // endgame.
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

    // Shut in means: in a corner region, attacking no square of the d and e files, and with fewer
    // than two squares to go to along its rank.
    if ((rookTraps[color] & bit) != 0 && (attacks & centralFiles) == 0 &&
        popCount(attacks & squaresOfRank[rank(square)] & ~position->piecesOfColor[color]) < 2) {
        const Bitboard walls = position->piecesOfType[KING | color] | ownPawns;
        // With the king on g1 and the rook on h1, the king is on a rookBlockers square and the
        // malus is 48. Without king or own pawn in the way the rook is only squeezed and pays 12.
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
        // The count of 2 includes the king, so this rook is the side's last piece. It stands on
        // the promotion square of its own pawn and cannot leave without giving the pawn to the
        // rook behind it.
        const int pawnSquare = square - 8 * colorSign[color];
        if ((state->passedPawns[color] & minValue[pawnSquare]) != 0 &&
            (position->piecesOfType[ROOK | other] & squaresOfFile[f] &
             squaresBelow[color][square]) != 0 &&
            ((ownPawns | enemyPawns) & companionFiles[square]) == 0) {
            state->endgamePoints[color] -= ROOK_MALUS_BLOCKING_PASSER;
        }
    }

    if ((attackingRealm[color] & bit) != 0) state->spacePoints[color] += 1;

    // With no enemy rook on the board the rook has more to say, above all when it can support a
    // passed pawn. The bonus is given for each own rook.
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
    // Kings and pawns are handled elsewhere, so they are removed before the loop and the default
    // case below stays idle.
    Bitboard pieces = position->allPieces &
                      ~(position->piecesOfType[WHITE_KING] | position->piecesOfType[BLACK_KING] |
                        position->piecesOfType[WHITE_PAWN] | position->piecesOfType[BLACK_PAWN]);
    while (pieces != 0) {
        const int square = getNextSquare(&pieces);
        switch (pieceType(position->piece[square])) {
            case QUEEN:
                evaluateQueen(position, state, square);
                break;
            case ROOK:
                evaluateRook(position, state, square);
                break;
            case BISHOP:
                evaluateBishop(position, state, square);
                break;
            case KNIGHT:
                evaluateKnight(position, state, square);
                break;
            default:
                break;
        }
    }
    // Called once after the loop, because it tests all bishops of both colours by itself.
    evaluateBishopPatterns(position, state);
}

// ---------------------------------------------------------------- passed pawns

bool passerWalks(const Position* position, int square, int color) {
    // Judges by the two kings and the side to move whether the own king can escort the pawn home.
    // It does not look at other men, so the caller first makes sure that the opponent has a bare
    // king and no passer potential of its own.
    const int king = position->king[color];
    const int kingRank = relativeRank(king, color);
    const int fileDistance = _horizontalDistance[king][square];
    const int f = file(square);
    // A rook pawn gives the king just one side to step out to, so the king must already stand on
    // the neighbouring file on the seventh or eighth rank.
    if (f == FILE_A || f == FILE_H) {
        if (!(kingRank == RANK_7 || kingRank == RANK_8) || fileDistance != 1) return false;
    } else {
        // For other pawns the king has to be ahead of the pawn on the sixth or seventh rank, at
        // most one file away. A pawn on e5 with its king on d6 meets this.
        if (!(kingRank == RANK_6 || kingRank == RANK_7) ||
            relativeRank(square, color) >= kingRank || fileDistance > 1) {
            return false;
        }
    }
    const int d = distance(king, square);
    if (d > 2) return false;
    // Fails when the opponent is to move, its king touches the pawn and the own king does not,
    // because the pawn can then be taken.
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

    // From here on the endgame share is built up in x and scaled by rank at the end. A blocked
    // pawn on e6 with its king 2 from the stop square and the enemy king inside the rectangle at
    // distance 3 has x = 140 - 20 + 39 = 159, and gets 20 + (159 * 154 + 128) / 256 = 116.
    const int ownKing = position->king[color], enemyKing = position->king[other];
    const int stop = square + 8 * colorSign[color];
    int base = PASSED_PAWN_BONUS_ENDGAME_MAX - PASSED_PAWN_BONUS_ENDGAME_MIN;

    // A count of 1 is the bare king. Only then can a race be decided by counting king moves; the
    // three tests exclude each other, so the bonus is added at most once.
    if (numberOfNonPawnPieces(position, other) == 1) {
        // If the opponent moves first, the pawn is treated as one rank further back. The scaled
        // ranks start at the fourth, so that square is on the board.
        const int rectangleSquare =
            position->activeColor == color ? square : square - 8 * colorSign[color];
        const int promotion = promotionSquare(square, color);
        // The enemy king is outside the rectangle and no own man stands in the way, which would
        // cost the tempo the rule counts on.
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
    // Unstoppable pawns are skipped here, so they get no bonus for a free stop square and unsafe
    // stays true for them.
    if (position->piece[stop] == NO_PIECE && base < PASSED_PAWN_BONUS_UNSTOPPABLE) {
        // A pawn on its seventh rank reaches the last rank with this step, so the move needs a
        // promotion piece for the exchange count to be right.
        const Move advance = getPackedMove(square, stop, r == RANK_7 ? QUEEN : 0);
        // The advance counts only when the exchange on the stop square loses no material.
        if (seeMove(position, advance) >= 0) {
            base += PASSED_PAWN_BONUS_NOT_BLOCKED;
            unsafe = false;
        }
    }

    // The stop square is what the kings fight for: each step of the own king away from it costs
    // 10, while the table adds more the further the enemy king is.
    int x = base - PASSED_PAWN_ATTACKERDIST_WEIGHT * distance(ownKing, stop) +
            passedPawnDefenderMalus[color][position->activeColor][square][enemyKing];

    const Bitboard stopColor = squareColorOf(stop);
    const Bitboard ownBishops = position->piecesOfType[BISHOP | color];
    const Bitboard enemyBishops = position->piecesOfType[BISHOP | other];
    // These deductions apply when the pawn's side does not have more pieces than the opponent;
    // with a piece majority it is assumed to win the fight for the stop square.
    if (numberOfNonPawnPieces(position, color) <= numberOfNonPawnPieces(position, other)) {
        if (numberOfNonPawnPieces(position, color) < numberOfNonPawnPieces(position, other) ||
            (hasOrthoPieces(position, other) && !hasOrthoPieces(position, color))) {
            x -= 10;
        }
        // An enemy bishop on the colour of the stop square holds the pawn well. The deduction is
        // 20, or 5 if an own bishop can contest that square.
        if ((enemyBishops & stopColor) != 0) x -= (ownBishops & stopColor) != 0 ? 5 : 20;
        if (unsafe && ownBishops != 0 && (ownBishops & stopColor) == 0) x -= 10;
    }

    if ((state->passedPawns[color] & butterflySquares[square]) != 0) {
        // Grows with the lead of the own king over the enemy king and stops at 0. With the enemy
        // king 4 away and the own king 2 away, k is 10, and a duo without an opposing bishop earns
        // 30.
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

    // A negative sum is dropped, so a passer keeps at least its basic 20 points. The 128 rounds to
    // nearest.
    if (x > 0) state->endgamePoints[color] += (x * rankFactor[r] + 128) / 256;
}

void evaluatePassedPawns(Position* position, EvaluationState* state) {
    for (Bitboard passers = state->passedPawns[WHITE] | state->passedPawns[BLACK]; passers != 0;) {
        evaluatePassedPawn(position, state, getNextSquare(&passers));
    }
}

// ---------------------------------------------------------------- king safety

// The largest distance to the far-rank square of the file among the own
// pawns on the file from the given rank forward; 0 when there is none.
int shelterDistance(Bitboard ownPawns, int fileIndex, int kingRank, int color) {
    const int farSquare = getSquare(fileIndex, color == WHITE ? RANK_8 : RANK_1);
    // Pawns behind the king do not shelter it, so the ranks below the king's are cut off.
    const Bitboard reach =
        squaresOfFile[fileIndex] & ~squaresBelow[color][getSquare(fileIndex, kingRank)];
    int h = 0;
    for (Bitboard shelter = ownPawns & reach; shelter != 0;) {
        // An unmoved pawn is 6 from the far rank, after one step 5, so a higher result means a
        // better shelter.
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
        // With White's king side in view, a black pawn on g4 is 3 from g1, which costs 20 in
        // KING_MALUS_PAWN_ATTACK.
        s = std::min(s, distance(getNextSquare(&storm), backSquare));
    }
    return s;
}

}  // namespace

int getSafetyMalusOfKingSquare(const Position* position, int square, int color) {
    const Bitboard own = pawnsOf(position, color);
    const Bitboard enemy = pawnsOf(position, opponent(color));
    const int f = file(square), r = rank(square);

    // Counts the diagonal squares open to a bishop on the king's square with own pawns as the only
    // obstacles. More open diagonal squares raise the malus, up to a limit of 6.
    const int diagonals = std::min(6, popCount(getMagicBishopMoves(square, own) & ~own));
    const int h = shelterDistance(own, f, r, color);
    // With the king on g1 and pawns on f2, g2 and h2, no diagonal square is open and h is 6: 72 -
    // 36 - 36 = 0. If the h pawn stands on h3, h2 is open and the sum is 72 - 36 - 25 = 11, plus
    // 36 - 25 = 11 for the h file.
    int malus = 72 - h * h - (6 - diagonals) * (6 - diagonals);
    for (int side : {f - 1, f + 1}) {
        // On a rook file one neighbour is missing. It is skipped and adds no malus, so the edge
        // does not count as an open file.
        if (side < FILE_A || side > FILE_H) continue;
        const int sideH = shelterDistance(own, side, r, color);
        malus += 36 - sideH * sideH;
    }
    // Even the perfect shelter costs 11. The floor is applied before the pawn storm, so storm
    // points are added on top.
    if (malus == 0) malus = 11;
    for (int stormFile : {f - 1, f, f + 1}) {
        if (stormFile < FILE_A || stormFile > FILE_H) continue;
        malus += KING_MALUS_PAWN_ATTACK[stormDistance(enemy, stormFile, color)];
    }
    return malus;
}

std::uint64_t getKingPawnSafetyHashValue(const Position* position, int color) {
    // Keeps this colour's castling bits. Or-ing in 0x30 and masking leaves 0x10 for White and 0x20
    // for Black set, so the index lies between 144 and 147 or between 160 and 172, beyond the 128
    // king-square keys, and the colours do not share one.
    const int castlingMask = color == WHITE ? 0x13 : 0x2c;
    return position->pawnHashValue ^ GENERATED_KEYTABLE[64 * color + position->king[color]] ^
           GENERATED_KEYTABLE[128 + ((position->castlingRights | 0x30) & castlingMask)];
}

namespace {

int shelterMalus(const Position* position, EvaluationState* state, int color) {
    const std::uint64_t key = getKingPawnSafetyHashValue(position, color);
    KingSafetyHashEntry* entry = &state->kingSafetyTable[key & (KINGSAFETY_HASHTABLE_SIZE - 1)];
    // A key of 0 would match an unused slot of a zero-filled table, so it is recomputed each time.
    if (entry->key == key && key != 0) return entry->safetyMalus;

    const int here = getSafetyMalusOfKingSquare(position, position->king[color], color);
    // A king that may still castle is judged by the mean of its present square and the best square
    // it can reach. With 83 here and 11 on g1 the result is (83 + 11) / 2 = 47.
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
    // The stored malus may depend only on what enters the key: pawns, king square and this
    // colour's castling rights. Another input would make old entries wrong.
    entry->key = key;
    entry->safetyMalus = shelter;
    return shelter;
}

void evaluateKingDanger(const Position* position, EvaluationState* state, int color) {
    const int attacker = opponent(color);
    const int king = position->king[color];
    // Enemy pawns that attack the ring around the king. The one right in front of the king is
    // taken out, since it is blocked by the king itself.
    Bitboard pawnsIn = pawnsOf(position, attacker) & kingAttacks[king].pawnAttackers[attacker];
    const int front = king + 8 * colorSign[color];
    if (front >= 0 && front < 64) pawnsIn &= ~minValue[front];

    // Pawns and pieces together stay below 16: the king is never counted.
    const int n = popCount(pawnsIn) + state->kingAttackers[attacker];

    // 15 stands for no own queen and is one more than any real taxi distance, so a side without a
    // queen gets the largest value.
    int queenDistance = 15;
    for (Bitboard queens = position->piecesOfType[QUEEN | color]; queens != 0;) {
        queenDistance = std::min(queenDistance, _taxiDistance[king][getNextSquare(&queens)]);
    }

    // Pawns raise the number of attackers but bring no points. A queen and a knight give n = 2 and
    // 80 + 20 points, so the attack is 128 * 100 / 256 = 50.
    const int attack = KING_ATTACK_WEIGHT[n] * state->kingAttackPoints[attacker] / 256;
    // Charges a defending queen that is far from its king. At distance 4 with n = 2 this is 4 *
    // 192 * 8 / 256 = 24; with no attacker the weight is 0. The index is limited because n + 1 can
    // reach the end of the table.
    const int distant = queenDistance * KING_ATTACK_WEIGHT[std::min(n + 1, 16)] * 8 / 256;
    // Only the opening score is touched, so king danger fades as the phase moves towards the
    // endgame.
    state->openingPoints[color] -= attack + distant + shelterMalus(position, state, color);
}

}  // namespace

// ---------------------------------------------------------------- king chase

bool evaluateKingChase(const Position* position, int color) {
    // The chase is for pawnless endings in which this side has at most one piece besides its king
    // and less strength than the opponent.
    if ((position->piecesOfType[WHITE_PAWN] | position->piecesOfType[BLACK_PAWN]) != 0) {
        return false;
    }
    if (numberOfNonPawnPieces(position, color) > 2) return false;
    auto strength = [position](int side) {
        // Minor pieces count 1, rooks 2 and queens 4; the final 1 removes the king.
        return numberOfNonPawnPieces(position, side) + getPieceCount(position, ROOK | side) +
               3 * getPieceCount(position, QUEEN | side) - 1;
    };
    return strength(color) < strength(opponent(color));
}

int getKingChaseMalus(const Position* position, int color) {
    const int other = opponent(color);
    const int king = position->king[color];
    int t = kingChaseMalus[2][king];
    // Without a rook or queen the attacker mates only in a corner its bishop controls. A
    // dark-squared bishop selects the dark corners, a light-squared one the light corners, and
    // with both colours the nearest corner stays in force.
    if (!hasOrthoPieces(position, other)) {
        const Bitboard bishops = position->piecesOfType[BISHOP | other];
        if ((bishops & lightSquares) == 0) t = kingChaseMalus[0][king];
        if ((bishops & darkSquares) == 0) t = kingChaseMalus[1][king];
    }
    // The king in a1 against a dark-squared bishop with the enemy king on c1 costs 15 * 24 - 5 * 2
    // + 35 = 385. In the wrong corner a8 with the kings as far apart it costs 15 * 3 - 10 + 35 =
    // 70, so the search steers to the right corner.
    return 15 * t - 5 * distance(king, position->king[other]) + 35;
}

// ---------------------------------------------------------------- positional layer

int getPositionalValue(Position* position, EvaluationState* state) {
    // The state may still hold the pawn-structure points. getValue has already added those to its
    // own sum, so without this reset they would count twice.
    for (int color = 0; color < 2; color++) {
        state->openingPoints[color] = state->endgamePoints[color] = 0;
        state->kingAttackers[color] = state->kingAttackPoints[color] = 0;
        state->spacePoints[color] = 0;
    }
    for (int color = 0; color < 2; color++) {
        const int other = opponent(color);
        // Squares not occupied by an own man and not covered by enemy pawns, plus enemy pieces
        // even when a pawn guards them, since taking those can still pay.
        state->mobilityArea[color] =
            (~position->piecesOfColor[color] & ~state->pawnAttacks[other]) |
            (position->piecesOfColor[other] & ~position->piecesOfType[PAWN | other] &
             ~position->piecesOfType[KING | other]);
        // Protection by pawns alone is meant; a man guarded by a piece is in this set too.
        state->unprotectedMen[color] = position->piecesOfColor[color] & ~state->pawnAttacks[color];
        // A king is worth attacking only if the opponent has its queen and at least one more
        // piece; the count of 3 includes the king.
        state->evaluateKingSafety[color] = numberOfNonPawnPieces(position, other) >= 3 &&
                                           position->piecesOfType[QUEEN | other] != 0;
        state->kingZone[color] = getKingMoves(position->king[color]);
    }

    // The piece pass fills kingAttackers, kingAttackPoints and spacePoints, so it has to come
    // before king danger and space are evaluated.
    evaluatePieces(position, state);
    evaluatePassedPawns(position, state);
    for (int color = 0; color < 2; color++) {
        if (state->evaluateKingSafety[color]) evaluateKingDanger(position, state, color);
    }
    for (int color = 0; color < 2; color++) {
        if (evaluateKingChase(position, color)) {
            const int malus = getKingChaseMalus(position, color);
            state->openingPoints[color] -= malus;
            state->endgamePoints[color] -= malus;
            // At most one side can be the weaker one, so the loop can stop at the first hit.
            break;
        }
    }

    for (int color = 0; color < 2; color++) {
        const int inRealm = popCount(position->piecesOfColor[color] & attackingRealm[color]);
        // All sixteen men in the realm weigh like fifteen.
        const int weight = SPACE_BONUS_WEIGHT[std::min(inRealm, 15)];
        // Opening score only. Four men in the realm, a queen and a rook among them, give (3 + 1 +
        // 4) * 11 = 88.
        state->openingPoints[color] += (state->spacePoints[color] + inRealm) * weight;
    }

    // The result is from White's view, unlike that of balance; getValue turns it round for Black.
    return blend(state->openingPoints[WHITE] - state->openingPoints[BLACK],
                 state->endgamePoints[WHITE] - state->endgamePoints[BLACK], position->phaseIndex);
}

// ---------------------------------------------------------------- winning chances

Bitboard getPromotablePawns(const Position* position, int color) {
    const int other = opponent(color);
    const Bitboard pawns = pawnsOf(position, color);
    // Only meaningful for a side whose bishops run on one colour: no light-squared bishop is read
    // as having a dark-squared one. The caller in minorChances has a bishop and neither knights
    // nor heavier pieces.
    const bool lightBishop = (position->piecesOfType[BISHOP | color] & lightSquares) != 0;
    // The rook file whose promotion square the bishop does not cover.
    const int wrongFile = (lightBishop == (color == WHITE)) ? FILE_H : FILE_A;
    const int neighbourFile = wrongFile == FILE_A ? FILE_B : FILE_G;
    const int corner = getSquare(wrongFile, color == WHITE ? RANK_8 : RANK_1);
    // With the enemy king in or next to a corner the bishop cannot cover, pawns on that file do
    // not win. A pawn on the neighbouring file could still change files or promote itself, so the
    // exclusion needs that file to be empty.
    if (distance(position->king[other], corner) <= 1 &&
        (pawns & squaresOfFile[neighbourFile]) == 0) {
        return pawns & ~squaresOfFile[wrongFile];
    }
    return pawns;
}

namespace {

constexpr Bitboard rookFiles() { return 0x8181818181818181ULL; }

bool pawnsOnFiles(Bitboard pawns, int fileA, int fileB) {
    return (pawns & squaresOfFile[fileA]) != 0 && (pawns & squaresOfFile[fileB]) != 0;
}

// A rook pawn's race: the pawn or its king reaches the corner first.
int rookPawnChances(const Position* position, int color) {
    const int enemyKing = position->king[opponent(color)];
    // One pawn that wins its race is enough for the full 16. On equal distance the defender counts
    // as in time, and the side to move is not considered.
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

// In all these functions the result is a share in sixteenths, 16 for full chances. pS and pO count
// the pawns of the judged side and its opponent, mS and mO their pieces without king and pawns.
int queenChances(const Position* position, int color, int pS, int mS, int mO) {
    const int other = opponent(color);
    const Bitboard pawns = pawnsOf(position, color);
    const int enemyQueens = getPieceCount(position, QUEEN | other);
    const int enemyRooks = getPieceCount(position, ROOK | other);

    // Queen and two connected pawns at the edge against a side with a queen: the stronger king
    // finds little cover from checks there.
    if (mS == 1 && pS == 2 && enemyQueens > 0 &&
        (pawnsOnFiles(pawns, FILE_A, FILE_B) || pawnsOnFiles(pawns, FILE_G, FILE_H))) {
        return 12;
    }
    // At most one queen, perhaps a minor piece and perhaps a pawn. Material beyond this keeps full
    // chances.
    if (getPieceCount(position, ROOK | color) == 0 && pS <= 1 && mS <= 2 &&
        getPieceCount(position, QUEEN | color) <= 1) {
        if (pS == 0) {
            if (enemyQueens > 0 || enemyRooks >= 2) return 2;
            if (mS == 1 && mO >= 2) return enemyRooks > 0 ? 2 : 8;
        } else if (pS == 1 && mS == 1) {
            Bitboard scan = pawns;
            const int pawn = getNextSquare(&scan);
            // With one pawn the place of the enemy king decides: it must stand in the pawn's path,
            // with a queen or a rook and another piece to help, for the chances to drop to 4.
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

    // Two pawns that are split on a and c or on f and h are harder to win with than other pairs.
    // Other pairs pass on to the general rules below and get 16.
    if (mS == 1 && pS == 2) {
        if (pawnsOnFiles(pawns, FILE_A, FILE_C) || pawnsOnFiles(pawns, FILE_H, FILE_F)) {
            return 12;
        }
    } else if (pS <= 1 && mS <= 2) {
        if (rooks == 2) {
            if (pS >= 1) return 16;
            if (enemyQueen) return 2;
            if (enemyRooks > 0 && mO >= 2) return 2;
            return 16;
        }
        if (pS == 0) {
            // Without pawns and without opposing rooks or queens, the side needs more pieces than
            // the opponent. A rook against a knight gets 2, rook and bishop against a knight 16.
            if (!enemyQueen && enemyRooks == 0) return mO < mS ? 16 : 2;
            return 2;
        }
        if (mS == 2) {
            if (enemyRooks == 0 || mO <= 1) return 16;
            return 8;
        }
        // One rook and one pawn: 16 against at most one minor piece and one pawn, 12 against a
        // rook or a queen or more pawns.
        if (mO <= 1) return enemyRooks == 0 && pO <= 1 ? 16 : 12;
        return enemyRooks == 0 && !enemyBishop ? 16 : 2;
    }

    if (rooks == 1) {
        if (pS >= 1) return 16;
        // A single rook with other pieces but no pawn has little to hope for when the opponent
        // holds a rook and trails by one piece at most.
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

    if (mS == 0) {
        // A bare king cannot win at all, so the score becomes 0 whatever the opponent has.
        if (pS == 0) return 0;
        if ((pawns & ~rookFiles()) == 0) return rookPawnChances(position, color);
        return 16;
    }

    // Without pawns a lead of one piece is not enough to force mate, except that two bishops are
    // left for the rules below.
    if (pS == 0 && mS - mO <= 1 && bishops <= 1) {
        if (pO >= 1 && mO >= 1 && bishops == 0) return 12;
        return mS >= 2 ? 2 : 1;
    }
    // The opponent can give up a piece for the only pawn and still has enough left.
    if (pS == 1 && mS <= mO) return 2;

    if (knights == 0) {
        const Bitboard ownBishops = position->piecesOfType[BISHOP | color];
        if (mS >= 2 && (ownBishops & lightSquares) != 0 && (ownBishops & darkSquares) != 0) {
            // The bishop pair has full chances; only the bare pair without pawns is checked
            // further and drops to 1 against a rook or a bishop.
            if (!(mS == 2 && pS == 0)) return 16;
            return !enemyRook && enemyBishops == 0 ? 16 : 1;
        }
        const Bitboard whiteBishops = position->piecesOfType[WHITE_BISHOP];
        const Bitboard blackBishops = position->piecesOfType[BLACK_BISHOP];
        // Opposite-coloured bishops need exactly one bishop on each side and different square
        // colours. They halve the chances unless one of the rules below cuts them further.
        const bool opposite =
            getPieceCount(position, WHITE_BISHOP) == 1 &&
            getPieceCount(position, BLACK_BISHOP) == 1 &&
            ((whiteBishops & lightSquares) != 0) != ((blackBishops & lightSquares) != 0);
        const int base = opposite ? 8 : 16;
        if (pS == 0) return 1;
        // With no more pawns than the opponent has pieces, each pawn can be bought off with a
        // piece. Rooks and bishops do this better than knights.
        if (pS <= mO) return !enemyRook && enemyBishops == 0 ? 12 : 4;
        const int promotable = popCount(getPromotablePawns(position, color));
        // Pawns that cannot get past the wrong corner are not counted. With opposite bishops a
        // single promotable pawn is still not enough, because the enemy bishop can stop it.
        if ((opposite && promotable <= enemyBishops) || (!opposite && promotable == 0)) return 1;
        return base;
    }

    if (bishops == 0) {
        if (mS == 2) {
            // Two knights and pawns: full chances as long as there are more pawns than opposing
            // pieces to give up for them.
            if (pS >= 1) return pS <= mO ? 12 : 16;
            if (pO >= 1 && enemyRook) return 12;
            if (mO >= 1) return 1;
            // Two knights cannot force mate against a bare king.
            if (pO == 0) return 1;
            return 2;
        }
        if (mS == 1) {
            if (pS == 0) return 1;
            if (pS <= mO) return !enemyRook && enemyBishops == 0 ? 12 : 4;
            if ((pawns & ~rookFiles()) == 0) {
                Bitboard scan = pawns;
                const int pawn = getNextSquare(&scan);
                const int corner = promotionSquare(pawn, color);
                // A knight with a rook pawn one step from promotion cannot drive the enemy king
                // out of the corner.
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
    // numberOfPieces counts king and pawns, so both come off. The strongest piece type then
    // chooses the function, which lets each one assume that nothing heavier is present on this
    // side.
    const int mS = position->numberOfPieces[color] - pS - 1;
    const int mO = position->numberOfPieces[other] - pO - 1;
    if (getPieceCount(position, QUEEN | color) > 0)
        return queenChances(position, color, pS, mS, mO);
    if (getPieceCount(position, ROOK | color) > 0)
        return rookChances(position, color, pS, mS, pO, mO);
    return minorChances(position, color, pS, mS, pO, mO);
}

// ---------------------------------------------------------------- driver

namespace {

// Saves the pawn fields the positional layer reads, and the points. A further pawn field used by a
// piece term must be added here and in loadPawnEntry, or it will not be filled after a cache hit.
void storePawnEntry(PawnHashEntry* entry, std::uint64_t key, const EvaluationState* state) {
    entry->key = key;
    for (int color = 0; color < 2; color++) {
        entry->pawnAttacks[color] = state->pawnAttacks[color];
        entry->passedPawns[color] = state->passedPawns[color];
        entry->weakSquares[color] = state->weakSquares[color];
        entry->pawnAttackableSquares[color] = state->pawnAttackableSquares[color];
        entry->hasPasserPotential[color] = state->hasPasserPotential[color];
        entry->openingPoints[color] = state->openingPoints[color];
        entry->endgamePoints[color] = state->endgamePoints[color];
    }
}

void loadPawnEntry(const PawnHashEntry* entry, EvaluationState* state) {
    // The points are not copied back: getValue reads them straight from the entry and
    // getPositionalValue resets the ones in the state.
    for (int color = 0; color < 2; color++) {
        state->pawnAttacks[color] = entry->pawnAttacks[color];
        state->passedPawns[color] = entry->passedPawns[color];
        state->weakSquares[color] = entry->weakSquares[color];
        state->pawnAttackableSquares[color] = entry->pawnAttackableSquares[color];
        state->hasPasserPotential[color] = entry->hasPasserPotential[color];
    }
}

inline int strongerSide(const Position* position, int value) {
    // A value of 0 names the opponent, which does no harm because any share of 0 is 0.
    return value > 0 ? position->activeColor : opponent(position->activeColor);
}

inline int chancesOf(const Position* position, int color) {
    // Endgame knowledge applies up to king and three pieces; with more on the board the full 16 is
    // used without further tests.
    return numberOfNonPawnPieces(position, color) <= 4 ? getWinningChances(position, color) : 16;
}

}  // namespace

// Returns the score from the side to move's view. Both caches are written here without a lock, so
// each search thread needs its own pair, with PAWN_HASHTABLE_SIZE and KINGSAFETY_HASHTABLE_SIZE
// entries.
int getValue(Position* position, int alpha, int beta, PawnHashEntry* pawnHashtable,
             KingSafetyHashEntry* kingSafetyHashtable) {
    EvaluationState state;
    const std::uint64_t pawnKey = position->pawnHashValue;
    PawnHashEntry* entry = &pawnHashtable[pawnKey & (PAWN_HASHTABLE_SIZE - 1)];
    int pawnOpening, pawnEndgame;
    // The full key is compared because many positions share a slot, and a new position simply
    // replaces the old entry. Key 0 is computed afresh, as a zero-filled slot would match it.
    const bool cached = entry->key == pawnKey && pawnKey != 0;
    if (cached) {
        pawnOpening = entry->openingPoints[WHITE] - entry->openingPoints[BLACK];
        pawnEndgame = entry->endgamePoints[WHITE] - entry->endgamePoints[BLACK];
    } else {
        getPawnInfo(position, &state);
        evaluatePawnStructure(position, &state);
        // Must happen before getPositionalValue, which clears the points saved here.
        storePawnEntry(entry, pawnKey, &state);
        pawnOpening = state.openingPoints[WHITE] - state.openingPoints[BLACK];
        pawnEndgame = state.endgamePoints[WHITE] - state.endgamePoints[BLACK];
    }

    int value = balance(position, materialOpening(position) + pawnOpening,
                        materialEndgame(position) + pawnEndgame);
    const int stronger = strongerSide(position, value);
    const int chances = chancesOf(position, stronger);
    const int scaled = value * chances / 16;

    // Lazy exit: with alpha 0 and beta 50 a score below -200 or above 250 is returned without the
    // positional layer. Both sides need king and three pieces, since in thinner positions the
    // positional terms, such as an unstoppable pawn, can exceed the margin.
    if (numberOfNonPawnPieces(position, WHITE) >= 4 &&
        numberOfNonPawnPieces(position, BLACK) >= 4 &&
        (scaled < alpha - LAZY_MARGIN || scaled > beta + LAZY_MARGIN)) {
        return scaled;
    }

    // Copied only now, so that a lazy exit after a cache hit costs no copying. After a miss
    // getPawnInfo has already filled the state.
    if (cached) loadPawnEntry(entry, &state);
    // shelterMalus probes this table, so the pointer has to be set before the positional layer
    // runs.
    state.kingSafetyTable = kingSafetyHashtable;
    const int positional = getPositionalValue(position, &state);
    value += position->activeColor == WHITE ? positional : -positional;

    const int newStronger = strongerSide(position, value);
    // The earlier share can be reused as long as the same side is ahead. If the positional terms
    // have turned the score, the other side's chances apply instead.
    if (newStronger == stronger) return value * chances / 16;
    return value * chancesOf(position, newStronger) / 16;
}

// ---------------------------------------------------------------- self-test

namespace {

// Hands the condition back so that the caller can go on and collect several failures in one run.
bool selfTestCheck(bool condition, const char* what) {
    if (!condition) logDebug("Evaluation self-test failed: %s\n", what);
    return condition;
}

// Takes pairs of piece code and square. The men are written straight into the board array, so
// initializePosition must follow to build the data derived from it.
void placeMen(Position* position, std::initializer_list<std::pair<int, int>> men) {
    clearPosition(position);
    for (const auto& man : men) position->piece[man.second] = man.first;
    initializePosition(position);
}

}  // namespace

int testModuleEvaluation() {
    // The vectors start zero-filled, which the key 0 rule in getValue allows for. They are shared
    // by all evaluations of the test, so one evaluation can find entries left by another.
    std::vector<PawnHashEntry> pawnCache(PAWN_HASHTABLE_SIZE);
    std::vector<KingSafetyHashEntry> kingSafetyCache(KINGSAFETY_HASHTABLE_SIZE);
    auto evaluate = [&](Position* position) {
        // The window is so wide that the lazy exit does not trigger and the positional layer is
        // tested as well.
        return getValue(position, -30000, 30000, pawnCache.data(), kingSafetyCache.data());
    };
    bool ok = true;

    // Whole positions: a colour-mirrored copy must evaluate the same.
    static const char* const fens[] = {
        "8/7p/5k2/5p2/p1p2P2/Pr1pPK2/1P1R3P/8 b - - 0 1",
        "4k3/2p5/p2p4/P2P4/1PP3p1/7p/7P/4K3 w - - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    };
    Variation variation;
    for (const char* fen : fens) {
        initializeVariation(&variation, fen);
        Position mirrored = variation.singlePosition;
        flipPosition(&mirrored);
        initializePosition(&mirrored);
        const int value = evaluate(&variation.singlePosition);
        // Scores are relative to the side to move, so the two values are compared without changing
        // the sign.
        ok &= selfTestCheck(value == evaluate(&mirrored), fen);
    }
    // Uses the position left over from the loop, so the starting position must stay last in the
    // list. 20 is the opening tempo; everything else cancels.
    ok &= selfTestCheck(evaluate(&variation.singlePosition) == 20, "initial position");

    // Hand-placed pawns: e2 behind e3 is doubled, e3 passed, both isolated.
    Position position;
    placeMen(&position, {{WHITE_KING, E1}, {BLACK_KING, E8}, {WHITE_PAWN, E2}, {WHITE_PAWN, E3}});
    EvaluationState state;
    getPawnInfo(&position, &state);
    ok &= selfTestCheck(state.doubledPawns[WHITE] == minValue[E2], "doubled pawn");
    ok &= selfTestCheck(state.passedPawns[WHITE] == minValue[E3], "passed pawn");
    ok &= selfTestCheck(state.weakPawns[WHITE] == (minValue[E2] | minValue[E3]), "isolated pawns");

    // Bishops: a pair needs both square colours.
    placeMen(&position,
             {{WHITE_KING, E1}, {BLACK_KING, E8}, {WHITE_BISHOP, C1}, {WHITE_BISHOP, F1}});
    ok &= selfTestCheck(hasBishopPair(&position, WHITE), "bishop pair");
    // c1 and a3 are both dark squares.
    placeMen(&position,
             {{WHITE_KING, E1}, {BLACK_KING, E8}, {WHITE_BISHOP, C1}, {WHITE_BISHOP, A3}});
    ok &= selfTestCheck(!hasBishopPair(&position, WHITE), "bishops of one colour");

    // King: an intact shelter on g1 is worth the minimum 11.
    placeMen(
        &position,
        {{WHITE_KING, G1}, {BLACK_KING, G8}, {WHITE_PAWN, F2}, {WHITE_PAWN, G2}, {WHITE_PAWN, H2}});
    getPawnInfo(&position, &state);
    ok &= selfTestCheck(getSafetyMalusOfKingSquare(&position, G1, WHITE) == 11, "king shelter");

    return ok ? 0 : -1;
}
