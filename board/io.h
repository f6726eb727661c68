// Logging and text forms: debug messages and reports routed to the log file
// "corvane.log" and, in batch mode, to standard output; the text forms of
// squares, moves and scores; small debug dumps.
#ifndef CORVANE_BOARD_IO_H
#define CORVANE_BOARD_IO_H

#include <cstdint>

#include "board/types.h"

// The log file in the working directory; emptied at start-up.
constexpr const char* LOG_FILE_NAME = "corvane.log";

// Sizes of the output buffers the text-form functions below write into.
constexpr int SQUARE_NAME_SIZE = 3;         // "e4" and the terminating zero
constexpr int MOVE_TEXT_SIZE = 8;           // "e7-e8=Q" and the terminating zero
constexpr int UCI_VALUE_TEXT_SIZE = 20;     // "mate -1073726824" for any int, zero included
constexpr int LONG_INTEGER_TEXT_SIZE = 27;  // "18,446,744,073,709,551,615" and the zero

// Letters by piece code: upper case White, lower case Black, '*' for empty.
extern char pieceName[16];
// Letters by piece type code (no colour), for promotion pieces.
extern char pieceSymbol[16];

// GUI mode (the default is batch mode) routes the messages below; the
// program entry sets it from the command line.
void setGuiMode(bool gui);

// Debug message: in GUI mode appended to the log file, in batch mode
// written to standard output only. No line end is added.
void logDebug(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Report: appended to the log file, and in batch mode also written to
// standard output first. No line end is added.
void logReport(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes "a1" to "h8".
void getSquareName(int square, char out[SQUARE_NAME_SIZE]);

// Writes the UCI score text ("cp 25", "mate 3", "mate -2") of a value from
// the side to move's view; out holds UCI_VALUE_TEXT_SIZE characters.
void formatUciValue(int value, char* out);

// Writes the number in decimal with a ',' before every group of three
// digits; out holds LONG_INTEGER_TEXT_SIZE characters.
void formatLongInteger(std::uint64_t number, char* out);

// Reports one line of the test-suite log: depth, elapsed time, the line
// text, the score from White's view and the grouped node count.
void dumpPv(int depth, std::int64_t elapsedMilliseconds, const char* lineText, int value,
            std::uint64_t nodeCount, int activeColor);

// Writes the move as "e2-e4" or "e7-e8=Q"; out holds MOVE_TEXT_SIZE characters.
void getMoveDump(Move move, char* out);

// Debug dumps.
void dumpMove(Move move);
void dumpSquare(int square);
void dumpBoardValues(const int values[64]);
void dumpBitboard(Bitboard bitboard, const char* title);

int initializeModuleIo();
int testModuleIo();

#endif
