// Static evaluation: the piece-value weights, the per-thread caches and the
// evaluation of a position for the side to move.
#ifndef CORVANE_EVALUATION_EVALUATION_H
#define CORVANE_EVALUATION_EVALUATION_H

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

// ---------------------------------------------------------------- functions

// Builds the evaluation tables and the piece tables the Position reads.
int initializeModuleEvaluation();
int testModuleEvaluation();

// The evaluation of the position for the side to move. The position is
// changed and restored while it runs; only the two caches are written.
int getValue(Position* position, int alpha, int beta, PawnHashEntry* pawnHashtable,
             KingSafetyHashEntry* kingSafetyHashtable);

// The fast layer alone: material, square values, bishop pairs and tempo,
// tapered, from the side to move's view.
int basicPositionalBalance(const Position* position);

// No enemy pawn can stop or capture the colour's pawn on the square.
bool pawnIsPassed(const Position* position, int square, int color);

// Material helpers.
int getMaterialValue(const Position* position, int color);
int getPieceValue(const Position* position, int color);
int getOpeningPieceWeight(const Position* position, int color);
bool hasBishopPair(const Position* position, int color);
bool hasWinningPotential(const Position* position, int color);
bool piecesAreBalanced(const Position* position);
int getPawnWidth(const Position* position, int color);

// Statistics counters that dumpEvalStats reports; nothing updates them.
extern std::uint64_t numEvals;
extern std::uint64_t sumDiff;
extern std::uint64_t sumDiffSquare;

void dumpEvalStats();

#endif
