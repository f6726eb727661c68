// The UCI dialogue with the built program, driven as an interface drives
// it: every "go" gets exactly one legal "bestmove", every "info" line has
// its exact form, and no wait is unbounded.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
// The library's own regex code draws a false maybe-uninitialized warning.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/movegeneration.h"
#include "board/position.h"
#include "tests/engine_process.h"
#include "tests/temporary_directory.h"
#include "tests/test_support.h"

#ifdef CORVANE_PROGRAM

namespace {

constexpr const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// Time-outs only bound a wait for a line that must come; they are generous,
// so that a loaded machine or a sanitizer build never misses one.
constexpr int REPLY_TIMEOUT = 10000;   // an answer that needs no search
constexpr int SEARCH_TIMEOUT = 60000;  // a search that ends by itself
// How long a wait for "nothing but info lines" or silence lasts; it ends at
// this deadline however often the engine writes.
constexpr int QUIET_TIME = 300;

const std::string MOVE = "[a-h][1-8][a-h][1-8][qrbn]?";
const std::regex PV_LINE(
    "info depth \\d+ seldepth \\d+ time \\d+ nodes \\d+ score "
    "(cp -?\\d+|mate -?\\d+) tbhits \\d+( pv " +
    MOVE + "( " + MOVE + ")*)?");
const std::regex CURRENT_MOVE_LINE("info depth \\d+ seldepth \\d+ currmove " + MOVE +
                                   " currmovenumber \\d+");
const std::regex STATISTICS_LINE("info time \\d+ nodes \\d+ nps \\d+ hashfull \\d+ tbhits \\d+");
const std::regex BESTMOVE_LINE("bestmove (" + MOVE + "|0000)( ponder " + MOVE + ")?");

bool isInfoLine(const std::string& line) {
    return std::regex_match(line, PV_LINE) || std::regex_match(line, CURRENT_MOVE_LINE) ||
           std::regex_match(line, STATISTICS_LINE);
}

// The first line within the time that is not an "info" line, "" if there is
// none: reading goes on to the deadline however often info lines come.
std::string firstLineButInfo(EngineProcess* engine, int milliseconds) {
    const EngineProcess::Clock::time_point deadline = EngineProcess::deadlineIn(milliseconds);
    std::string line;
    while (engine->readLineBefore(&line, deadline)) {
        if (!isInfoLine(line)) return line;
    }
    return "";
}

int reportedDepth(const std::string& line) {
    std::smatch match;
    static const std::regex depth("^info depth (\\d+) ");
    return std::regex_search(line, match, depth) ? std::stoi(match[1]) : 0;
}

// The position a "position" command describes, moves applied up to the
// first that is not legal, as the engine itself applies them.
struct SearchedPosition {
    std::unique_ptr<Variation> variation{new Variation{}};
    bool playable = false;

    explicit SearchedPosition(const std::string& fen, const std::vector<std::string>& moves = {}) {
        Position position;
        playable = readPlayableFen(fen.c_str(), &position) == 0;
        if (!playable) return;
        setBasePosition(variation.get(), &position);
        for (const std::string& text : moves) {
            const Move move = moveFromText(text);
            if (!moveIsLegal(&variation->singlePosition, move)) break;
            makeMove(variation.get(), move);
            setBasePosition(variation.get(), &variation->singlePosition);
        }
    }

    int legalMoveCount() {
        Movelist list;
        getLegalMoves(variation.get(), &list);
        return list.numberOfMoves;
    }

