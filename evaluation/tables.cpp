// The evaluation's start-up tables: square geometry, pawn spans, the passed
// pawn defender distances, the king-chase corners, the outpost curve and the
// king zones' pawn attackers. Built once by initializeModuleEvaluation.
#include "evaluation/evaluation_internal.h"

#include <algorithm>
#include <initializer_list>

// The tables indexed by colour and square are seen from a pawn of that colour on that square. The
// corridor is the rest of its file ahead, without the pawn's own square.
Bitboard passedPawnCorridor[2][64];
Bitboard passedPawnRectangle[2][64];
// Indexed by pawn colour, side to move, pawn square and enemy king square.
int passedPawnDefenderMalus[2][2][64][64];
Bitboard candidateDefenders[2][64];
Bitboard candidateSupporters[2][64];
Bitboard companionFiles[64];
// The neighbouring squares on the adjacent files, where a second passer forms a duo.
Bitboard butterflySquares[64];
Bitboard rookBlockers[64];
Bitboard rookTraps[2];
Bitboard centralFiles;
Bitboard attackingRealm[2];
Bitboard weakOutpostSquareCandidates[2];
int centerDistance[64];
int kingChaseMalus[3][64];
KingAttacks kingAttacks[64];
int expoFactor[128];
int expoValue[128];

// Weights in 1/256, indexed by relative rank from 0. A passer with x = 140 on its fifth rank
// (index 4) gets (140 * 77 + 128) / 256 = 42 points; on the seventh it gets all 140.
const int rankFactor[8] = {0, 0, 0, 26, 77, 154, 256, 0};

