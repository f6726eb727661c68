#include "search/evaluation.h"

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

int pieceSquareValue[16][64][2];

int initializeModuleEvaluation() { return 0; }

int testModuleEvaluation() { return 0; }