    // "" when the answer is a legal move with a legal ponder move, else why not.
    std::string checkBestmove(const std::string& line) {
        if (!std::regex_match(line, BESTMOVE_LINE)) return "malformed: " + line;
        const std::string best = line.substr(9, line.find(' ', 9) - 9);
        if (!playable || legalMoveCount() == 0) {
            return best == "0000" ? "" : "a move where none exists: " + line;
        }
        if (best == "0000") return "no move in a position with moves";
        const Position& root = variation->singlePosition;
        if (!moveIsLegal(&root, moveFromText(best))) return "illegal best move: " + line;
        const std::size_t ponder = line.find(" ponder ");
        if (ponder == std::string::npos) return "";
        auto after = std::make_unique<Variation>();
        setBasePosition(after.get(), &root);
        makeMove(after.get(), moveFromText(best));
        const std::string reply = line.substr(ponder + 8);
        if (!moveIsLegal(&after->singlePosition, moveFromText(reply))) {
            return "illegal ponder move: " + line;
        }
        return "";
    }
};

struct Dialogue : testing::Test {
    TemporaryDirectory directory;  // the engine's working directory, for its log
    EngineProcess engine;          // ended before its directory is removed

    void SetUp() override {
        initializeEngineForTests();
        ASSERT_FALSE(directory.path.empty());
        ASSERT_TRUE(engine.start(CORVANE_PROGRAM, directory.path));
    }

    void TearDown() override {
        if (HasFailure()) std::cerr << "Transcript:\n" << engine.transcriptText();
        engine.stop();
    }

    void send(const std::string& line) { ASSERT_TRUE(engine.send(line)); }

    // The reply line to a command that needs no search, nothing else before it.
    std::string reply() {
        std::string line;
        EXPECT_TRUE(engine.readLine(&line, REPLY_TIMEOUT)) << "no reply";
        return line;
    }

    // Waits for "bestmove"; every line before it must be an "info" line. The
    // deepest iteration reported goes to *depth, the lines before it to *infos.
    std::string bestmove(int timeout = SEARCH_TIMEOUT, int* depth = nullptr,
                         std::vector<std::string>* infos = nullptr) {
        std::string line;
        std::vector<std::string> before;
        EXPECT_TRUE(engine.waitFor("bestmove", timeout, &line, &before)) << "no bestmove";
        if (infos != nullptr) *infos = before;
        int deepest = 0;
        for (const std::string& info : before) {
            EXPECT_TRUE(isInfoLine(info)) << "unexpected line: " << info;
            deepest = std::max(deepest, reportedDepth(info));
        }
        if (depth != nullptr) *depth = deepest;
        return line;
    }

    void expectLegal(SearchedPosition& position, const std::string& line) {
        EXPECT_EQ(position.checkBestmove(line), "");
    }

    // Nothing but "info" lines for a while: no answer yet.
    void expectNoBestmove(int milliseconds = QUIET_TIME) {
        EXPECT_EQ(firstLineButInfo(&engine, milliseconds), "");
    }

    void expectSilence(int milliseconds = QUIET_TIME) {
        const std::vector<std::string> lines = engine.linesWithin(milliseconds);
        EXPECT_TRUE(lines.empty()) << "unexpected line: " << lines.front();
    }

    // A search may have written "info" lines before the engine read "quit";
    // nothing else may follow it.
    void quitAndExpectExit() {
        send("quit");
        EXPECT_EQ(engine.waitForExit(REPLY_TIMEOUT), 0);
        EXPECT_EQ(firstLineButInfo(&engine, 100), "") << "output after quit";
    }
};

// Mates in one for White: a1a8 and c1c8.
constexpr const char* MATE_IN_ONE = "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1";
constexpr const char* ROOK_MATE = "k7/8/1K6/8/8/8/8/2R5 w - - 0 1";
constexpr const char* CHECKMATED = "R5k1/5ppp/8/8/8/8/8/6K1 b - - 1 1";
constexpr const char* STALEMATE = "k7/2Q5/1K6/8/8/8/8/8 b - - 0 1";
// Promotions everywhere: the quiescence tree of iteration 1 alone would take
// minutes.
constexpr const char* PROMOTIONS = "8/PPPPPP2/8/8/8/8/2pppppp/K6k w - - 0 1";
constexpr const char* MORE_PROMOTIONS = "8/PPPPPPPP/8/8/8/8/pppppppp/K6k w - - 0 1";

// The number after the word in an "info" line, -1 without it.
long infoNumber(const std::string& line, const std::string& word) {
    const std::size_t at = line.find(" " + word + " ");
    return at == std::string::npos ? -1 : std::stol(line.substr(at + word.size() + 2));
}

// The score text of the last PV line.
std::string lastScore(const std::vector<std::string>& infos) {
    for (auto line = infos.rbegin(); line != infos.rend(); ++line) {
        const std::size_t at = line->find(" score ");
        if (at == std::string::npos) continue;
        const std::size_t end = line->find(" tbhits ", at);
        return line->substr(at + 7, end - at - 7);
    }
    return "";
}

}  // namespace

