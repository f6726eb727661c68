/*
 * Turns engine data into text and routes it to standard output or the log file. logDebug uses one
 * of the two, depending on the GUI flag, while logReport writes to the file in both modes and to
 * standard output only outside GUI mode. The formatting functions fill buffers owned by the
 * caller, and the dump functions build their text first and hand it over in one call.
 * initializeModuleIo must run before the piece letters are used, and it empties the log.
 */
#include "board/io.h"

#include <atomic>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/tools.h"

// Indexed by piece code with colour: upper case for White, lower case for Black.
char pieceName[16];
// Indexed by piece type without colour, as getNewPiece delivers it for promotions.
char pieceSymbol[16];

namespace {

// One report text normally fits here; a longer one goes through the heap.
constexpr int REPORT_BUFFER_SIZE = 1024;

// Set once at start-up; relaxed, since every thread logs.
std::atomic<bool> guiMode{false};

bool inGuiMode() { return guiMode.load(std::memory_order_relaxed); }

// Under a GUI standard output carries protocol lines only, so the log
// file's own troubles go to standard error there.
void reportLogFileError(bool guiMode, bool whileOpening) {
    std::FILE* stream = guiMode ? stderr : stdout;
    if (whileOpening) {
        std::fprintf(stream, "Could not open file '%s'.\n", LOG_FILE_NAME);
    } else {
        std::fprintf(stream, "Could not close file '%s'.\n", LOG_FILE_NAME);
    }
}

void closeLogFile(std::FILE* file, bool guiMode) {
    if (std::fclose(file) != 0) reportLogFileError(guiMode, false);
}

}  // namespace

void setGuiMode(bool gui) { guiMode.store(gui, std::memory_order_relaxed); }

// Opens and closes the file on each call, so the text has left the program's buffers when the call
// returns.
void logDebug(const char* format, ...) {
    const bool guiMode = inGuiMode();
    va_list args;
    va_start(args, format);
    if (!guiMode) {
        std::vprintf(format, args);
    } else if (std::FILE* file = std::fopen(LOG_FILE_NAME, "a")) {
        std::vfprintf(file, format, args);
        // A failed flush drops the text, so it counts as a failed close.
        const bool flushed = std::fflush(file) == 0;
        // fclose comes first in the condition so that the file is closed even after a failed
        // flush.
        if (std::fclose(file) != 0 || !flushed) reportLogFileError(guiMode, false);
    } else {
        reportLogFileError(guiMode, true);
    }
    va_end(args);
}

void logReport(const char* format, ...) {
    const bool guiMode = inGuiMode();
    std::FILE* file = std::fopen(LOG_FILE_NAME, "a");

    char buffer[REPORT_BUFFER_SIZE];
    char* text = buffer;
    va_list args;
    va_start(args, format);
    va_list retry;
    // The first vsnprintf uses up args, so a second pass over the same arguments needs its own
    // copy.
    va_copy(retry, args);
    // The length leaves out the terminator: 1023 characters still fit the buffer, 1024 go to the
    // heap with 1025 bytes.
    const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    // After a formatting error the buffer content is not reliable, so an empty text is written.
    if (length < 0) {
        buffer[0] = '\0';
    } else if (length >= REPORT_BUFFER_SIZE) {
        // Too long for the buffer (the list of unsolved test positions can
        // be): written whole, or cut to the buffer if the heap is exhausted.
        const std::size_t needed = static_cast<std::size_t>(length) + 1;
        if (char* whole = static_cast<char*>(std::malloc(needed))) {
            std::vsnprintf(whole, needed, format, retry);
            text = whole;
        }
    }
    va_end(retry);
    va_end(args);

    // The text is already formatted; fputs keeps a percent sign in it from being read as a format
    // again.
    if (!guiMode) std::fputs(text, stdout);
    if (file == nullptr) {
        reportLogFileError(guiMode, true);
    } else {
        std::fputs(text, file);
        closeLogFile(file, guiMode);
    }
    if (text != buffer) std::free(text);
}

// Square 28, for example, has file 4 and rank 3 and becomes "e4".
void getSquareName(int square, char out[SQUARE_NAME_SIZE]) {
    out[0] = static_cast<char>('a' + file(square));
    out[1] = static_cast<char>('1' + rank(square));
    out[2] = '\0';
}

// Mate scores count plies from 30000, but the protocol wants moves: 29999 gives (30001 - 29999) /
// 2 = 1, 29997 gives 2, and -29998 gives "mate -1". Values from -29900 to 29900 are written as
// centipawns.
void formatUciValue(int value, char* out) {
    if (value > 29900) {
        std::snprintf(out, UCI_VALUE_TEXT_SIZE, "mate %d", (30001 - value) / 2);
    } else if (value < -29900) {
        // The side to move mated on the board is "mate 0", not "mate -0".
        const int moves = (value + 30000) / 2;
        std::snprintf(out, UCI_VALUE_TEXT_SIZE, moves == 0 ? "mate %d" : "mate -%d", moves);
    } else {
        std::snprintf(out, UCI_VALUE_TEXT_SIZE, "cp %d", value);
    }
}

// Groups digits by thousands; out needs room for LONG_INTEGER_TEXT_SIZE characters. 1234567 has 7
// digits and 6 / 3 = 2 commas, so 9 characters are filled from the right.
void formatLongInteger(std::uint64_t number, char* out) {
    char digits[LONG_INTEGER_TEXT_SIZE];
    const int length = std::snprintf(digits, sizeof digits, "%" PRIu64, number);
    const int total = length + (length - 1) / 3;
    out[total] = '\0';
    int target = total - 1;
    for (int source = length - 1, copied = 1; source >= 0; source--, copied++) {
        out[target--] = digits[source];
        // The test on source prevents a leading comma when the digits divide evenly into threes,
        // as in 123.
        if (copied % 3 == 0 && source > 0) out[target--] = ',';
    }
}

