/*
 * Runs the built program as a child process on small suites of chess positions and checks what a
 * user would see: exit code, standard output and log. A test joins game texts into a suite, the
 * runner writes it to a scratch directory, starts the program there and collects the results, and
 * the text helpers then pick out or mask what varies between runs, such as times and node counts.
 * The code is compiled only when the macro with the program's path is defined; otherwise the file
 * holds no tests.
 */
#include "frontend/test.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/types.h"
#include "tests/frontend/pgn_fixtures.h"
#include "tests/temporary_directory.h"

#ifdef CORVANE_PROGRAM
namespace {

// exitCode is -1 if the program did not end by a normal exit. Standard error goes to a file of its
// own and is not kept here.
struct SuiteRun {
    int exitCode;
    std::string output;
    std::string log;
};

// A file that cannot be opened reads as an empty string, so a missing log and an empty one look
// the same.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the program in a fresh directory holding the suite file (unless its
// content is null) and returns its exit code, standard output and log.
SuiteRun runSuite(const std::string& name, const char* content, const std::string& switches) {
    // Must live until the return value is built, since the output and log files are read from it
    // there.
    const TemporaryDirectory scratch;
    // The temporary stream closes at the end of this statement, so the content is written out
    // before the program starts. An empty string still creates a file; null does not.
    if (content != nullptr) std::ofstream(scratch.file(name), std::ios::binary) << content;
    // Changing directory first makes relative names, the log among them, land in the scratch
    // directory. The name and switches are not quoted, so they must be plain words for the shell.
    // Input from /dev/null keeps a prompt for RETURN from blocking the run.
    const std::string command = "cd '" + scratch.path + "' && " + CORVANE_PROGRAM + " " + switches +
                                " -t " + name + " > out.txt 2> err.txt < /dev/null";
    const int status = std::system(command.c_str());
    // system() returns a wait status, not the exit code. Only the low 8 bits of an exit code
    // survive, so a program that exits with -1 shows up as 255.
    return SuiteRun{WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(scratch.file("out.txt")),
                    readFile(scratch.file("corvane.log"))};
}

int countOf(const std::string& text, const std::string& part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        count++;
    }
    return count;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Lines "%llu nodes in %ld msec", the totals of each search.
bool isNodeLine(const std::string& line) {
    // A cursor shared by both lambdas, which move it past what they match. The && chain below runs
    // them left to right and stops at the first mismatch.
    std::size_t at = 0;
    auto digits = [&] {
        const std::size_t start = at;
        while (at < line.size() && isDigit(line[at])) at++;
        return at > start;
    };
    auto word = [&](const char* text) {
        const std::size_t length = std::strlen(text);
        if (line.compare(at, length, text) != 0) return false;
        at += length;
        return true;
    };
    return digits() && word(" nodes in ") && digits() && word(" msec") && at == line.size();
}

int countNodeLines(const std::string& output) {
    std::istringstream lines(output);
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        if (isNodeLine(line)) count++;
    }
    return count;
}

// "1,234,567": digits in groups of three behind the first group.
bool isGroupedNumber(const std::string& text) {
    if (text.empty() || !isDigit(text[0])) return false;
    // Each group behind the first adds four characters, a comma and three digits, so the length
    // modulo 4 is the size of the first group: "1,234,567" has 9 characters, giving 1. A multiple
    // of 4, as in "1234", cannot be well formed and is rejected.
    const std::size_t first = text.size() % 4 == 0 ? 0 : text.size() % 4;
    if (first == 0 || first > 3) return false;
    for (std::size_t i = 0; i < text.size(); i++) {
        const bool comma = i >= first && (i - first) % 4 == 0;
        if (comma ? text[i] != ',' : !isDigit(text[i])) return false;
    }
    return true;
}

// The last lines: the summary, the list and the program's farewell.
std::string summaryOf(const std::string& output) {
    // Without a summary the result is empty, so comparisons fail and print rather than throw.
    const std::size_t at = output.rfind("\nTestsuite '");
    return at == std::string::npos ? "" : output.substr(at);
}

