// Reading PGN text into game records and writing game records, lines of
// moves and principal variations as PGN and SAN text.
#ifndef CORVANE_FRONTEND_PGNTEXT_H
#define CORVANE_FRONTEND_PGNTEXT_H

#include <cstddef>
#include <cstdint>

#include "board/types.h"
#include "frontend/pgn.h"
#include "frontend/san.h"

// Longest game text getGame reads; a longer game is skipped. Far beyond any
// real game, yet small enough that no game can exhaust memory.
constexpr std::int64_t PGN_MAX_GAME_TEXT = 1024 * 1024;

// Most moves, variations included, that one game may hold; each costs a
// whole position. A game with more is skipped.
constexpr int PGN_MAX_GAME_MOVES = 20000;

// Deepest nesting of variations the reader follows; a game that nests
// deeper is skipped.
constexpr int PGN_MAX_VARIATION_DEPTH = 64;

// Longest glyph text of one move, its glyphs joined by one blank ("$1 $14");
// a glyph that would make it longer is dropped with the move's further
// ones, so that a run of glyphs cannot grow a move without bound.
constexpr std::size_t PGN_MAX_NAG_TEXT = 255;

// Width of the lines of written move text.
constexpr unsigned PGN_LINE_WIDTH = 79;

// ---------------------------------------------------------------- reading

// getGame's read error for a file that ends before the game does: it has
// become shorter since it was indexed. The other read errors are errno
// values, all positive.
constexpr int PGN_FILE_SHORTER = -1;

// Reads game number (from 1) of the indexed file into a new record, which
// the caller frees with freePgnGame; null when there is no such game, when
// it cannot be read (too long, too many moves, nested too deep, out of
// memory, a failed read). A move that
// is not legal where it is played ends the program with exit code -1.
// With readError, a game that the file could not deliver is told from one
// skipped on purpose: *readError becomes 0, or after a failed seek or read
// of the game's text the errno of the failure or PGN_FILE_SHORTER.
PGNGame* getGame(PGNFile* pgnfile, std::int64_t number, int* readError = nullptr);

// Fills the seventeen tags, moveText and firstMove of a record without
// moves from the text of one game. Moves are read only from a start
// position that can be played from (see getGameStartPosition); a game
// whose position is invalid gets no moves. Returns 0, or -1 when the move
// text could not be read (the game then has no moves).
int parseRoasterValues(char* gameText, PGNGame* game);

// Reads one line of moves from the text at the shared index (behind its
// '(') up to its ')' or the end of the text, from the given position; the
// index ends behind the ')'. Returns the line's first move, null if none.
Gamemove* parseMoveText(const char* text, std::int64_t* index, const Position* start);

// The game's start position (its FEN with a SetUp tag, else the standard
// position); 0, or -1 when the position cannot be played from, which marks
// a game whose moves were not read.
int getGameStartPosition(const PGNGame* game, Position* position);

// Reads one SAN move in the position after the game's last move (its start
// position for a game the reader built); NO_MOVE if unreadable or if that
// position cannot be played from. Not tested for legality.
Move interpretPGNMove(const char* san, PGNGame* game);

// ---------------------------------------------------------------- writing
// Every text returned below is on the heap; the caller frees it.

// Numbered SAN of the line from first with glyphs, comments and nested
// variations, followed by the result unless it is empty; wrapped.
char* generateMoveSection(const Gamemove* first, const char* result);

// One line "[Name \"value\"]" per non-empty tag.
char* generateRoaster(const PGNGame* game);

// Tag section, an empty line and the move section with the Result tag.
char* generatePgn(const PGNGame* game);

// Numbered SAN of the first (up to 8) legal moves of the principal
// variation, played from the variation's start position.
char* getPrincipalVariation(const Variation* variation);

int testModulePgn();

#endif