void dumpPv(int depth, std::int64_t elapsedMilliseconds, const char* lineText, int value,
            std::uint64_t nodeCount, int activeColor) {
    // 3725000 milliseconds are 3725 seconds and print as 01:02:05.
    const long long seconds = elapsedMilliseconds / 1000;
    char timeText[64];
    std::snprintf(timeText, sizeof timeText, "%02lld:%02lld:%02lld", seconds / 3600,
                  (seconds / 60) % 60, seconds % 60);

    // Scores from White's view; 64 bits so that negating never overflows.
    long long whiteValue = value;
    if (activeColor == BLACK) {
        // Winning and losing mate scores are an odd and an even number of plies from 30000, so a
        // plain sign change would round wrongly. Black's mate in one, 29999, becomes 29998 and
        // then -29998, which prints as "-#1"; without this step it would be "-#0".
        if (whiteValue > 20000) whiteValue--;
        whiteValue = -whiteValue;
    }
    char valueText[32];
    if (whiteValue > 20000) {
        std::snprintf(valueText, sizeof valueText, "#%lld", (30001 - whiteValue) / 2);
    } else if (whiteValue < -20000) {
        std::snprintf(valueText, sizeof valueText, "-#%lld", (whiteValue + 30000) / 2);
    } else {
        std::snprintf(valueText, sizeof valueText, "%.2f", static_cast<double>(whiteValue) / 100);
    }

    char nodesText[LONG_INTEGER_TEXT_SIZE];
    formatLongInteger(nodeCount, nodesText);
    logReport("%d: %s %s (%s) %s\n", depth, timeText, lineText, valueText, nodesText);
}

// Writes "e2-e4", or "e7-e8=Q" for a promotion; out must hold MOVE_TEXT_SIZE characters.
void getMoveDump(Move move, char* out) {
    char from[SQUARE_NAME_SIZE], to[SQUARE_NAME_SIZE];
    getSquareName(getFromSquare(move), from);
    getSquareName(getToSquare(move), to);
    const int promotion = getNewPiece(move);
    if (promotion == 0) {
        std::snprintf(out, MOVE_TEXT_SIZE, "%s-%s", from, to);
    } else {
        std::snprintf(out, MOVE_TEXT_SIZE, "%s-%s=%c", from, to, pieceSymbol[promotion]);
    }
}

void dumpMove(Move move) {
    char text[MOVE_TEXT_SIZE];
    getMoveDump(move, text);
    logDebug("%s (%d)\n", text, getSignedMoveValue(move));
}

void dumpSquare(int square) {
    char name[SQUARE_NAME_SIZE];
    getSquareName(square, name);
    logDebug("%s\n", name);
}

void dumpBoardValues(const int values[64]) {
    // Up to 11 characters and a blank per number, a line feed per rank.
    char text[64 * 12 + 8 + 1];
    std::size_t end = 0;
    text[0] = '\0';
    for (int r = RANK_8; r >= RANK_1; r--) {
        for (int f = FILE_A; f <= FILE_H; f++) {
            appendBoundedText(text, sizeof text, &end, "%i ", values[getSquare(f, r)]);
        }
        appendBoundedText(text, sizeof text, &end, "\n");
    }
    logDebug("\n%s\n\n", text);
}

// Prints rank 8 first, as seen from White's side, with a star for each set bit.
void dumpBitboard(Bitboard bitboard, const char* title) {
    char board[8 * 9 + 1];
    int end = 0;
    for (int r = RANK_8; r >= RANK_1; r--) {
        for (int f = FILE_A; f <= FILE_H; f++) {
            board[end++] = ((bitboard >> getSquare(f, r)) & 1) != 0 ? '*' : '0';
        }
        board[end++] = '\n';
    }
    board[end] = '\0';
    // The title is printed behind the board, so any length is safe.
    logDebug("\n%s%s\n\n", board, title);
}

int initializeModuleIo() {
    // Codes without a letter stay zero bytes, which would end a text early wherever they are
    // printed into one.
    std::memset(pieceName, 0, sizeof pieceName);
    std::memset(pieceSymbol, 0, sizeof pieceSymbol);
    pieceName[NO_PIECE] = '*';
    pieceName[WHITE_KING] = 'K';
    pieceName[BLACK_KING] = 'k';
    pieceName[WHITE_ROOK] = 'R';
    pieceName[BLACK_ROOK] = 'r';
    pieceName[WHITE_KNIGHT] = 'N';
    pieceName[BLACK_KNIGHT] = 'n';
    pieceName[WHITE_BISHOP] = 'B';
    pieceName[BLACK_BISHOP] = 'b';
    pieceName[WHITE_PAWN] = 'P';
    pieceName[BLACK_PAWN] = 'p';
    pieceName[WHITE_QUEEN] = 'Q';
    pieceName[BLACK_QUEEN] = 'q';
    pieceSymbol[KING] = 'K';
    pieceSymbol[ROOK] = 'R';
    pieceSymbol[KNIGHT] = 'N';
    pieceSymbol[BISHOP] = 'B';
    pieceSymbol[PAWN] = 'P';
    pieceSymbol[QUEEN] = 'Q';

    // Every run starts with an empty log.
    if (std::FILE* file = std::fopen(LOG_FILE_NAME, "w")) std::fclose(file);
    return 0;
}

int testModuleIo() {
    char text[LONG_INTEGER_TEXT_SIZE];
    formatLongInteger(123, text);
    formatLongInteger(1234, text);
    formatLongInteger(1234567, text);
    return 0;
}
