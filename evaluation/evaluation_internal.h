// Inside the evaluation only: the working record of one evaluation, the
// start-up tables, small helpers and the functions the evaluation's files
// call of each other.
#ifndef CORVANE_EVALUATION_EVALUATION_INTERNAL_H
#define CORVANE_EVALUATION_EVALUATION_INTERNAL_H

#include <cstdint>

#include "board/bitboard.h"
#include "board/position.h"
#include "board/types.h"
#include "evaluation/evaluation.h"

// Working record of one evaluation (a local of getValue, never cleared whole).
struct EvaluationState {
    Bitboard frontSpan[2];
    Bitboard rearSpan[2];
    Bitboard pawnAttackableSquares[2];
    Bitboard pawnAttacks[2];
    Bitboard doubledPawns[2];
    Bitboard passedPawns[2];
    Bitboard candidatePawns[2];
    Bitboard hiddenPassers[2];
    std::uint8_t hasPasserPotential[2];
    Bitboard weakPawns[2];
    Bitboard fixedPawnSquares[2];
    Bitboard mobilityArea[2];
    Bitboard unprotectedMen[2];
    Bitboard weakSquares[2];
    Bitboard kingZone[2];
    int kingAttackers[2];
    int kingAttackPoints[2];
    int spacePoints[2];
    int openingPoints[2];
    int endgamePoints[2];
    std::uint8_t evaluateKingSafety[2];
    KingSafetyHashEntry* kingSafetyTable;
};

// ---------------------------------------------------------------- tables

struct KingAttacks {
    // Squares from which a pawn of each colour attacks the king's zone.
    Bitboard pawnAttackers[2];
};

extern Bitboard passedPawnCorridor[2][64];
extern Bitboard passedPawnRectangle[2][64];
extern int passedPawnDefenderMalus[2][2][64][64];
extern Bitboard candidateDefenders[2][64];
extern Bitboard candidateSupporters[2][64];
extern Bitboard companionFiles[64];
extern Bitboard butterflySquares[64];
extern Bitboard rookBlockers[64];
extern Bitboard rookTraps[2];
extern Bitboard centralFiles;
extern Bitboard attackingRealm[2];
extern Bitboard weakOutpostSquareCandidates[2];
extern int centerDistance[64];
extern int kingChaseMalus[3][64];
extern KingAttacks kingAttacks[64];
extern int expoFactor[128];
extern int expoValue[128];

// Interpolation weight in 256ths by relative rank.
extern const int rankFactor[8];

// Fill the Position's piece-square table and the plain piece values from
// the weights.
void initializePieceSquareValues();
void initializeBasicValues();
void initializeKingAttacks();

// ---------------------------------------------------------------- helpers

inline Bitboard north(Bitboard x) { return x << 8; }
inline Bitboard south(Bitboard x) { return x >> 8; }

// The set with every square north (south) of it on the same files.
inline Bitboard fillNorth(Bitboard x) {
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
inline int blend(int opening, int endgame, int phase) {
    return ((256 - phase) * opening + phase * endgame) / 256;
}
inline int byRank(int min, int max, int relRank) {
    return min + ((max - min) * rankFactor[relRank] + 128) / 256;
}

inline Bitboard pawnsOf(const Position* position, int color) {
    return position->piecesOfType[PAWN | color];
}
inline Bitboard squareColorOf(int square) {
    return (minValue[square] & lightSquares) != 0 ? lightSquares : darkSquares;
}
inline int promotionSquare(int square, int color) {
    return color == WHITE ? getSquare(file(square), RANK_8) : getSquare(file(square), RANK_1);
}

// ---------------------------------------------------------------- pawn structure

// Pawn structure into the state (sets only, no points).
void getPawnInfo(const Position* position, EvaluationState* state);
// The structure points of the analysis in the state.
void evaluatePawnStructure(const Position* position, EvaluationState* state);
void storePawnEntry(PawnHashEntry* entry, std::uint64_t key, const EvaluationState* state);
void loadPawnEntry(const PawnHashEntry* entry, EvaluationState* state);

// ---------------------------------------------------------------- fast layer

// The fast layer over White-minus-Black points, from the side to move's view.
int getBalance(const Position* position, int opening, int endgame);
int materialOpening(const Position* position);
int materialEndgame(const Position* position);
// The fast layer with the state's pawn points.
int positionalBalance(const Position* position, const EvaluationState* state);

int getPassedPawnWidth(const Position* position, const EvaluationState* state, int color);
Bitboard getFixedPawns(const Position* position, const EvaluationState* state, int color);
bool isBlockingSquare(const Position* position, const EvaluationState* state, int square,
                      int color);

// ---------------------------------------------------------------- positional layer

// White-minus-Black slow layer: pieces, passers, king safety, chase, space.
int getPositionalValue(Position* position, EvaluationState* state);
void evaluatePieces(const Position* position, EvaluationState* state);
void evaluateRook(const Position* position, EvaluationState* state, int square);
int pawnDefenderDistance(int a, int color, int b);

void evaluatePassedPawns(Position* position, EvaluationState* state);
bool passerWalks(const Position* position, int square, int color);

int getSafetyMalusOfKingSquare(const Position* position, int square, int color);
std::uint64_t getKingPawnSafetyHashValue(const Position* position, int color);
void evaluateKingDanger(const Position* position, EvaluationState* state, int color);

bool evaluateKingChase(const Position* position, int color);
int getKingChaseMalus(const Position* position, int color);

// ---------------------------------------------------------------- winning chances

// Chances in 16ths of the colour to win with its material advantage.
int getWinningChances(const Position* position, int color);
Bitboard getPromotablePawns(const Position* position, int color);

#endif
