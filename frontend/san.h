// Standard Algebraic Notation: writing one move as SAN text and reading a
// SAN token back into a move, both against a given position.
#ifndef CORVANE_FRONTEND_SAN_H
#define CORVANE_FRONTEND_SAN_H

#include "board/types.h"

// Longest SAN text, "(illegal move: e2-e5)" and the terminating zero.
constexpr int SAN_TEXT_SIZE = 22;

// Writes the SAN of the move in the variation's working position into out
// (SAN_TEXT_SIZE characters). The working position is restored; the
// variation's historyValue must point to a history table, since deciding
// between check and mate lists the legal replies.
void generateMoveText(Variation* variation, Move move, char* out);

// Reads one SAN token ("Nbd7", "exd6", "e8=N", "O-O-O+") in the position;
// NO_MOVE when it cannot be read. The move is not tested for legality, but
// of two pieces that can reach the target the one that may legally move is
// taken.
Move parsePGNMove(const char* token, const Position* position);

// Resolves a piece move (KING, QUEEN, ROOK, BISHOP or KNIGHT) whose SAN text
// has been cut behind its target square; NO_MOVE if no such piece of the
// side to move reaches the target.
Move parsePieceMove(const Position* position, const char* san, int pieceType);

// Fills the SAN piece letters; returns 0.
int initializeModulePgn();

#endif