// The wait for "no bestmove" against stand-ins for the engine. A fast
// machine's search writes statistics so often that a wait for a pause in
// the output would never end: this one ends at its deadline.
TEST(DialogueWaits, NoBestmoveEndsAtItsDeadline) {
    const std::string info = "echo 'info time 5 nodes 100000 nps 20000000 hashfull 0 tbhits 0'; ";
    const std::string infoEvery20ms = "while :; do " + info + "sleep 0.02; done";
    struct Case {
        const char* name;
        std::string script;
        int wait;  // ms
        std::string found;
    };
    const std::vector<Case> cases = {
        {"info lines every 20 ms", infoEvery20ms, QUIET_TIME, ""},
        {"a bestmove within the time", info + "sleep 0.05; echo 'bestmove e2e4'; " + infoEvery20ms,
         5000, "bestmove e2e4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineProcess standIn;
        ASSERT_TRUE(standIn.start("/bin/sh", "", {"-c", c.script}));
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(firstLineButInfo(&standIn, c.wait), c.found);
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now() - started)
                                 .count();
        if (c.found.empty()) {
            EXPECT_GE(elapsed, c.wait);
        }
    }
}

TEST_F(Dialogue, UciAnswerIsExact) {
    send("uci");
    const std::vector<std::string> expected = {
        "id name Corvane 1.3.0 Linux",
        "id author Tessaron",
        "option name Hash type spin default 16 min 8 max 4096",
        "option name NalimovPath type string default <empty>",
        "option name NalimovCache type spin default 4 min 1 max 64",
        "option name Ponder type check default true",
        "option name Number Of Threads type combo default 1 var 1 var 2 var 3 var 4",
        "option name Value Pawn Opening type spin default 75 min 67 max 82",
        "option name Value Pawn Endgame type spin default 90 min 81 max 99",
        "option name Value Knight Opening type spin default 330 min 297 max 363",
        "option name Value Knight Endgame type spin default 325 min 292 max 357",
        "option name Value Bishop Opening type spin default 330 min 297 max 363",
        "option name Value Bishop Endgame type spin default 325 min 292 max 357",
        "option name Value Rook Opening type spin default 465 min 418 max 511",
        "option name Value Rook Endgame type spin default 500 min 450 max 550",
        "option name Value Queen Opening type spin default 975 min 877 max 1072",
        "option name Value Queen Endgame type spin default 975 min 877 max 1072",
        "option name Value Bishop pair Opening type spin default 50 min 45 max 55",
        "option name Value Bishop pair Endgame type spin default 60 min 54 max 66",
        "option name Threat Limit type spin default 90 min 1 max 1072",
        "uciok",
    };
    for (const std::string& line : expected) EXPECT_EQ(reply(), line);
    expectSilence();
    quitAndExpectExit();
}

