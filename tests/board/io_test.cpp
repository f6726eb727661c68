/*
 * Checks the text a program writes: which of log file, standard output and standard error a
 * message reaches, and how moves, scores, numbers and boards are spelled. Tests that touch the log
 * run in the LogDirectory fixture, usually setting the mode, calling initializeModuleIo to empty
 * the log, running the action inside capture and comparing both the captured streams and readFile
 * with exact strings. Mode and working directory are process-wide state, so the fixture puts them
 * back. The IoText tests only fill caller-supplied buffers or read tables and need no directory.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "board/io.h"
#include "tests/temporary_directory.h"
#include "tests/test_support.h"

namespace {

struct Output {
    std::string out;
    std::string err;
};

// Redirects both streams while the action runs and returns what each received. Calls must not be
// nested, because googletest allows one capturer per stream at a time.
Output capture(const std::function<void()>& action) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    action();
    Output output;
    output.out = testing::internal::GetCapturedStdout();
    output.err = testing::internal::GetCapturedStderr();
    return output;
}

// A file that cannot be opened yields "<missing>", so a test can tell an absent log from an empty
// one, which yields "". Binary mode keeps line ends as they were written.
std::string readFile(const char* name) {
    std::ifstream in(name, std::ios::binary);
    if (!in) return "<missing>";
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces earlier content. The stream is a temporary that closes at the end of the statement, so
// the text is in the file before the function returns.
void writeFile(const char* name, const std::string& text) {
    std::ofstream(name, std::ios::binary) << text;
}

// Runs each test in a fresh temporary working directory, where the log file
// lands, and restores the working directory and batch mode afterwards.
class LogDirectory : public TemporaryDirectoryTest {
protected:
    // The mode outlives a test: MessagesAreAppended, for one, ends in GUI mode, and without the
    // reset later tests would start in it.
    void TearDown() override {
        TemporaryDirectoryTest::TearDown();
        ::setGuiMode(false);
    }
};

TEST_F(LogDirectory, StartUpEmptiesTheLog) {
    writeFile(LOG_FILE_NAME, "left from an earlier run\n");
    const Output output = capture([] { initializeModuleIo(); });
    EXPECT_EQ(readFile(LOG_FILE_NAME), "");
    EXPECT_EQ(output.out, "");
    EXPECT_EQ(output.err, "");

    // Second case: with no file present, start-up has to create one. Otherwise readFile would
    // return "<missing>" instead of "".
    std::filesystem::remove(LOG_FILE_NAME);
    initializeModuleIo();
    EXPECT_EQ(readFile(LOG_FILE_NAME), "");
}

TEST_F(LogDirectory, RoutingByMode) {
    // The message text holds a '%': formatted text must never be reused as
    // a format.
    struct Case {
        // The last two fields are the expected content of the log and of standard output. Only
        // batch debug text bypasses the file, and only batch mode prints.
        bool gui, report;
        std::string file, out;
    };
    const std::vector<Case> cases = {
        {true, false, "debug 7 100%d\n", ""},
        {true, true, "report 7 100%d\n", ""},
        {false, false, "", "debug 7 100%d\n"},
        {false, true, "report 7 100%d\n", "report 7 100%d\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.gui ? "GUI " : "batch ") + (c.report ? "report" : "debug"));
        setGuiMode(c.gui);
        // Empties the log on each round, so the file comparison sees this case's message alone.
        initializeModuleIo();
        const Output output = capture([&] {
            if (c.report) {
                logReport("report %d %s\n", 7, "100%d");
            } else {
                logDebug("debug %d %s\n", 7, "100%d");
            }
        });
        EXPECT_EQ(readFile(LOG_FILE_NAME), c.file);
        EXPECT_EQ(output.out, c.out);
        EXPECT_EQ(output.err, "");
    }
}

TEST_F(LogDirectory, MessagesAreAppended) {
    setGuiMode(true);
    initializeModuleIo();
    logReport("one\n");
    // No newline here on purpose: "three" must continue the same line, which shows that nothing is
    // inserted between messages and that debug and report text keep their order.
    logDebug("two ");
    logReport("three\n");
    EXPECT_EQ(readFile(LOG_FILE_NAME), "one\ntwo three\n");
}

TEST_F(LogDirectory, LongReportIsWrittenWhole) {
    for (bool gui : {true, false}) {
        setGuiMode(gui);
        initializeModuleIo();
        // The text is 3002 characters with the closing "|\n". The bar marks the end, so a cut
        // anywhere in the message makes the comparison fail.
        const std::string text(3000, 'x');
        const Output output = capture([&] { logReport("%s|\n", text.c_str()); });
        EXPECT_EQ(readFile(LOG_FILE_NAME), text + "|\n");
        EXPECT_EQ(output.out, gui ? "" : text + "|\n");
    }
}

TEST_F(LogDirectory, FileErrors) {
    // Each on a line of its own, so that it cannot run into the next output.
    const std::string openError = "Could not open file 'corvane.log'.\n";
    const std::string closeError = "Could not close file 'corvane.log'.\n";
    // Not every system has this device; without it the cases with failing writes are skipped and
    // the unopenable ones still run.
    const bool haveFullDevice = std::filesystem::exists("/dev/full");
    struct Case {
        bool unopenable;  // else every write to the file fails
        bool gui, report;
        std::string out, err;
    };
    // In GUI mode the error goes to standard error. In batch mode it follows the message on
    // standard output, and batch debug output gives no error because it does not use the file.
    const std::vector<Case> cases = {
        {true, true, false, "", openError},
        {true, true, true, "", openError},
        {true, false, false, "text\n", ""},
        {true, false, true, "text\n" + openError, ""},
        {false, true, false, "", closeError},
        {false, true, true, "", closeError},
        {false, false, true, "text\n" + closeError, ""},
    };
    for (const Case& c : cases) {
        if (!c.unopenable && !haveFullDevice) continue;
        SCOPED_TRACE(std::string(c.unopenable ? "unopenable " : "unwritable ") +
                     (c.gui ? "GUI " : "batch ") + (c.report ? "report" : "debug"));
        // The previous case left a directory or a symbolic link under this name, and creating the
        // next one would fail on it. For a link, only the link is removed, not the device.
        std::filesystem::remove_all(LOG_FILE_NAME);
        // A directory cannot be opened as a file, even by root; the full
        // device accepts the open and refuses the data.
        if (c.unopenable) {
            std::filesystem::create_directory(LOG_FILE_NAME);
        } else {
            std::filesystem::create_symlink("/dev/full", LOG_FILE_NAME);
        }
        setGuiMode(c.gui);
        const Output output = capture([&] {
            initializeModuleIo();  // reports nothing when the file fails
            if (c.report) {
                logReport("text\n");
            } else {
                logDebug("text\n");
            }
        });
        EXPECT_EQ(output.out, c.out);
        EXPECT_EQ(output.err, c.err);
    }
    std::filesystem::remove_all(LOG_FILE_NAME);
}

TEST(IoText, PieceTables) {
    initializeEngineForTests();
    // The index is the piece code. Code 0 is shown as '*', codes 1 to 3 have no letter, and from 4
    // on each even code has the capital and the next odd code the small letter.
    const char names[16] = {'*', 0,   0,   0,   'K', 'k', 'R', 'r',
                            'N', 'n', 'B', 'b', 'P', 'p', 'Q', 'q'};
    // Unlike the names, symbols exist only for the even codes from 4 on, pawn included; the other
    // entries are 0.
    const char symbols[16] = {0, 0, 0, 0, 'K', 0, 'R', 0, 'N', 0, 'B', 0, 'P', 0, 'Q', 0};
    for (int code = 0; code < 16; code++) {
        EXPECT_EQ(pieceName[code], names[code]) << code;
        EXPECT_EQ(pieceSymbol[code], symbols[code]) << code;
    }
}

TEST(IoText, SquareAndMoveText) {
    initializeEngineForTests();
    struct SquareCase {
        int square;
        const char* name;
    };
    for (const SquareCase& c :
         std::vector<SquareCase>{{A1, "a1"}, {H1, "h1"}, {E4, "e4"}, {A8, "a8"}, {H8, "h8"}}) {
        char name[SQUARE_NAME_SIZE];
        getSquareName(c.square, name);
        EXPECT_STREQ(name, c.name);
    }

    struct MoveCase {
        Move move;
        const char* text;
    };
    // The value packed into a move, such as -300 or 12, must not show in the text. The promotion
    // letter is a capital on either side's last rank.
    const std::vector<MoveCase> moves = {
        {getOrdinaryMove(E2, E4), "e2-e4"},        {getMove(G1, F3, 0, -300), "g1-f3"},
        {getPackedMove(E7, E8, QUEEN), "e7-e8=Q"}, {getPackedMove(H7, H8, KNIGHT), "h7-h8=N"},
        {getMove(B2, A1, ROOK, 12), "b2-a1=R"},    {getPackedMove(A2, A1, BISHOP), "a2-a1=B"},
    };
    for (const MoveCase& c : moves) {
        char text[MOVE_TEXT_SIZE];
        getMoveDump(c.move, text);
        EXPECT_STREQ(text, c.text);
    }
}

TEST(IoText, UciValue) {
    struct Case {
        int value;
        const char* text;
    };
    // Up to 29900 either way the value is printed as centipawns; beyond that as a distance to mate
    // in full moves. 29901 is 99 plies from 30000, giving (99 + 1) / 2 = 50, while -29901 gives 99
    // / 2 = 49 with a minus sign.
    const std::vector<Case> cases = {
        {0, "cp 0"},
        {25, "cp 25"},
        {29900, "cp 29900"},
        {-29900, "cp -29900"},
        {29901, "mate 50"},
        {-29901, "mate -49"},
        {30000 - 1, "mate 1"},
        {30000 - 3, "mate 2"},
        {2 - 30000, "mate -1"},
        {4 - 30000, "mate -2"},
        {-30000, "mate 0"},  // the side to move is mated
        // Far outside any score: bounded and without overflow.
        {INT_MAX, "mate -1073726823"},
        {INT_MIN, "mate --1073726824"},
    };
    for (const Case& c : cases) {
        char text[UCI_VALUE_TEXT_SIZE];
        formatUciValue(c.value, text);
        EXPECT_STREQ(text, c.text) << c.value;
    }
}

TEST(IoText, GroupedNumbers) {
    struct Case {
        std::uint64_t number;
        const char* text;
    };
    // Covers both sides of the first comma, 999 and 1000. The largest value has 20 digits and 6
    // commas, so LONG_INTEGER_TEXT_SIZE must leave room for 26 characters and the terminator.
    const std::vector<Case> cases = {
        {0, "0"},
        {7, "7"},
        {100, "100"},
        {999, "999"},
        {1000, "1,000"},
        {12345, "12,345"},
        {123456, "123,456"},
        {1234567, "1,234,567"},
        {UINT64_MAX, "18,446,744,073,709,551,615"},
    };
    for (const Case& c : cases) {
        char text[LONG_INTEGER_TEXT_SIZE];
        formatLongInteger(c.number, text);
        EXPECT_STREQ(text, c.text);
    }
}

TEST_F(LogDirectory, TestSuiteLine) {
    struct Case {
        int depth;
        std::int64_t milliseconds;
        const char* line;
        int value;
        std::uint64_t nodes;
        int color;
        const char* expected;
    };
    const std::int64_t hour = 3600000;
    // Milliseconds are cut, not rounded: 59999 shows as 00:00:59. Hours may grow past two digits,
    // as in 100:01:01. For BLACK the sign of the score flips, so 25 prints as -0.25. 20000 is
    // still a plain score, and 20001 becomes (30000 - 20001 + 1) / 2 = 5000 moves to mate. The
    // last case holds a "%s" that must come out unchanged.
    const std::vector<Case> cases = {
        {7, hour + 2 * 60000 + 5000, "1. e4 e5", 25, 1234567, WHITE,
         "7: 01:02:05 1. e4 e5 (0.25) 1,234,567\n"},
        {1, 0, "1. e4", -133, 0, WHITE, "1: 00:00:00 1. e4 (-1.33) 0\n"},
        {2, 59999, "x", 0, 1000, WHITE, "2: 00:00:59 x (0.00) 1,000\n"},
        {3, 100 * hour + 61999, "x", 0, 1, WHITE, "3: 100:01:01 x (0.00) 1\n"},
        {4, 0, "x", 30000 - 1, 1, WHITE, "4: 00:00:00 x (#1) 1\n"},
        {4, 0, "x", 2 - 30000, 1, WHITE, "4: 00:00:00 x (-#1) 1\n"},
        {4, 0, "x", 30000 - 1, 1, BLACK, "4: 00:00:00 x (-#1) 1\n"},
        {4, 0, "x", 2 - 30000, 1, BLACK, "4: 00:00:00 x (#1) 1\n"},
        {4, 0, "x", 25, 1, BLACK, "4: 00:00:00 x (-0.25) 1\n"},
        {4, 0, "x", 20000, 1, WHITE, "4: 00:00:00 x (200.00) 1\n"},
        {4, 0, "x", 20001, 1, WHITE, "4: 00:00:00 x (#5000) 1\n"},
        // Lowered to 20000 before the sign changes: still a plain score.
        {4, 0, "x", 20001, 1, BLACK, "4: 00:00:00 x (-200.00) 1\n"},
        {4, 0, "x", -20001, 1, BLACK, "4: 00:00:00 x (#5000) 1\n"},
        {5, 0, "1. e4 {100%s}", 0, 0, WHITE, "5: 00:00:00 1. e4 {100%s} (0.00) 0\n"},
    };
    setGuiMode(false);
    for (const Case& c : cases) {
        initializeModuleIo();
        const Output output =
            capture([&] { dumpPv(c.depth, c.milliseconds, c.line, c.value, c.nodes, c.color); });
        EXPECT_EQ(output.out, c.expected);
        // Batch mode sends the line to both places. The log holds just this line because
        // initializeModuleIo ran at the top of the round.
        EXPECT_EQ(readFile(LOG_FILE_NAME), c.expected);
    }
}

TEST_F(LogDirectory, DebugDumps) {
    setGuiMode(false);
    int values[64];
    // Each square holds its own number, so a swapped rank or file shows up. The -5 on a1 covers a
    // negative value.
    for (int square = 0; square < 64; square++) values[square] = square == A1 ? -5 : square;
    std::string board;
    // Builds the expected text from rank 8 down to rank 1, with a space after each value,
    // including the last in a row.
    for (int r = RANK_8; r >= RANK_1; r--) {
        for (int f = FILE_A; f <= FILE_H; f++) {
            board += std::to_string(values[getSquare(f, r)]) + " ";
        }
        board += "\n";
    }
    const std::string longTitle(100, 't');
    struct Case {
        std::function<void()> dump;
        std::string text;
    };
    // A move keeps its value in 16 signed bits, so 40000 comes back as 40000 - 65536 = -25536. The
    // title of 100 characters must be printed whole.
    const std::vector<Case> cases = {
        {[] { dumpSquare(G7); }, "g7\n"},
        {[] { dumpMove(getMove(E7, E8, QUEEN, -5)); }, "e7-e8=Q (-5)\n"},
        {[] { dumpMove(getMove(E2, E4, 0, 40000)); }, "e2-e4 (-25536)\n"},
        {[&] { dumpBoardValues(values); }, "\n" + board + "\n\n"},
        // a1 is the lower left corner, h8 the upper right.
        {[] {
             dumpBitboard((Bitboard{1} << A1) | (Bitboard{1} << H8) | (Bitboard{1} << C2), "set");
         },
         "\n0000000*\n00000000\n00000000\n00000000\n00000000\n00000000\n00*00000\n*"
         "0000000\nset\n\n"},
        {[&] { dumpBitboard(0, longTitle.c_str()); },
         "\n" + std::string("00000000\n") +
             "00000000\n00000000\n00000000\n00000000\n00000000\n"
             "00000000\n00000000\n" +
             longTitle + "\n\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(capture(c.dump).out, c.text);
    }
}

}  // namespace
