// Opening-book files: a hashed index of position keys (".bki") and the moves
// played in each indexed position with their counts and scores (".bkm"),
// built from a PGN database and read back as weighted book moves.
#ifndef CORVANE_FRONTEND_BOOK_H
#define CORVANE_FRONTEND_BOOK_H

#include <cstdint>
#include <cstdio>

#include "board/types.h"

// The engine's book lies in the working directory as "book.bki" and "book.bkm".
constexpr const char* BOOK_BASE_NAME = "book";
// A book build counts this many plies of every usable game.
constexpr int BOOK_MAX_PLIES = 50;

// Longest base name: the file names are the base name plus ".bki" or ".bkm",
// and the temporary files of a build add ".tmp" to those.
constexpr int BOOK_FILE_NAME_SIZE = 256;
constexpr int BOOK_MAX_BASE_NAME_LENGTH = BOOK_FILE_NAME_SIZE - 9;

// Game results as the counters take them; any other value counts the game
// without changing the score.
constexpr int BOOK_RESULT_WHITE_WINS = 1;
constexpr int BOOK_RESULT_DRAW = 2;
constexpr int BOOK_RESULT_BLACK_WINS = 3;

// An open book. The record counts place the next appended record; the file
// names serve the messages about failed reads and writes.
struct Book {
    std::FILE* indexFile;
    std::FILE* moveFile;
    std::uint8_t readOnly;
    std::uint32_t numberOfIndexEntries;
    std::uint32_t numberOfMoveEntries;
    char indexFileName[BOOK_FILE_NAME_SIZE];
    char moveFileName[BOOK_FILE_NAME_SIZE];
};

extern Book globalBook;

// Opens both files of the base name ("r+", else created with "w+", else
// read-only with "r"); 0 when both are open, else -1 with both handles null.
int openBook(Book* book, const char* baseName);

// Writes the empty hash slots at the start of the index file and forgets
// every move, cutting the files of a longer earlier book to the new length;
// 0, or -1 after a failed write (reported).
int createEmptyBook(Book* book);

// Counts the first maxPlies plies of every game of the PGN file whose result
// is "1-0", "0-1" or "1/2-1/2" and that starts from the initial position;
// 0, or -1 when the file cannot be read or a book file fails (reported).
int appendBookDatabase(Book* book, const char* pgnFileName, int maxPlies);

// Counts one game in which the move was played in the position, in the
// first counter set or, with secondSet, in the second; 0 or -1 (reported).
int addBookmove(Book* book, const Position* position, Move move, int result, bool secondSet);

// The position's book moves that are in legalMoves, each with its weight in
// the value half, in the book's order; empty when there are none or the
// files are damaged.
void getBookmoves(Book* book, std::uint64_t key, const Movelist* legalMoves, Movelist* bookMoves);

// One of those moves, chosen at random in proportion to the weights, or
// NO_MOVE.
Move getBookmove(Book* book, std::uint64_t key, const Movelist* legalMoves);

// Flushes and closes each open file and clears its handle; 0, or -1 when a
// file could not be written out (reported).
int closeBook(Book* book);

// The book job: reads the PGN file's index first, builds the new book into
// temporary files beside the book's files and puts them in place only when
// everything succeeded, so that a failure leaves the old book as it was.
// A database that cannot be read to its end, or of which no game adds a
// move, fails the job. 0, or -1 after a failure (reported).
int buildBook(Book* book, const char* baseName, const char* pgnFileName, int maxPlies);

// Opens the book of the base name "book" into globalBook and reports the
// outcome; returns 0 either way. Not part of start-up: it would create book
// files in a GUI's working directory.
int initializeModuleBook();

// Builds and checks a small book of the base name "moduletest" in the
// working directory; 0 on success.
int testModuleBook();

#endif