TEST_F(Dialogue, IsreadyIsAnsweredAtOnceAlsoDuringSearches) {
    send("isready");
    EXPECT_EQ(reply(), "readyok");

    send("go infinite");
    send("isready");
    std::string line;
    std::vector<std::string> before;
    ASSERT_TRUE(engine.waitFor("readyok", REPLY_TIMEOUT, &line, &before));
    for (const std::string& info : before) EXPECT_TRUE(isInfoLine(info)) << info;
    send("stop");
    SearchedPosition start(START_FEN);
    expectLegal(start, bestmove());

    // The mate solver too: the start position has no mate in 20.
    send("go mate 20");
    send("isready");
    ASSERT_TRUE(engine.waitFor("readyok", REPLY_TIMEOUT, &line, &before));
    send("stop");
    expectLegal(start, bestmove());
    quitAndExpectExit();
}

TEST_F(Dialogue, PositionCommands) {
    struct Case {
        std::string command;
        std::string fen;
        std::vector<std::string> moves;  // as the engine should have applied them
    };
    std::string longLine = "position startpos moves";
    std::vector<std::string> shuffle;
    for (int i = 0; i < 500; i++) {
        for (const char* move : {"g1f3", "g8f6", "f3g1", "f6g8"}) {
            longLine += std::string(" ") + move;
            shuffle.push_back(move);
        }
    }
    shuffle.push_back("e2e4");
    longLine += " e2e4";  // 2001 moves: Black to move
    const std::vector<Case> cases = {
        {"position startpos moves e2e4 e7e5", START_FEN, {"e2e4", "e7e5"}},
        {"position moves   e2e4    e7e5", START_FEN, {"e2e4", "e7e5"}},
        {"position startpos moves e2e4 e2e4 g1f3", START_FEN, {"e2e4"}},  // illegal move
        {"position startpos moves e2e4 e9e5 g1f3", START_FEN, {"e2e4"}},  // unreadable move
        {"position fen 8/P6k/8/8/8/8/8/K7 w - - 0 1 moves a7a8Q",
         "8/P6k/8/8/8/8/8/K7 w - - 0 1",
         {"a7a8q"}},
        // Four fields, as interfaces send from EPD files.
        {"position fen 4k3/8/8/8/8/8/4P3/4K3 w - - moves e2e4",
         "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1",
         {"e2e4"}},
        {longLine, START_FEN, shuffle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command.substr(0, 60));
        send(c.command);
        send("go depth 2");
        SearchedPosition position(c.fen, c.moves);
        expectLegal(position, bestmove());
    }

    // Line ends from another platform.
    ASSERT_TRUE(engine.sendRaw("position startpos moves d2d4\r\ngo depth 2\r\n"));
    SearchedPosition d4(START_FEN, {"d2d4"});
    expectLegal(d4, bestmove());
    ASSERT_TRUE(engine.sendRaw("isready\r\n"));
    EXPECT_EQ(reply(), "readyok");
    quitAndExpectExit();
}

TEST_F(Dialogue, RefusedPositionsAnswerTheNullMove) {
    const std::vector<std::string> fens = {
        "8/8/8/8/8/8/8/4K3 w - - 0 1",        // no black king
        "4k3/8/8/8/8/8/8/2K1K3 w - - 0 1",    // two white kings
        "4k3/8/8/8/8/8/8/4R1K1 w - - 0 1",    // the side not to move is in check
        "4k3/8/8/8/8/8/4K3 w - - 0 1",        // seven ranks
        "4k3/8/8/8/8/8/8/4K3 x - - 0 1",      // no side to move
        "4k3/8/8/8/8/8/8/4K3 w KQkqX - 0 1",  // unreadable castling
        "4k3/8/8/8/8/8/8/4K3 w - e9 0 1",     // unreadable en passant square
    };
    for (const std::string& fen : fens) {
        SCOPED_TRACE(fen);
        send("position fen " + fen + " moves e1e2");
        send("go wtime 10000 btime 10000");
        std::string line;
        ASSERT_TRUE(engine.readLine(&line, REPLY_TIMEOUT));
        EXPECT_EQ(line, "bestmove 0000");
    }
    // A playable position afterwards is searched again.
    send("position fen 4k3/8/8/8/8/8/8/4K2R w K - 0 1");
    send("go depth 2");
    SearchedPosition position("4k3/8/8/8/8/8/8/4K2R w K - 0 1");
    expectLegal(position, bestmove());
    quitAndExpectExit();
}

