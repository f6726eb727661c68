// Static evaluation: weights, start-up tables and the evaluation itself.
#ifndef CORVANE_SEARCH_EVALUATION_H
#define CORVANE_SEARCH_EVALUATION_H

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

// Material and square value of every piece code on every square,
// [code][square][0] opening and [1] endgame.
extern int pieceSquareValue[16][64][2];

int initializeModuleEvaluation();
int testModuleEvaluation();

#endif