// The summary with a non-zero node total, when grouped correctly, as "N".
std::string summaryWithNodesHidden(const std::string& output) {
    std::string summary = summaryOf(output);
    const std::size_t start = summary.find(" solved, ");
    const std::size_t end = summary.find(" nodes\n");
    // 9 is the length of " solved, ". The last condition keeps the unsigned subtraction below from
    // wrapping.
    if (start == std::string::npos || end == std::string::npos || end < start + 9) return summary;
    const std::string nodes = summary.substr(start + 9, end - start - 9);
    // Zero or a badly grouped total stays visible, so a comparison with "N" fails on it.
    if (nodes != "0" && isGroupedNumber(nodes)) summary.replace(start + 9, nodes.size(), "N");
    return summary;
}

// A line of the test log: "depth: hh:mm:ss line (value) nodes".
bool hasPvLine(const std::string& output, const std::string& line, const std::string& value) {
    std::istringstream lines(output);
    std::string text;
    while (std::getline(lines, text)) {
        std::size_t i = 0;
        while (i < text.size() && isDigit(text[i])) i++;
        if (i == 0 || text.compare(i, 2, ": ") != 0) continue;
        // "hh:mm:ss" and its trailing space make 9 characters. In "3: 00:00:00 1. Rd8# (#1) 1,234"
        // i is 1, so the time starts at 3 and the rest at 12.
        const std::string time = text.substr(i + 2, 9);
        if (time.size() < 9 || !isDigit(time[0]) || !isDigit(time[1]) || time[2] != ':' ||
            !isDigit(time[3]) || !isDigit(time[4]) || time[5] != ':' || !isDigit(time[6]) ||
            !isDigit(time[7]) || time[8] != ' ') {
            continue;
        }
        const std::string rest = text.substr(i + 11);
        const std::string expected = line + " (" + value + ") ";
        if (rest.compare(0, expected.size(), expected) == 0 &&
            isGroupedNumber(rest.substr(expected.size()))) {
            return true;
        }
    }
    return false;
}

const char* const BACK_RANK = "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1";
// Either rook mates on the eighth rank, so a complete solution has to list both.
const char* const TWO_ROOKS = "6k1/5ppp/8/8/8/8/5PPP/R2R2K1 w - - 0 1";
const char* const SCHOLAR = "r1bqkbnr/pppp1ppp/2n5/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 2 4";
const char* const BLACK_MATES = "3r2k1/8/8/8/8/8/5PPP/6K1 b - - 0 1";

// The closing blank line separates games, so results can be joined into one suite. Mate problems
// are marked through the white player's name, as in "W [#1]".
std::string game(const std::string& white, const std::string& fen, const std::string& moves) {
    return "[Event \"fixture\"]\n[White \"" + white + "\"]\n[Black \"B\"]\n[SetUp \"1\"]\n[FEN \"" +
           fen + "\"]\n\n" + moves + "\n\n";
}

}  // namespace

TEST(Testsuite, NoGames) {
    const SuiteRun run = runSuite("empty.pgn", "", "");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output,
              "\nProcessing file 'empty.pgn' [0 game(s)]\n"
              "\nTestsuite 'empty.pgn': 0/0 solved, 0 nodes\n"
              "Not solved: \n"
              "Main thread terminated.\n");
    // Reports land in the log as well; the farewell is a debug message.
    EXPECT_EQ(run.log,
              "\nProcessing file 'empty.pgn' [0 game(s)]\n"
              "\nTestsuite 'empty.pgn': 0/0 solved, 0 nodes\n"
              "Not solved: \n");
}

// Unlike an empty suite, a missing one makes the program fail, and it leaves both output and log
// empty.
TEST(Testsuite, MissingFileWritesNothing) {
    const SuiteRun run = runSuite("missing.pgn", nullptr, "");
    EXPECT_EQ(run.exitCode, 255);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.log, "");
}