TEST_F(Dialogue, GoVariantsEachGetOneBestmove) {
    const std::vector<std::string> commands = {
        "go wtime 2000 btime 2000",
        "go wtime 2000 btime 2000 winc 100 binc 100",
        "go wtime 3000 btime 3000 movestogo 2",
        "go movetime 50",
        "go movetime 0",
        "go",
        "go depth 4",
        "go nodes 20000",
        "go depth 30 wtime 300 btime 300",  // the clock still counts
        "go wtime -100 btime -100",         // a clock already run out
        "go wtime 99999999999 btime 99999999999 movestogo 99999999999 movetime",
    };
    SearchedPosition position(START_FEN, {"e2e4"});
    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        send("position startpos moves e2e4");
        send(command);
        int depth = 0;
        expectLegal(position, bestmove(SEARCH_TIMEOUT, &depth));
        if (command == "go depth 4") {
            EXPECT_EQ(depth, 4);
        }
        expectSilence(50);
    }
    quitAndExpectExit();
}

TEST_F(Dialogue, MateSearches) {
    send("position fen " + std::string(ROOK_MATE));
    send("go mate 2");
    EXPECT_EQ(bestmove(), "bestmove c1c8");
    // No mate to find: the first legal move, not silence.
    send("position startpos");
    send("go mate 1");
    SearchedPosition start(START_FEN);
    expectLegal(start, bestmove());
    send("go mate");
    expectLegal(start, bestmove());
    quitAndExpectExit();
}

TEST_F(Dialogue, InfiniteWaitsForStopAlsoAfterAMate) {
    send("position fen " + std::string(MATE_IN_ONE));
    send("go infinite");
    expectNoBestmove(500);  // the mate is found at once, the answer waits
    send("stop");
    EXPECT_EQ(bestmove(REPLY_TIMEOUT), "bestmove a1a8");
    send("stop");
    EXPECT_EQ(reply(), "readyok");
    quitAndExpectExit();
}

TEST_F(Dialogue, StopInEveryState) {
    SearchedPosition start(START_FEN);
    send("stop");  // idle
    EXPECT_EQ(reply(), "readyok");

    send("position startpos");
    send("go infinite");  // searching
    expectNoBestmove(100);
    send("stop");
    expectLegal(start, bestmove(REPLY_TIMEOUT));

    send("go ponder wtime 100000 btime 100000");  // pondering
    expectNoBestmove(100);
    send("stop");
    expectLegal(start, bestmove(REPLY_TIMEOUT));

    send("go ponder depth 2");  // ends by itself: held back
    expectNoBestmove(500);
    send("stop");
    expectLegal(start, bestmove(REPLY_TIMEOUT));
    send("stop");  // idle again
    EXPECT_EQ(reply(), "readyok");
    quitAndExpectExit();
}

TEST_F(Dialogue, PonderhitTransitions) {
    SearchedPosition position(START_FEN, {"e2e4", "e7e5"});
    send("position startpos moves e2e4 e7e5");
    send("go ponder wtime 2000 btime 2000");
    expectNoBestmove(200);
    send("ponderhit");  // pondering -> searching, the clock decides
    expectLegal(position, bestmove());
    send("stop");
    EXPECT_EQ(reply(), "readyok");

    send("ponderhit");  // idle: the last answer once more
    expectLegal(position, bestmove(REPLY_TIMEOUT));

    send("go ponder depth 1");  // held back, then sent by ponderhit
    expectNoBestmove(500);
    send("ponderhit");
    expectLegal(position, bestmove(REPLY_TIMEOUT));

    send("go ponder wtime 60000 btime 60000");  // then stopped
    expectNoBestmove(100);
    send("ponderhit");
    send("stop");
    expectLegal(position, bestmove(REPLY_TIMEOUT));
    expectSilence();
    quitAndExpectExit();
}

