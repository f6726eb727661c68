/*
 * Tests the job that turns a PGN game database into the opening-book files book.bki and book.bkm,
 * mostly by running the program through the shell and checking its exit code, its output and the
 * bytes of the files. The fixture games are kept as move lists: pgnText writes them out as the
 * database, and expectedCounts replays the same lists to work out what the book must hold. The
 * failure tests build a good book first, keep its bytes, provoke one failure and compare the bytes
 * again. Some tests call the book functions in this process instead, with standard output
 * captured. File names are relative to the working directory, so each run in a test sees the files
 * that earlier runs left there.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "board/movegeneration.h"
#include "frontend/book.h"
#include "frontend/bookfile.h"
#include "frontend/pgn.h"
#include "frontend/san.h"
#include "tests/frontend/book_test_support.h"

namespace {

// The result is PGN text, one of 1-0, 0-1, 1/2-1/2 or *. An empty fen means the initial position,
// and a filled one makes pgnText add the SetUp and FEN tags and expectedCounts leave the game out.
struct FixtureGame {
    std::string white, black, result, fen;  // fen only for a SetUp game
    std::vector<Move> moves;
};

std::vector<Move> coordinateMoves(const std::vector<std::string>& texts) {
    std::vector<Move> moves;
    for (const std::string& text : texts) moves.push_back(moveFromText(text));
    return moves;
}

// A game of random legal moves, the same for the same seed.
std::vector<Move> randomGame(std::uint64_t seed, int plies) {
    // The statics are shared by all calls, so each attempt starts with initializeVariation to drop
    // what the previous game left.
    static Variation variation;
    static std::uint16_t history[HISTORY_SIZE];
    while (true) {
        initializeVariation(&variation, START_FEN);
        variation.historyValue = history;
        std::vector<Move> moves;
        // Each attempt takes the next seed, so a game that ends early is replaced by that of seed
        // + 1. Neighbouring seeds can therefore return the same game.
        std::uint64_t state = seed++;
        for (int ply = 0; ply < plies; ply++) {
            Movelist legal;
            getLegalMoves(&variation, &legal);
            if (legal.numberOfMoves == 0) break;
            state = state * 6364136223846793005u + 1442695040888963407u;
            // The multiplier and the increment are both odd, so the lowest bit of the state merely
            // alternates. The choice uses the upper 31 bits instead. Only the low 16 bits of the
            // move are kept, the width of the move in the model's key.
            const Move move = legal.moves[(state >> 33) % legal.numberOfMoves] & 0xFFFF;
            moves.push_back(move);
            makeMove(&variation, move);
            setBasePosition(&variation, &variation.singlePosition);
        }
        // A game that ran out of legal moves before the wanted length is dropped whole, so callers
        // can index up to plies - 1, as the ply 51 check does with moves[50].
        if (static_cast<int>(moves.size()) == plies) return moves;
    }
}

std::string pgnText(const FixtureGame& game) {
    static Variation variation;
    static std::uint16_t history[HISTORY_SIZE];
    const char* fen = game.fen.empty() ? START_FEN : game.fen.c_str();
    std::string text = "[Event \"fixture\"]\n[White \"" + game.white + "\"]\n[Black \"" +
                       game.black + "\"]\n[Result \"" + game.result + "\"]\n";
    if (!game.fen.empty()) text += "[SetUp \"1\"]\n[FEN \"" + game.fen + "\"]\n";
    text += "\n";
    initializeVariation(&variation, fen);
    variation.historyValue = history;
    int number = 1;
    for (std::size_t i = 0; i < game.moves.size(); i++) {
        const bool white = variation.singlePosition.activeColor == WHITE;
        // The number is written before White's moves and goes up after Black's. The set-up game
        // has Black to move first and comes out as "1... h6 2. h4 1-0".
        if (white) text += std::to_string(number) + ". ";
        if (!white && i == 0) text += std::to_string(number) + "... ";
        char san[SAN_TEXT_SIZE];
        // The move text depends on the position before the move, so it is generated before
        // makeMove.
        generateMoveText(&variation, game.moves[i], san);
        text += std::string(san) + (i % 8 == 7 ? "\n" : " ");
        makeMove(&variation, game.moves[i]);
        setBasePosition(&variation, &variation.singlePosition);
        if (!white) number++;
    }
    // The blank line at the end separates this game from the next, which lets fixtureText simply
    // join the games.
    return text + game.result + "\n\n";
}

// The three 1.e4 games with the three results, an unfinished game, a set-up
// game, and games of 30 and 80 plies.
std::vector<FixtureGame> fixtureGames() {
    // The order and the number of games matter: tests pick games by index (3 is the unfinished
    // one, 4 the set-up one, 6 the one of 80 plies) and expect "7 game(s)" in the output. Add new
    // games at the end and adjust those numbers.
    return {
        {"One", "Zero", "1-0", "", coordinateMoves({"e2e4", "c7c5", "g1f3", "d7d6"})},
        {"Zero", "One", "0-1", "", coordinateMoves({"e2e4", "e7e5", "g1f3", "b8c6"})},
        {"Half", "Half", "1/2-1/2", "", coordinateMoves({"e2e4", "e7e6", "d2d4", "d7d5"})},
        {"Star", "Game", "*", "", coordinateMoves({"a2a3", "a7a6"})},
        {"SetUp", "Game", "1-0", "rnbqkbnr/pppppppp/8/8/8/7P/PPPPPPP1/RNBQKBNR b KQkq - 0 1",
         coordinateMoves({"h7h6", "h3h4"})},
        {"Thirty", "Plies", "1-0", "", randomGame(30, 30)},
        {"Eighty", "Plies", "0-1", "", randomGame(80, 80)},
    };
}

std::string fixtureText(const std::vector<FixtureGame>& games) {
    std::string text;
    for (const FixtureGame& game : games) text += pgnText(game);
    return text;
}

// Totals for one move in one position. The score is seen from the side that makes the move: a win
// adds 1, a loss subtracts 1 and a draw adds nothing.
struct Counters {
    int count = 0;
    int score = 0;
};
using BookModel = std::map<std::pair<std::uint64_t, std::uint16_t>, Counters>;

// What the book should count: 50 plies of the games with a result that
// start from the initial position.
BookModel expectedCounts(const std::vector<FixtureGame>& games) {
    // The key is the hash of the position before the move together with the 16-bit move, so the
    // same move reached in several games adds up in one entry.
    BookModel model;
    for (const FixtureGame& game : games) {
        // 2 stands for "no result" and never reaches the score, because such a game is skipped
        // below.
        const int result = game.result == "1-0"       ? 1
                           : game.result == "0-1"     ? -1
                           : game.result == "1/2-1/2" ? 0
                                                      : 2;
        if (result == 2 || !game.fen.empty()) continue;
        static Variation variation;
        initializeVariation(&variation, START_FEN);
        // The in-process append test compares a book built with BOOK_MAX_PLIES to this model, so
        // that constant and the 50 here must agree.
        for (std::size_t i = 0; i < game.moves.size() && i < 50; i++) {
            // This is a reference into the variation, not a copy, so the hash and the side to move
            // must be read before makeMove changes them.
            const Position& before = variation.singlePosition;
            Counters& counters = model[{before.hashValue, game.moves[i] & 0xFFFF}];
            counters.count++;
            // After 1. e4 in the game won by White, Black's c5 gets -1. For e4 itself the three
            // results add up to 1 - 1 + 0 = 0 with a count of 3.
            counters.score += before.activeColor == WHITE ? result : -result;
            makeMove(&variation, game.moves[i]);
            setBasePosition(&variation, &variation.singlePosition);
        }
    }
    return model;
}

// The exit code is -1 if the program did not exit by itself, for example when a signal ended it.
// An exit status lies between 0 and 255, so the two cannot be confused.
struct ProgramRun {
    int exitCode;
    std::string output;
};

ProgramRun run(const std::string& program, const std::string& arguments) {
    // Standard error goes into the same file as standard output, so messages of both can be
    // searched in one text. Input comes from /dev/null, so a program that reads its input meets
    // the end of file instead of waiting. Each run overwrites output.txt.
    const std::string command = "'" + program + "' " + arguments + " > output.txt 2>&1 < /dev/null";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readBytes("output.txt")};
}

bool endsWith(const std::string& text, const std::string& end) {
    // The size is compared first, because the subtraction is unsigned and would wrap around for a
    // text shorter than the ending.
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Batch mode without the self-tests' searches: a test suite of no games.
const std::string QUICK = "-t empty.pgn ";

// The self-test suite in the repository's root.
std::string moduletestSuite() {
    // Cutting three times at the last slash removes the file name and two directories:
    // /src/tests/frontend/book_job_test.cpp becomes /src. This needs a __FILE__ with its full
    // path, since a relative one has too few slashes to arrive at the root.
    std::string path = __FILE__;
    for (int i = 0; i < 3; i++) path = path.substr(0, path.find_last_of('/'));
    return path + "/moduletest.pgn";
}

class BookJob : public BookDirectory {
protected:
    void SetUp() override {
        BookDirectory::SetUp();
        // Runs with QUICK name this file as their test suite, so it must exist before the test
        // body starts.
        writeBytes("empty.pgn", "");
    }
};

TEST_F(BookJob, BuildsTheFixtureDatabase) {
    const std::vector<FixtureGame> games = fixtureGames();
    writeBytes("games.pgn", fixtureText(games));
    // The -m run looks for the suite in the working directory. Without the copy the self-tests
    // fail and no book is built.
    std::filesystem::copy_file(moduletestSuite(), "moduletest.pgn");
    const ProgramRun built = run(CORVANE_PROGRAM, "-m -b games.pgn");
    ASSERT_EQ(built.exitCode, 0) << built.output;
    const std::size_t selfTests = built.output.find("\nModuletest finished successfully.\n");
    const std::size_t bookLines =
        built.output.find("\nProcessing book file 'games.pgn' [7 game(s)]\n");
    ASSERT_NE(selfTests, std::string::npos) << built.output;
    ASSERT_NE(bookLines, std::string::npos) << built.output;
    // Finding both lines is not enough: the book job has to start after the self-tests have
    // finished.
    EXPECT_LT(selfTests, bookLines);
    EXPECT_NE(built.output.find("Processing book game #7.\n"), std::string::npos);
    EXPECT_NE(built.output.find("Skipping book game Star-Game.\n"), std::string::npos);
    EXPECT_NE(built.output.find("Skipping book game SetUp-Game.\n"), std::string::npos);
    // Nothing may be printed between the last game and the end of the program, so an error message
    // after game 7 would fail here.
    EXPECT_TRUE(endsWith(built.output, "Processing book game #7.\nMain thread terminated.\n"))
        << built.output;

    const BookModel model = expectedCounts(games);
    // Each pair of position and move takes one record of 16 bytes, however many games share it.
    EXPECT_EQ(readBytes("book.bkm").size(), 16 * model.size());
    Book book{};
    ASSERT_EQ(openBook(&book, "book"), 0);
    // This walks the model, so it proves that nothing is missing from the book. The file size
    // above rules out additional records.
    for (const auto& [pair, counters] : model) {
        IndexSearch position;
        MoveSearch move;
        ASSERT_EQ(findBookPosition(&book, pair.first, &position), 0);
        // The entry is only meaningful if the position was found, so the test stops here before
        // its offset is used.
        ASSERT_TRUE(position.found);
        ASSERT_EQ(findBookMoveEntry(&book, position.entry.firstMoveOffset, pair.second, &move), 0);
        ASSERT_TRUE(move.found);
        EXPECT_EQ(move.entry.gameCount, counters.count);
        EXPECT_EQ(move.entry.score, counters.score);
        EXPECT_EQ(move.entry.gameCount2, 0);
    }
    // The start position: e2e4 of three games scoring 0 in its slot; c5 of
    // the won game only.
    const Position start = positionAfter({});
    const std::string index = readBytes("book.bki");
    // The index begins with 10007 slots of 16 bytes, and the hash modulo 10007 selects the slot.
    // The hash itself fills the first 8 bytes, lowest byte first.
    const std::uint64_t slot = start.hashValue % 10007 * 16;
    EXPECT_EQ(index.substr(slot, 8), littleEndian(start.hashValue, 8));
    // The first move record of the start position: e2e4 (0c 07), count 3,
    // score 0, an empty second set and the reserved field 0.
    std::uint64_t firstMove = 0;
    // Bytes 12 to 15 of the slot hold the offset of the first move record, lowest byte first, so
    // the loop starts at the highest one. The bytes 20 01 00 00 would give 0x120, which is 288.
    for (int i = 3; i >= 0; i--) {
        firstMove = firstMove << 8 | static_cast<unsigned char>(index[slot + 12 + i]);
    }
    const std::string moveFile = readBytes("book.bkm");
    // substr throws for a start behind the end of the text, so a wrong offset has to stop the test
    // here.
    ASSERT_LE(firstMove + 16, moveFile.size());
    EXPECT_EQ(hex(moveFile.substr(firstMove, 12)), "0c 07 03 00 00 00 00 00 00 00 00 00");
    EXPECT_EQ((model.at({positionAfter({"e2e4"}).hashValue, moveFromText("c7c5")}).score), -1);
    // Nothing of the skipped games, nothing past ply 50.
    const Movelist legal = legalMovesAfter({});
    Movelist moves;
    getBookmoves(&book, start.hashValue, &legal, &moves);
    int startMoves = 0;
    // The model has one entry per distinct move, so counting the entries with the start position's
    // hash gives the number of different first moves.
    for (const auto& entry : model) startMoves += entry.first.first == start.hashValue ? 1 : 0;
    EXPECT_EQ(moves.numberOfMoves, startMoves);
    // The model is checked as well: if a random game happened to open with a2a3, this line would
    // show it, and the check of the book below would prove nothing about the unfinished game.
    EXPECT_EQ(model.count({start.hashValue, moveFromText("a2a3")}), 0u);
    EXPECT_FALSE(listContainsMove(&moves, moveFromText("a2a3")));
    IndexSearch absent;
    // The set-up position is the one after 1. h3, so its absence also relies on no counted game
    // opening with that move.
    const Position setUp = positionAfter({}, games[4].fen.c_str());
    ASSERT_EQ(findBookPosition(&book, setUp.hashValue, &absent), 0);
    EXPECT_FALSE(absent.found);
    Position beforePly51;
    {
        static Variation variation;
        initializeVariation(&variation, START_FEN);
        for (int i = 0; i < 50; i++) makeMove(&variation, games[6].moves[i]);
        beforePly51 = variation.singlePosition;
    }
    // moves[50] is ply 51, the first one past the limit. The model must not know it either, or
    // another game has reached the same position and move.
    EXPECT_EQ(model.count({beforePly51.hashValue, games[6].moves[50] & 0xFFFF}), 0u);
    IndexSearch at51;
    ASSERT_EQ(findBookPosition(&book, beforePly51.hashValue, &at51), 0);
    // The position after 50 plies may be missing altogether, which is fine. If another game
    // brought it into the book, the move of ply 51 must still not be listed.
    if (at51.found) {
        MoveSearch move;
        ASSERT_EQ(findBookMoveEntry(&book, at51.entry.firstMoveOffset, games[6].moves[50] & 0xFFFF,
                                    &move),
                  0);
        EXPECT_FALSE(move.found);
    }
    ASSERT_EQ(closeBook(&book), 0);

    // A rebuild from a smaller database leaves files of the new length.
    writeBytes("small.pgn", pgnText(games[0]));
    ASSERT_EQ(run(CORVANE_PROGRAM, QUICK + "-b small.pgn").exitCode, 0);
    // 160112 is 10007 * 16, the slots alone. The four plies of the game give four move records.
    EXPECT_EQ(readBytes("book.bki").size(), 160112u);
    EXPECT_EQ(readBytes("book.bkm").size(), 4 * 16u);
}

TEST_F(BookJob, FailuresLeaveTheOldBookAsItWas) {
    const std::vector<FixtureGame> games = fixtureGames();
    writeBytes("games.pgn", fixtureText(games));
    ASSERT_EQ(run(CORVANE_PROGRAM, QUICK + "-b games.pgn").exitCode, 0);
    const std::string index = readBytes("book.bki");
    const std::string moves = readBytes("book.bkm");

    // A legal first game, then a move that cannot be played.
    writeBytes("illegal.pgn", pgnText(games[0]) +
                                  "[White \"Bad\"]\n[Black \"Move\"]\n[Result \"1-0\"]\n\n"
                                  "1. e4 e4 1-0\n");
    struct Case {
        const char* what;
        std::string arguments;
        std::string message;
        // /dev/full accepts being opened but fails each write with "No space left on device".
        // Through the link the build meets a full disk at exactly one of its two temporary files.
        std::string temporaryLink;  // a temporary file name that points at /dev/full
    };
    const Case cases[] = {
        {"missing database", QUICK + "-b missing.pgn",
         "Could not read the book database 'missing.pgn'.", ""},
        {"illegal move", QUICK + "-b illegal.pgn", "### Illegal move: e4 1-0", ""},
        {"full disk, index", QUICK + "-b games.pgn",
         "Could not write book file 'book.bki.tmp': No space left on device.", "book.bki.tmp"},
        {"full disk, moves", QUICK + "-b games.pgn",
         "book file 'book.bkm.tmp': No space left on device.", "book.bkm.tmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.temporaryLink.empty()) {
            std::filesystem::create_symlink("/dev/full", c.temporaryLink);
        }
        const ProgramRun failed = run(CORVANE_PROGRAM, c.arguments);
        // Only the low eight bits of an exit code reach the caller, so a code of -1 is seen as
        // 255.
        EXPECT_EQ(failed.exitCode, 255) << failed.output;
        EXPECT_NE(failed.output.find(c.message), std::string::npos) << failed.output;
        EXPECT_EQ(failed.output.find("Main thread terminated."), std::string::npos);
        // The bytes are compared with EXPECT_TRUE because EXPECT_EQ would print both binary files
        // on a mismatch.
        EXPECT_TRUE(readBytes("book.bki") == index);
        EXPECT_TRUE(readBytes("book.bkm") == moves);
        // symlink_status looks at the link itself. A plain exists would follow it to /dev/full and
        // say nothing about whether the link was removed.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status("book.bki.tmp")));
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status("book.bkm.tmp")));
    }

    // A book file that cannot be written is not replaced.
    std::filesystem::remove("book.bki");
    std::filesystem::create_directory("book.bki");
    const ProgramRun blocked = run(CORVANE_PROGRAM, QUICK + "-b games.pgn");
    EXPECT_EQ(blocked.exitCode, 255);
    EXPECT_NE(
        blocked.output.find("Book file 'book.bki' cannot be opened for writing: Is a directory."),
        std::string::npos)
        << blocked.output;
    EXPECT_TRUE(std::filesystem::is_directory("book.bki"));
    EXPECT_TRUE(readBytes("book.bkm") == moves);
}

TEST_F(BookJob, DatabaseThatCannotBeReadToItsEndBuildsNoBook) {
    const std::vector<FixtureGame> games = fixtureGames();
    writeBytes("games.pgn", fixtureText(games));
    ASSERT_EQ(run(CORVANE_PROGRAM, QUICK + "-b games.pgn").exitCode, 0);
    const std::string index = readBytes("book.bki");
    const std::string moves = readBytes("book.bkm");
    // The length of the first three games as text is the offset where the fourth begins.
    const std::size_t firstThree =
        (pgnText(games[0]) + pgnText(games[1]) + pgnText(games[2])).size();
    struct Case {
        const char* what;
        bool cut;  // cut behind the third game once indexed, else a stream that cannot read
        const char* message;
    };
    const Case cases[] = {
        {"file cut short", true,
         "Could not read game 4 of the book database 'games.pgn': the file is shorter than when "
         "it was indexed.\n"},
        {"failed read", false,
         "Could not read game 1 of the book database 'games.pgn': Bad file descriptor.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes("games.pgn", fixtureText(games));
        PGNFile pgnFile;
        ASSERT_EQ(openPGNFile(&pgnFile, "games.pgn"), 0);
        ASSERT_EQ(pgnFile.numberOfGames, 7);
        // A fresh stream, so that no byte that the indexing left in the
        // stream's buffer is read.
        std::fclose(pgnFile.file);
        if (c.cut) {
            // The file shrinks after it was indexed and ends 10 bytes into game 4. Games 1 to 3
            // can still be read whole, so the error comes when part of the book has already been
            // gathered.
            ASSERT_EQ(truncate("games.pgn", static_cast<off_t>(firstThree + 10)), 0);
        }
        // Mode "ab" opens for appending only and leaves the contents alone. Reading from it fails
        // with "Bad file descriptor" at the first game.
        pgnFile.file = std::fopen("games.pgn", c.cut ? "rb" : "ab");
        ASSERT_NE(pgnFile.file, nullptr);
        Book book{};
        testing::internal::CaptureStdout();
        const int result =
            buildBookFromIndexedDatabase(&book, "book", &pgnFile, "games.pgn", BOOK_MAX_PLIES);
        const std::string output = testing::internal::GetCapturedStdout();
        closePGNFile(&pgnFile);
        EXPECT_EQ(result, -1);
        EXPECT_TRUE(endsWith(
            output, std::string(c.message) + "No book built; the old book files are unchanged.\n"))
            << output;
        EXPECT_TRUE(readBytes("book.bki") == index);
        EXPECT_TRUE(readBytes("book.bkm") == moves);
        EXPECT_FALSE(std::filesystem::exists("book.bki.tmp"));
        EXPECT_FALSE(std::filesystem::exists("book.bkm.tmp"));
    }
}

TEST_F(BookJob, DatabaseWithoutAUsableGameBuildsNoBook) {
    const std::vector<FixtureGame> games = fixtureGames();
    writeBytes("games.pgn", fixtureText(games));
    ASSERT_EQ(run(CORVANE_PROGRAM, QUICK + "-b games.pgn").exitCode, 0);
    const std::string index = readBytes("book.bki");
    const std::string moves = readBytes("book.bkm");
    struct Case {
        const char* what;
        std::string text;
        const char* games;  // as the first book line counts them
    };
    // The counts show what the reader takes for a game: brackets inside a line give none, while a
    // '[' at the start of a line gives one even among binary bytes. The length 11 is passed
    // because the text contains zero bytes, at the first of which the constructor would otherwise
    // stop.
    const Case cases[] = {
        {"not a PGN file", "# Notes\n\nNo game here; [brackets] inside a line.\n", "0"},
        {"gzip bytes", std::string("\x1f\x8b\x08\x00\n\n[\x03\xff\x00\n", 11), "1"},
        {"only an unfinished and a set-up game", pgnText(games[3]) + pgnText(games[4]), "2"},
        {"a finished game without moves", "[White \"No\"]\n[Result \"1-0\"]\n\n1-0\n", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes("nothing.pgn", c.text);
        const ProgramRun failed = run(CORVANE_PROGRAM, QUICK + "-b nothing.pgn");
        EXPECT_EQ(failed.exitCode, 255) << failed.output;
        EXPECT_NE(failed.output.find("\nProcessing book file 'nothing.pgn' [" +
                                     std::string(c.games) + " game(s)]\n"),
                  std::string::npos)
            << failed.output;
        EXPECT_TRUE(endsWith(failed.output,
                             "No game of 'nothing.pgn' could be added to the book.\nNo book built; "
                             "the old book files are unchanged.\n"))
            << failed.output;
        EXPECT_TRUE(readBytes("book.bki") == index);
        EXPECT_TRUE(readBytes("book.bkm") == moves);
        EXPECT_FALSE(std::filesystem::exists("book.bki.tmp"));
        EXPECT_FALSE(std::filesystem::exists("book.bkm.tmp"));
    }
}

// A comment written right behind a move is read as a comment: the book
// holds the same moves as one from the same games with a blank before each
// brace. The games put comments behind piece and pawn moves, a capture with
// check, a castling and a move of a variation.
TEST_F(BookJob, CommentsRightBehindMovesBuildTheSameBook) {
    // The texts also cover a closing parenthesis inside a comment, a move number right behind a
    // closing brace and a variation that starts right behind one.
    const std::string tight =
        "[White \"Tight\"]\n[Black \"A\"]\n[Result \"1-0\"]\n\n"
        "1. d4{good} d5 2. Nf3{fine} Nf6 1-0\n\n"
        "[White \"Tight\"]\n[Black \"B\"]\n[Result \"0-1\"]\n\n"
        "1. e4{a b} e5{c}2. Nf3 Nc6 3. Bc4 Nf6 4. O-O{castles} Nxe4 5. Bxf7+{check} Kxf7 0-1\n\n"
        "[White \"Tight\"]\n[Black \"C\"]\n[Result \"1/2-1/2\"]\n\n"
        "1. c4{a) b} (1. Nf3{c} d5{d}) e5 2. Nc3{e}(2. g3) Nf6 1/2-1/2\n";
    std::string spaced;
    // Every opening brace gets a blank in front and nothing else changes, so any difference
    // between the two books comes from the missing blanks.
    for (char c : tight) spaced += c == '{' ? std::string(" {") : std::string(1, c);
    writeBytes("tight.pgn", tight);
    writeBytes("spaced.pgn", spaced);

    const ProgramRun fromSpaced = run(CORVANE_PROGRAM, QUICK + "-b spaced.pgn");
    ASSERT_EQ(fromSpaced.exitCode, 0) << fromSpaced.output;
    // Both runs write the same file names, so the first book has to be read before the second run
    // replaces it.
    const std::string index = readBytes("book.bki");
    const std::string moves = readBytes("book.bkm");
    const ProgramRun fromTight = run(CORVANE_PROGRAM, QUICK + "-b tight.pgn");
    ASSERT_EQ(fromTight.exitCode, 0) << fromTight.output;
    EXPECT_NE(fromTight.output.find("Processing book game #3.\n"), std::string::npos)
        << fromTight.output;
    // 4 + 10 + 4 plies of the main lines, no two alike.
    EXPECT_EQ(moves.size(), 18 * 16u);
    EXPECT_TRUE(readBytes("book.bki") == index);
    EXPECT_TRUE(readBytes("book.bkm") == moves);
}

TEST_F(BookJob, TemporaryFileThatCannotBeCreatedLeavesNothingBehind) {
    writeBytes("games.pgn", fixtureText(fixtureGames()));
    ASSERT_EQ(run(CORVANE_PROGRAM, QUICK + "-b games.pgn").exitCode, 0);
    const std::string index = readBytes("book.bki");
    const std::string moves = readBytes("book.bkm");
    struct Case {
        const char* blocked;  // a directory in the way of this temporary file
        const char* other;
    };
    for (const Case& c :
         {Case{"book.bki.tmp", "book.bkm.tmp"}, Case{"book.bkm.tmp", "book.bki.tmp"}}) {
        SCOPED_TRACE(c.blocked);
        // A directory of that name cannot be opened as a file, so creating the temporary file
        // fails whichever of the two is tried first.
        std::filesystem::create_directory(c.blocked);
        const ProgramRun failed = run(CORVANE_PROGRAM, QUICK + "-b games.pgn");
        EXPECT_EQ(failed.exitCode, 255) << failed.output;
        EXPECT_NE(failed.output.find("Could not create book file '" + std::string(c.blocked) +
                                     "': Is a directory.\nNo book built; the old book files are "
                                     "unchanged.\n"),
                  std::string::npos)
            << failed.output;
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(c.other)));
        // The directory was not the build's own.
        EXPECT_TRUE(std::filesystem::is_directory(c.blocked));
        EXPECT_TRUE(readBytes("book.bki") == index);
        EXPECT_TRUE(readBytes("book.bkm") == moves);
        // The directory is removed so that the next case is blocked only by its own name. Removing
        // the other file does nothing if it is absent, as it should be, and keeps a failed check
        // from disturbing the next case.
        std::filesystem::remove(c.blocked);
        std::filesystem::remove(c.other);
    }
}

TEST_F(BookJob, DatabaseAppendsToAnOpenBook) {
    const std::vector<FixtureGame> games = fixtureGames();
    writeBytes("games.pgn", fixtureText(games));
    Book book{};
    ASSERT_EQ(openBook(&book, "book"), 0);
    ASSERT_EQ(createEmptyBook(&book), 0);
    testing::internal::CaptureStdout();
    // The missing database comes first on the same open book. The count of entries below then
    // shows that the failed call added nothing and that the book could still be appended to.
    const int missing = appendBookDatabase(&book, "missing.pgn", BOOK_MAX_PLIES);
    const int appended = appendBookDatabase(&book, "games.pgn", BOOK_MAX_PLIES);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(missing, 0);
    EXPECT_NE(output.find("Could not read the book database 'missing.pgn'.\n"), std::string::npos);
    EXPECT_EQ(appended, 0);
    EXPECT_EQ(book.numberOfMoveEntries, expectedCounts(games).size());
    ASSERT_EQ(closeBook(&book), 0);
}

TEST_F(BookJob, ModuleStartReportsTheBook) {
    struct Case {
        bool blocked;
        const char* message;
    };
    for (const Case& c : {Case{false, "Opening book found. 0 positions, 0 moves\n"},
                          Case{true, "No opening book available.\n"}}) {
        // A link into a missing directory opens in no mode.
        if (c.blocked) std::filesystem::create_symlink("missing/book.bki", "book.bki");
        testing::internal::CaptureStdout();
        // Having no usable book is not an error: the call returns 0 in both cases, and a null
        // index file is what tells them apart. closeBook has to succeed on that state too.
        EXPECT_EQ(initializeModuleBook(), 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message);
        EXPECT_EQ(globalBook.indexFile == nullptr, c.blocked);
        EXPECT_EQ(closeBook(&globalBook), 0);
        // The first case leaves real files behind, and create_symlink fails on a name that exists,
        // so they must go before the second case.
        std::filesystem::remove("book.bki");
        std::filesystem::remove("book.bkm");
    }
}

TEST_F(BookJob, RunsOnlyAfterTheJobsBeforeItSucceeded) {
    writeBytes("games.pgn", pgnText(fixtureGames()[0]));
    struct Case {
        const char* arguments;
        int exitCode;
        const char* output;  // a line of the output, or null for no output at all
    };
    // Without moduletest.pgn in the working directory the Test self-test fails.
    const Case cases[] = {
        {"-m -b games.pgn", 255, "\n##### Moduletest failed! #####\n"},
        {"-t missing.pgn -b games.pgn", 255, nullptr},
        {"-b games.pgn", 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ProgramRun result = run(CORVANE_PROGRAM, c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.output;
        if (c.output == nullptr) {
            EXPECT_EQ(result.output, "");
        } else {
            EXPECT_NE(result.output.find(c.output), std::string::npos) << result.output;
        }
        EXPECT_EQ(result.output.find("Main thread terminated."), std::string::npos);
        EXPECT_EQ(result.output.find("Processing book"), std::string::npos);
        EXPECT_FALSE(std::filesystem::exists("book.bki"));
        EXPECT_FALSE(std::filesystem::exists("book.bkm"));
    }
}

TEST_F(BookJob, IdenticalFilesFromBothBuilds) {
#ifndef CORVANE_I386_PROGRAM
    GTEST_SKIP() << "built without the i386 programs";
#else
    ASSERT_TRUE(std::filesystem::exists(CORVANE_I386_PROGRAM))
        << "the i386 program " << CORVANE_I386_PROGRAM << " was not built";
    // Enough positions that many chains run past the hash area.
    std::vector<FixtureGame> games = fixtureGames();
    for (int i = 0; i < 40; i++) {
        // The seeds 100 to 139 add 40 games of 60 plies, of which 50 are counted. Wins and draws
        // alternate, so the scores differ as well.
        games.push_back(
            {"Random", std::to_string(i), i % 2 ? "1-0" : "1/2-1/2", "", randomGame(100 + i, 60)});
    }
    writeBytes("games.pgn", fixtureText(games));
    std::filesystem::create_directory("x86-64");
    std::filesystem::create_directory("i386");
    // Both programs write their book under the same names in the working directory, so each runs
    // in a directory of its own and reaches the shared input through "..".
    ASSERT_EQ(chdir("x86-64"), 0);
    EXPECT_EQ(run(CORVANE_PROGRAM, "-t ../empty.pgn -b ../games.pgn").exitCode, 0);
    ASSERT_EQ(chdir("../i386"), 0);
    EXPECT_EQ(run(CORVANE_I386_PROGRAM, "-t ../empty.pgn -b ../games.pgn").exitCode, 0);
    ASSERT_EQ(chdir(".."), 0);
    const std::string index = readBytes("x86-64/book.bki");
    // An index longer than its 10007 slots proves that entries were added behind them, so the
    // comparison covers that part of the format too.
    EXPECT_GT(index.size(), 160112u);
    EXPECT_TRUE(index == readBytes("i386/book.bki"));
    EXPECT_TRUE(readBytes("x86-64/book.bkm") == readBytes("i386/book.bkm"));
#endif
}

}  // namespace