TEST(Testsuite, AllSolvedWithTheirLogLines) {
    const std::string suite = game("W", BACK_RANK, "1. Rd8#") +
                              game("W", BLACK_MATES, "1... Rd1#") + game("W", SCHOLAR, "4. Qxf7#");
    const SuiteRun run = runSuite("solved.pgn", suite.c_str(), "");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.output.find("\nProcessing file 'solved.pgn' [3 game(s)]\n"), std::string::npos);
    EXPECT_NE(run.output.find("\n1 (3): W-B\n******k*\n*****ppp\n"), std::string::npos);
    EXPECT_NE(run.output.find("*****PPP\n***R**K*\nWhite to move\n"), std::string::npos);
    EXPECT_NE(run.output.find("\n2 (3): W-B\n"), std::string::npos);
    // One line per new best move: depth, time, line, score from White's view, nodes.
    EXPECT_TRUE(hasPvLine(run.output, "1. Rd8#", "#1")) << run.output;
    EXPECT_TRUE(hasPvLine(run.output, "1... Rd1#", "-#1")) << run.output;
    EXPECT_TRUE(hasPvLine(run.output, "4. Qxf7#", "#1")) << run.output;
    EXPECT_EQ(countNodeLines(run.output), 3) << run.output;
    EXPECT_EQ(countOf(run.output, " msec\n"), 3);
    EXPECT_EQ(summaryWithNodesHidden(run.output),
              "\nTestsuite 'solved.pgn': 3/3 solved, N nodes\nNot solved: \n"
              "Main thread terminated.\n");
    EXPECT_NE(run.log.find("Not solved: \n"), std::string::npos);
}

TEST(Testsuite, UnsolvedPositionsAreListed) {
    const std::string suite = game("W", BACK_RANK, "1. Rd8#") +
                              // Not the move the engine finds.
                              game("W", BACK_RANK, "1. h3") +
                              // No solutions, and no moves: no diagram.
                              game("W", SCHOLAR, "*") +
                              // A position that cannot be searched: no king.
                              game("W", "8/8/8/8/8/8/8/8 w - - 0 1", "1. e4") +
                              game("W", "not a fen", "1. e4") +
                              game("W", TWO_ROOKS, "1. Rd8# (1. Ra8#)");
    const SuiteRun run = runSuite("unsolved.pgn", suite.c_str(), "");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(summaryWithNodesHidden(run.output),
              "\nTestsuite 'unsolved.pgn': 2/6 solved, N nodes\nNot solved: 2 3 4 5 \n"
              "Main thread terminated.\n");
    EXPECT_NE(run.output.find("\n3 (6): W-B\n"), std::string::npos);
    EXPECT_EQ(run.output.find("\n3 (6): W-B\nr1bqkbnr"), std::string::npos);
    // Only the four positions that could be searched were.
    EXPECT_EQ(countNodeLines(run.output), 4);
    EXPECT_EQ(countOf(run.output, " msec\n"), 4);
    // Diagrams appear for games 1, 2 and 6: game 3 has no moves, and 4 and 5 have no usable
    // position.
    EXPECT_EQ(countOf(run.output, "White to move\n"), 3);
}

TEST(Testsuite, MateProblems) {
    const std::string suite =
        game("Morphy [#2]", "kbK5/pp6/1P6/8/8/8/8/R7 w - - 0 1", "1. Ra6 bxa6 2. b7#") +
        // Two mates in one, one listed: not solved, and never listed.
        game("W [#1]", TWO_ROOKS, "1. Rd8#") + game("W [#1]", TWO_ROOKS, "1. Rd8# (1. Ra8#)") +
        // No digits: a mate in 0, solved only without moves.
        game("W [#]", BACK_RANK, "*") + game("W [#]", BACK_RANK, "1. Rd8#") +
        game("[#2] invalid", "8/8/8/8/8/8/8/8 w - - 0 1", "*") + game("W", BACK_RANK, "1. h3");
    const SuiteRun run = runSuite("mates.pgn", suite.c_str(), "");
    EXPECT_EQ(run.exitCode, 0);
    // Solved are games 1, 3 and 4. Games 2, 5 and 6 fail as mate problems, which count in the
    // total but not in the list; game 7 is an ordinary position and is listed.
    EXPECT_EQ(summaryWithNodesHidden(run.output),
              "\nTestsuite 'mates.pgn': 3/7 solved, N nodes\nNot solved: 7 \n"
              "Main thread terminated.\n");
    EXPECT_NE(run.output.find(" 1. Ra6 "), std::string::npos);
}