TEST_F(Dialogue, GoPositionAndSetoptionDuringASearch) {
    SearchedPosition start(START_FEN);
    SearchedPosition d4(START_FEN, {"d2d4"});
    send("go infinite");
    expectNoBestmove(100);
    send("go depth 3");  // the running search answers first
    expectLegal(start, bestmove(REPLY_TIMEOUT));
    expectLegal(start, bestmove());

    send("go infinite");
    send("position startpos moves d2d4");
    send("setoption name Hash value 64");
    send("setoption name Number Of Threads value 3");
    send("setoption name Value Bishop pair Opening value 55");
    send("isready");
    std::string line;
    ASSERT_TRUE(engine.waitFor("readyok", REPLY_TIMEOUT, &line));
    send("stop");
    expectLegal(start, bestmove(REPLY_TIMEOUT));  // the position it searched
    send("go depth 3");
    expectLegal(d4, bestmove());
    quitAndExpectExit();
}

TEST_F(Dialogue, PositionsWithoutALegalMove) {
    for (const char* fen : {CHECKMATED, STALEMATE}) {
        SCOPED_TRACE(fen);
        // The side to move is mated in 0 moves; a stalemate is a draw.
        const std::string score = fen == CHECKMATED ? "mate 0" : "cp 0";
        std::vector<std::string> infos;
        send(std::string("position fen ") + fen);
        send("go wtime 1000 btime 1000");
        EXPECT_EQ(bestmove(REPLY_TIMEOUT, nullptr, &infos), "bestmove 0000");
        EXPECT_EQ(lastScore(infos), score);
        send("go ponder wtime 1000 btime 1000");
        expectNoBestmove(300);
        send("stop");
        EXPECT_EQ(bestmove(REPLY_TIMEOUT), "bestmove 0000");
        send("go mate 3");
        EXPECT_EQ(bestmove(REPLY_TIMEOUT, nullptr, &infos), "bestmove 0000");
        EXPECT_EQ(lastScore(infos), score);
    }
    quitAndExpectExit();
}

TEST_F(Dialogue, NewGamesAndTakebacks) {
    const std::vector<std::vector<std::string>> games = {
        {"e2e4", "e7e5", "g1f3", "b8c6"},
        {"e2e4", "e7e5", "g1f3"},  // one move taken back
        {"e2e4"},                  // two more: a new game
    };
    send("ucinewgame");
    for (const auto& moves : games) {
        std::string command = "position startpos moves";
        for (const std::string& move : moves) command += " " + move;
        send(command);
        send("go depth 3");
        SearchedPosition position(START_FEN, moves);
        expectLegal(position, bestmove());
    }
    send("ucinewgame");
    send("position startpos");
    send("go depth 3");
    SearchedPosition start(START_FEN);
    expectLegal(start, bestmove());
    quitAndExpectExit();
}

TEST_F(Dialogue, EveryOptionCanBeSet) {
    const std::vector<std::string> lines = {
        "setoption name Hash value 1",
        "setoption name Hash value 32",
        "setoption name Hash value",
        "setoption name NalimovPath value /tmp",
        "setoption name NalimovCache value 8",
        "setoption name Ponder value false",
        "setoption name Number Of Threads value 4",
        "setoption name Value Pawn Opening value 80",
        "setoption name Value Pawn Endgame value 1",
        "setoption name Value Knight Opening value 9999",
        "setoption name Value Knight Endgame value 0",
        "setoption name Value Bishop Opening value 330",
        "setoption name Value Bishop Endgame value 300",
        "setoption name Value Rook Opening value 500",
        "setoption name Value Rook Endgame value 450",
        "setoption name Value Queen Opening value 900",
        "setoption name Value Queen Endgame value 1000",
        "setoption name Value Bishop pair Opening value 44",
        "setoption name Value Bishop pair Endgame value 66",
        "setoption name Threat Limit value 2000",
        "setoption name Unknown value 3",
        "setoption value 3 name Hash",
    };
    for (const std::string& line : lines) send(line);
    send("isready");
    EXPECT_EQ(reply(), "readyok");
    send("position startpos moves e2e4");
    send("go depth 5");
    SearchedPosition position(START_FEN, {"e2e4"});
    expectLegal(position, bestmove());
    quitAndExpectExit();
}

