// Static evaluation: weights, start-up tables, the per-thread caches and the
// evaluation itself.
#ifndef CORVANE_SEARCH_EVALUATION_H
#define CORVANE_SEARCH_EVALUATION_H

#include <cstdint>

#include "board/types.h"

// Piece-value weights; UCI options overwrite them, the tables read them once.
extern int PAWN_VALUE_OPENING;
extern int PAWN_VALUE_ENDGAME;
extern int VALUE_KNIGHT_OPENING;
extern int VALUE_KNIGHT_ENDGAME;
extern int VALUE_BISHOP_OPENING;
extern int VALUE_BISHOP_ENDGAME;
extern int VALUE_ROOK_OPENING;
extern int VALUE_ROOK_ENDGAME;
extern int VALUE_QUEEN_OPENING;
extern int VALUE_QUEEN_ENDGAME;

// Bishop pair bonus; read on every evaluation.
extern int VALUE_BISHOP_PAIR_OPENING;
extern int VALUE_BISHOP_PAIR_ENDGAME;

// ---------------------------------------------------------------- caches

constexpr int PAWN_HASHTABLE_SIZE = 65536;         // entries per thread
constexpr int KINGSAFETY_HASHTABLE_SIZE = 524288;  // entries per thread

// One pawn configuration: everything later stages read of the pawn analysis.
struct PawnHashEntry {
    std::uint64_t key;  // pawnHashValue; 0 marks an empty entry
    Bitboard pawnAttacks[2];
    Bitboard passedPawns[2];
    Bitboard weakSquares[2];
    Bitboard pawnAttackableSquares[2];
    std::uint8_t hasPasserPotential[2];
    int openingPoints[2];
    int endgamePoints[2];
};

// The shelter value of one king square, pawn configuration and castling state.
struct KingSafetyHashEntry {
    std::uint64_t key;  // 0 marks an empty entry
    int safetyMalus;
};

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

// Material and square value of every piece code on every square,
// [code][square][0] opening and [1] endgame.
extern int pieceSquareValue[16][64][2];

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

// Statistics counters that dumpEvalStats reports; nothing updates them.
extern std::uint64_t numEvals;
extern std::uint64_t sumDiff;
extern std::uint64_t sumDiffSquare;

// ---------------------------------------------------------------- functions

int initializeModuleEvaluation();
void initializeKingAttacks();
int testModuleEvaluation();

// The evaluation of the position for the side to move. The position is
// changed and restored while it runs; only the two caches are written.
int getValue(Position* position, int alpha, int beta, PawnHashEntry* pawnHashtable,
             KingSafetyHashEntry* kingSafetyHashtable);

// Pawn structure into the state (sets only, no points).
void getPawnInfo(const Position* position, EvaluationState* state);
bool pawnIsPassed(const Position* position, int square, int color);

// The fast layer: material, square values, bishop pairs and tempo, tapered,
// from the side to move's view; the second adds the state's pawn points.
int basicPositionalBalance(const Position* position);
int positionalBalance(const Position* position, const EvaluationState* state);

// White-minus-Black slow layer: pieces, passers, king safety, chase, space.
int getPositionalValue(Position* position, EvaluationState* state);
void evaluatePieces(const Position* position, EvaluationState* state);
void evaluateRook(const Position* position, EvaluationState* state, int square);
int pawnDefenderDistance(int a, int color, int b);

// Chances in 16ths of the colour to win with its material advantage.
int getWinningChances(const Position* position, int color);
Bitboard getPromotablePawns(const Position* position, int color);

int getSafetyMalusOfKingSquare(const Position* position, int square, int color);
std::uint64_t getKingPawnSafetyHashValue(const Position* position, int color);
bool passerWalks(const Position* position, int square, int color);
bool evaluateKingChase(const Position* position, int color);
int getKingChaseMalus(const Position* position, int color);

// Material helpers.
int getMaterialValue(const Position* position, int color);
int getPieceValue(const Position* position, int color);
int getOpeningPieceWeight(const Position* position, int color);
bool hasBishopPair(const Position* position, int color);
bool hasWinningPotential(const Position* position, int color);
bool piecesAreBalanced(const Position* position);
int getPawnWidth(const Position* position, int color);
int getPassedPawnWidth(const Position* position, const EvaluationState* state, int color);
Bitboard getFixedPawns(const Position* position, const EvaluationState* state, int color);
bool isBlockingSquare(const Position* position, const EvaluationState* state, int square,
                      int color);

void dumpEvalStats();

#endif
