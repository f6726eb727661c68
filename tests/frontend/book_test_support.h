// Book tests: a fresh working directory per test, whole files as bytes, and
// books built from positions reached by coordinate moves.
#ifndef CORVANE_TESTS_FRONTEND_BOOK_TEST_SUPPORT_H
#define CORVANE_TESTS_FRONTEND_BOOK_TEST_SUPPORT_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/movegeneration.h"
#include "board/position.h"
#include "frontend/book.h"
#include "frontend/corvane.h"
#include "tests/temporary_directory.h"
#include "tests/test_support.h"

constexpr const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// A file that cannot be opened gives a marker, so that it compares differently from an empty one.
inline std::string readBytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    if (!in) return "<missing>";
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Replaces the whole content. The temporary stream closes at the end of the statement, so the
// bytes are out before the book opens the file.
inline void writeBytes(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
}

// The bytes as text: "0c 07 01 00".
inline std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    // Taken as unsigned, a byte such as 0xc7 gives the digits 12 and 7 and not a negative index.
    for (unsigned char byte : bytes) {
        if (!text.empty()) text += ' ';
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

// Lowest byte first: 359 = 0x0167 in 2 bytes gives 67 01. Higher bytes that do not fit are
// dropped; size may be at most 8.
inline std::string littleEndian(std::uint64_t value, int size) {
    std::string bytes;
    for (int i = 0; i < size; i++) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

// The position after the coordinate moves from the FEN.
inline Position positionAfter(const std::vector<std::string>& moves, const char* fen = START_FEN) {
    // One object serves all calls, so it must be set up afresh each time; callers get the position
    // by value.
    static Variation variation;
    initializeVariation(&variation, fen);
    for (const std::string& move : moves) {
        makeMove(&variation, moveFromText(move));
        // The position reached becomes the base for the next move. Moves are played as given, with
        // no check for legality here.
        setBasePosition(&variation, &variation.singlePosition);
    }
    return variation.singlePosition;
}

// The legal moves of that position.
inline Movelist legalMovesAfter(const std::vector<std::string>& moves,
                                const char* fen = START_FEN) {
    static Variation variation;
    const Position position = positionAfter(moves, fen);
    initializeVariation(&variation, fen);
    // Replaces the FEN's position, set just before, by the one after the moves.
    setBasePosition(&variation, &position);
    Movelist legal;
    getLegalMoves(&variation, &legal);
    return legal;
}

// The options are global, so they are saved before xboardMode is switched off and put back at the
// end; otherwise the change would reach later tests.
class BookDirectory : public TemporaryDirectoryTest {
protected:
    void SetUp() override {
        TemporaryDirectoryTest::SetUp();
        savedOptions = commandlineOptions;
        commandlineOptions.xboardMode = 0;
    }
    void TearDown() override {
        TemporaryDirectoryTest::TearDown();
        commandlineOptions = savedOptions;
    }

    CommandlineOptions savedOptions{};
};

#endif