TEST_F(Dialogue, JunkIsIgnored) {
    send(std::string(1200000, 'x') + " isready");  // longer than any command: discarded whole
    send(std::string(1000, 'y'));
    send("");
    send("   ");
    send("Isready");
    send("go-on");
    send("isready");
    EXPECT_EQ(reply(), "readyok");
    expectSilence();
    quitAndExpectExit();
}

TEST_F(Dialogue, QuitEndsAnySearchAtOnce) {
    send("go infinite");
    expectNoBestmove(200);
    quitAndExpectExit();
}

TEST_F(Dialogue, QuitEndsADeepMateSearch) {
    send("go mate 20");
    expectNoBestmove(200);
    quitAndExpectExit();
}

// Iteration 1 of these positions never ends in time: the clock, "stop" and
// "quit" end it as they end later iterations, with a legal answer.
TEST_F(Dialogue, LongFirstIterationsEndOnTheClockAndOnStop) {
    SearchedPosition promotions(PROMOTIONS);
    SearchedPosition morePromotions(MORE_PROMOTIONS);
    send("position fen " + std::string(PROMOTIONS));
    send("go movetime 100");
    expectLegal(promotions, bestmove());
    send("position fen " + std::string(MORE_PROMOTIONS));
    send("go movetime 1500");
    expectLegal(morePromotions, bestmove());
    send("go depth 1");
    expectNoBestmove(300);
    send("stop");
    expectLegal(morePromotions, bestmove(REPLY_TIMEOUT));
    send("go infinite");
    expectNoBestmove(300);
    quitAndExpectExit();
}

TEST_F(Dialogue, EndOfInputEndsALongFirstIteration) {
    send("position fen " + std::string(MORE_PROMOTIONS));
    send("go movetime 100000");
    expectNoBestmove(300);
    engine.closeInput();
    EXPECT_EQ(engine.waitForExit(REPLY_TIMEOUT), 0);
}

// A mate search with a clock answers at its hard limit, with the time it
// ran in its reports; while pondering the clock waits for "ponderhit".
TEST_F(Dialogue, MateSearchesWithAClock) {
    SearchedPosition start(START_FEN);
    struct Case {
        const char* go;
        long limit;  // the hard limit of the clock values
    };
    for (const Case& c :
         {Case{"go mate 20 wtime 1000 btime 1000", 95}, Case{"go mate 20 movetime 300", 285}}) {
        SCOPED_TRACE(c.go);
        send("position startpos");
        send(c.go);
        std::vector<std::string> infos;
        expectLegal(start, bestmove(SEARCH_TIMEOUT, nullptr, &infos));
        ASSERT_FALSE(infos.empty());
        EXPECT_GE(infoNumber(infos.back(), "time"), c.limit) << infos.back();
    }
    send("go ponder mate 20 movetime 100");
    expectNoBestmove(500);
    send("ponderhit");
    expectLegal(start, bestmove(REPLY_TIMEOUT));
    quitAndExpectExit();
}

TEST_F(Dialogue, EndOfInputEndsTheProgram) {
    send("go infinite");
    expectNoBestmove(100);
    engine.closeInput();
    EXPECT_EQ(engine.waitForExit(REPLY_TIMEOUT), 0);
    EXPECT_EQ(firstLineButInfo(&engine, 100), "") << "output after the end of input";
}

#endif
