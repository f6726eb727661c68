// PGN games in memory and PGN files on disk: the file index that finds
// every game of a file in one pass, the game record with its tags and its
// tree of moves, and the operations that grow a game move by move and turn
// its end into a search position.
#ifndef CORVANE_FRONTEND_PGN_H
#define CORVANE_FRONTEND_PGN_H

#include <cstdint>
#include <cstdio>

#include "board/types.h"

// Size of every tag field, the terminating zero included.
constexpr int PGN_TAG_SIZE = 256;

// Entries of the game table at open and at each growth.
constexpr std::int64_t PGN_INDEX_GROWTH = 1024;

// The standard start position, used when a game has no SetUp tag.
constexpr const char* PGN_START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// An indexed PGN file. gameOffsets holds the offset of the '[' that starts
// each game, in file order, followed by the file size + 1 as a sentinel:
// game n (from 1) runs from gameOffsets[n - 1] up to, not including, the
// byte before gameOffsets[n].
struct PGNFile {
    std::int64_t* gameOffsets;
    std::int64_t capacity;
    std::int64_t numberOfGames;
    std::FILE* file;
};

// One move of a game's move tree. A variation that replaces this move hangs
// on alternative and starts from the same position; further variations of
// the same move form a chain through alternative. A move owns its next
// line, its alternative chain and its texts.
struct Gamemove {
    int from;
    int to;
    int newPiece;       // promotion type without colour, 0 for none
    Position position;  // the position before this move
    Gamemove* previous;
    Gamemove* next;
    Gamemove* alternative;
    char* comment;  // heap, without the braces; null if none
    char* nag;      // heap, "$n" glyphs joined by one blank; null if none
};

// One game: the seventeen tag values, the move text as read, and the move
// tree. A game starts from the standard position when setUp is empty and
// from fen otherwise.
struct PGNGame {
    char event[PGN_TAG_SIZE];
    char site[PGN_TAG_SIZE];
    char date[PGN_TAG_SIZE];
    char round[PGN_TAG_SIZE];
    char white[PGN_TAG_SIZE];
    char black[PGN_TAG_SIZE];
    char result[PGN_TAG_SIZE];
    char setUp[PGN_TAG_SIZE];
    char fen[PGN_TAG_SIZE];
    char whiteTitle[PGN_TAG_SIZE];
    char blackTitle[PGN_TAG_SIZE];
    char whiteElo[PGN_TAG_SIZE];
    char blackElo[PGN_TAG_SIZE];
    char eco[PGN_TAG_SIZE];
    char nic[PGN_TAG_SIZE];
    char timeControl[PGN_TAG_SIZE];
    char termination[PGN_TAG_SIZE];
    char* moveText;       // heap; null if none
    Gamemove* firstMove;  // main line; null if no move
    Gamemove* lastMove;   // kept by appendMove; null in a game the reader built
};

// ---------------------------------------------------------------- files

// Opens the file "rb" and indexes its games; 0, or -1 when the file cannot
// be opened or read or the table cannot be allocated. A failed open leaves
// the record released (no table, no file).
int openPGNFile(PGNFile* pgnfile, const char* filename);

// Frees the table and closes the file; also safe on a released record.
void closePGNFile(PGNFile* pgnfile);

// ---------------------------------------------------------------- games

// Empties setUp and fen and drops the move text and moves without freeing
// them; the other tags are left as they are.
void initializePGNGame(PGNGame* game);

// Frees the move text and the move tree, then initializes the record.
void resetPGNGame(PGNGame* game);

// resetPGNGame, then frees the record itself.
void freePgnGame(PGNGame* game);

// Frees the move with its next line, its alternative chain and its texts.
void freeGamemove(Gamemove* move);

// Appends the move to the main line if it is legal after the last move;
// 0, or -1 when it is not (the game is unchanged).
int appendMove(PGNGame* game, Move move);

// Steps lastMove back one move; the taken-back moves stay linked until the
// next appendMove replaces them.
void takebackLastMove(PGNGame* game);

// Sets the Variation to the position after the game's last move, with the
// keys of up to 100 earlier positions in positionHistory[0..99], the newest
// at 99; the entries below them are zero.
void initializeVariationFromGame(Variation* variation, const PGNGame* game);

// Rebuilds the game from the Variation's start position and, with withPv,
// the first moves of its principal variation (at most 8).
void initializeGameFromVariation(const Variation* variation, PGNGame* game, bool withPv);

Move gameMove2Move(const Gamemove* move);

// A Gamemove of the move with every link and text null; position is unset.
Gamemove move2Gamemove(Move move);

// Hangs the variation v behind the last variation of m.
void addAlternativeMove(Gamemove* m, Gamemove* v);

// Reading and writing PGN and SAN text.
#include "frontend/pgntext.h"

#endif
