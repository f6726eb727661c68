// Move generation: the staged move picker over a Movelist, the stage
// generators, static exchange evaluation, legality and check tests, legal
// move lists with the game result, and diagnostic dumps of records.
#ifndef CORVANE_BOARD_MOVEGENERATION_H
#define CORVANE_BOARD_MOVEGENERATION_H

#include <cstdint>

#include "board/bitboard.h"
#include "board/position.h"
#include "board/types.h"

// ---------------------------------------------------------------- stages

// Stage kinds: entries of the stage script.
constexpr int MG_STAGE_PRESET = 0;
constexpr int MG_STAGE_END = 1;
constexpr int MG_STAGE_CAPTURES = 2;
constexpr int MG_STAGE_CAPTURES_PURE = 3;
constexpr int MG_STAGE_KILLERS = 4;
constexpr int MG_STAGE_QUIET = 5;
constexpr int MG_STAGE_BAD_CAPTURES = 6;
constexpr int MG_STAGE_ESCAPES = 7;
constexpr int MG_STAGE_CHECKS = 8;
constexpr int MG_STAGE_SAFE_CHECKS = 9;
constexpr int MG_STAGE_PAWN_ADVANCES = 10;

// Start index of each scheme in the stage script.
constexpr int MG_SCHEME_STANDARD = 0;
constexpr int MG_SCHEME_ESCAPE = 6;
constexpr int MG_SCHEME_QUIESCENCE_WITH_CHECKS = 9;
constexpr int MG_SCHEME_QUIESCENCE = 13;
constexpr int MG_SCHEME_PRE_QUIESCENCE = 16;
constexpr int MG_SCHEME_CHECKS = 23;

constexpr int MOVE_GENERATION_STAGES = 100;

// The stage script; every scheme runs from its PRESET to its END entry.
extern int moveGenerationStage[MOVE_GENERATION_STAGES];

// ---------------------------------------------------------------- ordering

constexpr int VALUEOFFSET_PROMOTION_TO_QUEEN = 4000;
constexpr int VALUEOFFSET_HISTORY_MOVE = 24000;
constexpr int VALUEOFFSET_BAD_MOVE = 28000;

// By piece code: empty 0, pawn 1, knight 2, bishop 3, rook 4, queen 5, king 6.
extern int pieceOrder[16];
// By piece code: the ordering value of a promotion to that piece.
extern int promotionPieceValue[16];

// ---------------------------------------------------------------- lists

void initMovelist(Movelist* list, Position* position);
void initCheckMovelist(Movelist* list, Position* position, std::uint16_t* historyValue);
void initStandardMovelist(Movelist* list, Position* position, PlyInfo* plyInfo,
                          std::uint16_t* historyValue, Move hashMove, std::uint8_t inCheck);
void initPreQuiescenceMovelist(Movelist* list, Position* position, PlyInfo* plyInfo,
                               std::uint16_t* historyValue, Move hashMove, std::uint8_t inCheck);
void initQuiescenceMovelist(Movelist* list, Position* position, PlyInfo* plyInfo,
                            std::uint16_t* historyValue, int restDepth, std::uint8_t inCheck);

// Value of b minus value of a (signed value halves): descending order.
int compareMoves(const Move* a, const Move* b);
// Sorts the moves by descending value; equal values keep their order.
void sortMoves(Movelist* list);
// Gives the move at index i the value -30001 - i.
void initializeMoveValues(Movelist* list);

// ---------------------------------------------------------------- picker

// Slow path of the picker: exhausted stages, deferred captures and checks.
Move getNextMoveStaged(Movelist* list);

// Stage kinds whose moves need a test before they are handed out.
constexpr unsigned STAGES_TESTED_AT_HAND_OUT =
    (1u << MG_STAGE_CAPTURES) | (1u << MG_STAGE_CAPTURES_PURE) | (1u << MG_STAGE_SAFE_CHECKS);

// The next move with its ordering value, or NO_MOVE when the scheme is done.
inline Move getNextMove(Movelist* list) {
    if (list->nextMove < list->numberOfMoves &&
        ((1u << moveGenerationStage[list->currentStage]) & STAGES_TESTED_AT_HAND_OUT) == 0) {
        return list->moves[list->nextMove++];
    }
    return getNextMoveStaged(list);
}

// ---------------------------------------------------------------- generators

void generateSpecialMoves(Movelist* list);
void generateSpecialMovesPure(Movelist* list);
void generateRestMoves(Movelist* list);
void generateChecks(Movelist* list, int admitCaptures);
void generateDangerousPawnAdvances(Movelist* list);
void generateEscapes(Movelist* list);
void addPromotions(Movelist* list, int from, Bitboard targets);
void addCaptures(Movelist* list, const Position* position, int from, Bitboard targets);

// ---------------------------------------------------------------- exchange

// The exchange value of the move, never below floor. Leaves the target
// square's piece, allPieces and enPassantSquare changed for the caller to
// restore.
int seeMoveRec(Position* position, Move move, Bitboard attackers[2], int floor);

// What the move wins or loses when both sides keep capturing on its target
// square; the position is unchanged on return.
inline int seeMove(Position* position, Move move) {
    const int to = getToSquare(move);
    const int savedEnPassantSquare = position->enPassantSquare;
    const Bitboard savedAllPieces = position->allPieces;
    const int savedPiece = position->piece[to];
    Bitboard attackers[2] = {getDirectAttackers(position, to, WHITE, position->allPieces),
                             getDirectAttackers(position, to, BLACK, position->allPieces)};
    const int result = seeMoveRec(position, move, attackers, -30000);
    position->enPassantSquare = savedEnPassantSquare;
    position->allPieces = savedAllPieces;
    position->piece[to] = savedPiece;
    return result;
}

// ---------------------------------------------------------------- tests

int moveIsPseudoLegal(const Position* position, Move move);
int moveIsLegal(const Position* position, Move move);
int getNumberOfPieceMoves(const Position* position, int color, int limit);
int simpleMoveIsCheck(const Position* position, Move move);
int kingCanEscape(const Position* position);
int listContainsMove(const Movelist* list, Move move);
int listContainsSimpleMove(const Movelist* list, int from, int to);
void addMoveAtPosition(Movelist* list, Move move, int index);
void deleteMoveAtPosition(Movelist* list, int index);

// ---------------------------------------------------------------- results

struct Gameresult {
    char result[10];
    char reason[128];
};

// The legal moves of the variation's working position, by descending value.
void getLegalMoves(Variation* variation, Movelist* out);
Gameresult getGameresult(Variation* variation);

// ---------------------------------------------------------------- dumps

void logPosition(const Position* position);
void dumpPosition(const Position* position);
void dumpVariation(const Variation* variation);
void dumpMovelist(const Movelist* list);
int getKeyStroke();

int initializeModuleMovegeneration();
int testModuleMovegeneration();

#endif