namespace {

// Points per step between the enemy king and the stop square. Four steps cost the passer 80
// outside the pawn's square, but 52 inside it, where the king can still catch the pawn.
constexpr int PASSED_PAWN_DEFENDERDIST_WEIGHT = 20;
constexpr int PASSED_PAWN_DEFENDERDIST_WEIGHT_INSIDE = 13;

void initializeFixedMasks() {
    centralFiles = squaresOfFile[FILE_D] | squaresOfFile[FILE_E];
    // Black's masks mirror White's top to bottom.
    attackingRealm[WHITE] = squaresOfRank[RANK_5] | squaresOfRank[RANK_6] | squaresOfRank[RANK_7] |
                            squaresOfRank[RANK_8];
    rookTraps[WHITE] = minValue[A1] | minValue[B1] | minValue[C1] | minValue[A2] | minValue[B2] |
                       minValue[F1] | minValue[G1] | minValue[H1] | minValue[G2] | minValue[H2];
    weakOutpostSquareCandidates[WHITE] = minValue[C3] | minValue[D3] | minValue[E3] | minValue[F3] |
                                         minValue[C4] | minValue[D4] | minValue[E4] | minValue[F4];
    // The flips read White's masks, so these must be complete first.
    attackingRealm[BLACK] = getFlippedBitboard(attackingRealm[WHITE]);
    rookTraps[BLACK] = getFlippedBitboard(rookTraps[WHITE]);
    weakOutpostSquareCandidates[BLACK] = getFlippedBitboard(weakOutpostSquareCandidates[WHITE]);
}

void initializeSquareGeometry() {
    for (int square = 0; square < 64; square++) {
        const int f = file(square), r = rank(square);
        int nearest = distance(square, D4);
        for (int centre : {E4, D5, E5}) {
            if (distance(square, centre) < nearest) nearest = distance(square, centre);
        }
        centerDistance[square] = nearest;

        companionFiles[square] =
            (f > FILE_A ? squaresOfFile[f - 1] : 0) | (f < FILE_H ? squaresOfFile[f + 1] : 0);
        butterflySquares[square] = getKingMoves(square) & ~squaresOfFile[f];

        // The squares between the rook and the central files on its own rank: b1 and c1 for a1, f1
        // and g1 for h1. From c, d, e and f the mask stays empty.
        rookBlockers[square] = 0;
        for (int other = 0; other < 8; other++) {
            const bool blocks = f <= FILE_C   ? other > f && other <= FILE_C
                                : f >= FILE_F ? other < f && other >= FILE_F
                                              : false;
            if (blocks) rookBlockers[square] |= minValue[getSquare(other, r)];
        }
    }
}

void initializePawnTables() {
    for (int square = 0; square < 64; square++) {
        for (int color = 0; color < 2; color++) {
            const int r = relativeRank(square, color);
            Bitboard corridor = 0, rectangle = 0, defenders = 0, supporters = 0;
            for (int other = 0; other < 64; other++) {
                const Bitboard bit = minValue[other];
                // Relative ranks let one loop serve both colours. The comparison is strict, so a
                // neighbour on the same rank counts as a supporter, not as a defender.
                const bool ahead = relativeRank(other, color) > r;
                if (file(other) == file(square) && ahead) corridor |= bit;
                // The squares from which the enemy king catches the pawn.
                if (relativeRank(other, color) >= r && distance(square, other) <= 7 - r) {
                    // A white pawn on e4 has r = 3, so the rectangle holds the squares from the
                    // fourth rank up within distance 4. This is the case with the pawn's side to
                    // move; users step the origin back one rank otherwise.
                    rectangle |= bit;
                }
                if ((companionFiles[square] & bit) != 0) {
                    if (ahead) {
                        defenders |= bit;
                    } else {
                        supporters |= bit;
                    }
                }
            }
            passedPawnCorridor[color][square] = corridor;
            passedPawnRectangle[color][square] = rectangle;
            candidateDefenders[color][square] = defenders;
            candidateSupporters[color][square] = supporters;
        }
    }
}

void initializePassedPawnDefenderMalus() {
    for (int color = 0; color < 2; color++) {
        for (int toMove = 0; toMove < 2; toMove++) {
            for (int pawn = 0; pawn < 64; pawn++) {
                // Pawns cannot stand on the outer ranks, so their entries stay 0. The guard also
                // keeps the stop square and the origin one rank back within 0 to 63.
                const bool onBoardRank = rank(pawn) >= RANK_2 && rank(pawn) <= RANK_7;
                for (int king = 0; king < 64; king++) {
                    int malus = 0;
                    if (onBoardRank) {
                        const int stop = color == WHITE ? pawn + 8 : pawn - 8;
                        // With the pawn's side not to move it is a tempo short:
                        // its square is that of the pawn one rank further back.
                        const int squareOrigin =
                            toMove == color ? pawn : (color == WHITE ? pawn - 8 : pawn + 8);
                        // Reads the rectangles, so initializePawnTables must have run. With a
                        // white pawn on e4 and the black king on a3, Black to move measures from
                        // e3: inside, 4 * 13 = 52. With White to move the king is below the fourth
                        // rank: outside, 4 * 20 = 80.
                        const bool inside =
                            (passedPawnRectangle[color][squareOrigin] & minValue[king]) != 0;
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

// The chased king's malus: far from the centre, near a dark corner (0), a
// light corner (1) or any corner (2), whichever the attacker can mate in.
void initializeKingChaseMalus() {
    for (int square = 0; square < 64; square++) {
        const int dark = std::min(_taxiDistance[square][A1], _taxiDistance[square][H8]);
        const int light = std::min(_taxiDistance[square][A8], _taxiDistance[square][H1]);
        // No square is more than 7 taxi steps from the nearer of two opposite corners, so adding
        // 21 keeps the entry from going negative. a1 gets 3 - 0 + 21 = 24, a8 only 3 - 21 + 21 =
        // 3.
        kingChaseMalus[0][square] = centerDistance[square] - 3 * dark + 21;
        kingChaseMalus[1][square] = centerDistance[square] - 3 * light + 21;
        // With all four corners allowed the nearest is at most 6 steps away, hence the smaller
        // offset.
        kingChaseMalus[2][square] = centerDistance[square] - std::min(dark, light) + 6;
    }
}

// The outpost curve: every index step is worth about 4% more than the last,
// so strong squares add up faster than linearly.
void initializeExpoValues() {
    // Fixed point: 1024 stands for 1.0.
    expoFactor[0] = 1024;
    // Multiplying before dividing matters, since 1044 / 1024 alone would truncate to 1 and the
    // curve would stay flat.
    for (int i = 1; i < 128; i++) expoFactor[i] = expoFactor[i - 1] * 1044 / 1024;
    // Subtracting 100 makes index 0 worth nothing; indices 1 and 2 give 1 and 3.
    for (int i = 0; i < 128; i++) expoValue[i] = expoFactor[i] * 100 / 1024 - 100;
}

}  // namespace

// Collects, for each king square, the origins from which a pawn of the given colour attacks at
// least one neighbouring square. For a king on g1, a black pawn on g3 counts because it hits f2
// and h2. The king's own square is not part of the zone.
void initializeKingAttacks() {
    for (int square = 0; square < 64; square++) {
        const Bitboard zone = getKingMoves(square);
        for (int color = 0; color < 2; color++) {
            kingAttacks[square].pawnAttackers[color] = 0;
            for (int origin = 0; origin < 64; origin++) {
                if ((generalMoves[PAWN | color][origin] & zone) != 0) {
                    kingAttacks[square].pawnAttackers[color] |= minValue[origin];
                }
            }
        }
    }
}

// The order matters in three places: the pawn tables need companionFiles and the chase malus needs
// centerDistance, both from initializeSquareGeometry, and the defender malus needs the rectangles
// of initializePawnTables. The piece values are copied into their tables here, so a later change
// to a weight takes effect only after those two initializers run again.
int initializeModuleEvaluation() {
    initializeFixedMasks();
    initializeSquareGeometry();
    initializePawnTables();
    initializePassedPawnDefenderMalus();
    initializeKingChaseMalus();
    initializePieceSquareValues();
    initializeBasicValues();
    initializeKingAttacks();
    initializeExpoValues();
    return 0;
}