// Skipped games still get their header, but they are neither searched nor listed as unsolved. The
// second run shows that a mate problem is solved despite the switch.
TEST(Testsuite, DumpSwitchSkipsNormalPositions) {
    const std::string suite = game("W", BACK_RANK, "1. Rd8#") + game("W", BACK_RANK, "1. h3") +
                              game("W", "8/8/8/8/8/8/8/8 w - - 0 1", "*");
    const SuiteRun run = runSuite("dump.pgn", suite.c_str(), "-d");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(summaryOf(run.output),
              "\nTestsuite 'dump.pgn': 0/3 solved, 0 nodes\nNot solved: \nMain thread "
              "terminated.\n");
    EXPECT_EQ(countOf(run.output, " msec\n"), 0);
    EXPECT_NE(run.output.find("\n3 (3): W-B\n"), std::string::npos);

    const SuiteRun mates =
        runSuite("dumpmates.pgn", game("W [#1]", BACK_RANK, "1. Rd8#").c_str(), "-d");
    EXPECT_NE(summaryOf(mates.output).find("1/1 solved"), std::string::npos);
}

TEST(Testsuite, LongListOfUnsolvedPositions) {
    // More unsolved positions than one report holds: the list comes whole.
    std::string suite;
    std::string expected;
    for (int i = 1; i <= 300; i++) {
        suite += game("W", "8/8/8/8/8/8/8/8 w - - 0 1", "*");
        expected += std::to_string(i) + " ";
    }
    const SuiteRun run = runSuite("long.pgn", suite.c_str(), "");
    EXPECT_EQ(run.exitCode, 0);
    // The 300 numbers with their spaces take 9*2 + 90*3 + 201*4 = 1092 characters.
    EXPECT_EQ(summaryOf(run.output), "\nTestsuite 'long.pgn': 0/300 solved, 0 nodes\nNot solved: " +
                                         expected + "\nMain thread terminated.\n");
    EXPECT_NE(run.log.find("Not solved: " + expected + "\n"), std::string::npos);
}

TEST(Testsuite, MoreSolutionsThanAMovelistHolds) {
    // Only the first 250 listed moves count: a solution listed behind them
    // is lost, and the list never runs past its end.
    struct Case {
        std::string moves;
        std::string summary;
    };
    std::string repeated = "1. Rd8#";
    for (int i = 0; i < 600; i++) repeated += " (1. Rd8#)";
    std::string lateSolution = "1. h3";
    // Together with the first h3 the loop yields exactly MAX_MOVES entries, so Rd8# is the first
    // one that no longer fits. This relies on repeated moves taking a place each.
    for (int i = 1; i < MAX_MOVES; i++) lateSolution += " (1. h3)";
    lateSolution += " (1. Rd8#)";
    const std::vector<Case> cases = {
        {repeated, "1/1 solved, N nodes\nNot solved: \n"},
        {lateSolution, "0/1 solved, N nodes\nNot solved: 1 \n"},
    };
    for (const Case& c : cases) {
        const SuiteRun run = runSuite("many.pgn", game("W", BACK_RANK, c.moves).c_str(), "");
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(summaryWithNodesHidden(run.output),
                  "\nTestsuite 'many.pgn': " + c.summary + "Main thread terminated.\n");
    }
}

TEST(Testsuite, SelfTestFailsWithoutItsSuite) {
    const SuiteRun run = runSuite("unused.pgn", nullptr, "-m");
    EXPECT_EQ(run.exitCode, 255);
    const std::string failed = "\n##### Moduletest failed! #####\n";
    // Stops the test here on short output; the subtraction below would otherwise wrap and substr
    // throw.
    ASSERT_GE(run.output.size(), failed.size());
    EXPECT_EQ(run.output.substr(run.output.size() - failed.size()), failed);
    EXPECT_NE(run.output.find("Module Pgn tested successfully.\n"), std::string::npos);
    EXPECT_EQ(run.output.find("Module Test tested"), std::string::npos);
}

// The unreadable move stops the whole run, so even the solved first game gets no summary. The
// message quotes the text from the bad move onwards.
TEST(Testsuite, IllegalMoveEndsTheProgram) {
    const std::string suite = game("W", BACK_RANK, "1. Rd8#") + game("W", BACK_RANK, "1. Rd9 Kf8");
    const SuiteRun run = runSuite("illegal.pgn", suite.c_str(), "");
    EXPECT_EQ(run.exitCode, 255);
    EXPECT_NE(run.output.find("### Illegal move: Rd9 Kf8\n"), std::string::npos);
    EXPECT_NE(run.output.find("\nProgram halted. Hit RETURN to continue."), std::string::npos);
    EXPECT_EQ(run.output.find("Testsuite '"), std::string::npos);
}
#endif
