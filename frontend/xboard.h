// The protocol module: the UCI dialogue with a chess interface on standard
// input and output, its command loop, options, time allotment and search
// reports.
#ifndef CORVANE_FRONTEND_XBOARD_H
#define CORVANE_FRONTEND_XBOARD_H

#include <cstdint>

#include "board/types.h"

// The version text of the "id name" line.
extern const char* programVersion;

// Buffers that receive tokens; a longer token is cut to one less.
constexpr int UCI_TOKEN_SIZE = 256;

// Longest command line handled; a longer one is discarded whole.
constexpr int UCI_MAX_LINE_LENGTH = 1 << 20;

// ---------------------------------------------------------------- loop

// Reads and handles commands until "quit" or the end of standard input.
void acceptGuiCommands();

// Handles one trimmed command line; 0 after "quit", else 1. The caller holds
// the GUI search mutex.
int processUciCommand(char* command);

// ---------------------------------------------------------------- output

// Formats one line (at most 4095 characters), writes it with a line feed to
// standard output and flushes it. Replies use the first, "info" lines the
// second. After "quit" nothing is written.
void sendToXboard(const char* format, ...) __attribute__((format(printf, 1, 2)));
void sendToXboardNonDebug(const char* format, ...) __attribute__((format(printf, 1, 2)));

// ---------------------------------------------------------------- tokens

// Copies token number `number` (from 0) of the text into out (UCI_TOKEN_SIZE
// characters): a run up to white space outside braces, braces included,
// trimmed.
void getTokenByNumber(const char* text, int number, char* out);

// The keyword's first occurrence as a whole word, or null.
const char* getUciToken(const char* text, const char* keyword);

// Skips white space and copies the following run of other characters into
// out (UCI_TOKEN_SIZE characters, empty when nothing follows); returns the
// text just after the run.
const char* getNextUciToken(const char* text, char* out);

// A decimal number as the C library reads it (white space, a sign, digits up
// to the first other character; 0 without digits), clamped to the int range.
int parseUciNumber(const char* text);

// The number in the token after the keyword, clamped to the int range; 0
// when the token holds no digits, fallback when the keyword is absent.
int getUciNumber(const char* text, const char* keyword, int fallback);

// ---------------------------------------------------------------- search

// Milliseconds for the next search from the last "go": its time target
// (nonzero flag) or its hard limit (0); 0 means no limit.
std::int64_t determineCalculationTime(int target);

// The search-event handler of thread 0: "info" lines and "bestmove".
void handleSearchEvent(int eventId, Variation* variation);

// The last "info" line and the "bestmove" answer of the Variation's search.
void sendBestmoveInfo(Variation* variation);

// The first moves of the principal variation as UCI text, newly allocated
// (256 characters); the caller frees it.
char* getUciPv(const Variation* variation);

int initializeModuleXboard();
int testModuleXboard();

#endif
