// FEN text: reading the basic fields of a Position and writing them back.
#ifndef CORVANE_BOARD_FEN_H
#define CORVANE_BOARD_FEN_H

#include "board/types.h"

// Longest text getFen writes, the terminating zero included; callers pass
// at least this much (by custom a 256-byte field).
constexpr int FEN_BUFFER_SIZE = 106;

// Reads the six FEN fields into piece, activeColor, castlingRights,
// enPassantSquare, halfMoveClock and moveNumber; 0 on success, -1 on a
// syntax error, with the fields read so far already written. Derived
// fields are left to initializePosition.
int readFen(const char* text, Position* position);

// Writes the basic fields as FEN text with a terminating zero.
void getFen(const Position* position, char* text);

// For positions that come from outside (protocol, PGN tags, test suites):
// reads the text into a cleared position, computes its derived fields and
// returns 0 only for a position that can be played from. A rejected
// position (-1) must not be searched.
int readPlayableFen(const char* text, Position* position);

int initializeModuleFen();
int testModuleFen();

#endif
