// The protocol module: tokens, the time allotment, the "position" command's
// game, the option clamps and, with a search, what the tables hold.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "board/position.h"
#include "evaluation/evaluation.h"
#include "frontend/pgn.h"
#include "frontend/xboard.h"
#include "frontend/xboardstate.h"
#include "search/coordination.h"
#include "search/hash.h"
#include "search/search.h"
#include "tests/engine_settings.h"
#include "tests/test_support.h"

namespace {

// processUciCommand takes a writable buffer, so the line is copied first and the caller's text
// stays intact. This takes no mutex, which suits tests with no search running; the others use
// lockedCommand.
int command(const std::string& line) {
    std::string text = line;
    return processUciCommand(&text[0]);
}

std::vector<std::string> gameMoves() {
    std::vector<std::string> moves;
    for (const Gamemove* m = xboard::game.firstMove; m != nullptr; m = m->next) {
        char text[8];
        xboard::getUciMoveText(gameMove2Move(m), text);
        moves.push_back(text);
    }
    return moves;
}

// The module keeps its state in namespace xboard, shared by the whole process, so each test sets
// it up anew. At the end the search is stopped first, since it may still be using that state. The
// settings member is destroyed after TearDown, when no search is left to see them change.
struct Xboard : testing::Test {
    void SetUp() override {
        initializeEngineForTests();
        initializeModuleXboard();
    }
    // The start state takes the game record as empty without freeing it.
    void TearDown() override {
        prepareSearchAbort();  // a test that failed may leave a search running
        waitForSearchTermination();
        // Done last, and needed: the next setup would drop the pointers to the moves without
        // freeing them.
        resetPGNGame(&xboard::game);
    }

    // The options, the table and the front end's flags as they were.
    RestoresEngineSettings restores;
};

}  // namespace

// Number 0 is the command word, and braces hold a token together across spaces. A number past the
// last token gives an empty string, not an error.
TEST(UciTokens, CommandWordAndTokenNumbers) {
    struct Case {
        const char* text;
        int number;
        std::string token;
    };
    const std::vector<Case> cases = {
        {"go depth 5", 0, "go"}, {"  isready  ", 0, "isready"}, {"go\tdepth", 0, "go"},
        {"{a b} c", 0, "{a b}"}, {"x{a b}y z", 0, "x{a b}y"},   {"go depth 5", 1, "depth"},
        {"go depth 5", 2, "5"},  {"go depth 5", 3, ""},         {"", 0, ""},
    };
    for (const Case& c : cases) {
        char out[UCI_TOKEN_SIZE];
        getTokenByNumber(c.text, c.number, out);
        EXPECT_EQ(out, c.token) << c.text << " #" << c.number;
    }
    const std::string longWord(1000, 'a');
    char out[UCI_TOKEN_SIZE];
    getTokenByNumber(longWord.c_str(), 0, out);
    EXPECT_EQ(std::strlen(out), 255u);
}

// The result points at the keyword itself within the line: in "position startpos moves e2e4" that
// is 9 + 9 = 18. Case matters too, or "Value" in an option's name would be taken for "value".
TEST(UciTokens, KeywordsAreWholeWords) {
    struct Case {
        const char* text;
        const char* keyword;
        int position;  // -1 for none
    };
    const std::vector<Case> cases = {
        {"position startpos moves e2e4", "moves", 18},
        {"position startpos removes e2e4", "moves", -1},
        {"position startpos movesx moves", "moves", 25},
        {"movesmoves", "moves", -1},
        {"go\tmovetime\t100", "movetime", 3},
        {"go ponder", "ponder", 3},
        {"setoption name Value Pawn Opening value 80", "value", 34},
        {"setoption name Value Pawn Opening", "value", -1},
        {"go infinite", "", -1},
    };
    for (const Case& c : cases) {
        const char* found = getUciToken(c.text, c.keyword);
        EXPECT_EQ(found == nullptr ? -1 : static_cast<int>(found - c.text), c.position)
            << c.text << " / " << c.keyword;
    }
}

TEST(UciTokens, NextTokenAndNumbers) {
    char out[UCI_TOKEN_SIZE];
    const char* text = "  e2e4   e7e5";
    // The returned pointer stands right behind the token and is the input for the next call. At
    // the end of the line it rests on the terminator and the token is empty.
    const char* rest = getNextUciToken(text, out);
    EXPECT_STREQ(out, "e2e4");
    rest = getNextUciToken(rest, out);
    EXPECT_STREQ(out, "e7e5");
    rest = getNextUciToken(rest, out);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(*rest, '\0');
    const std::string longToken = " " + std::string(300, 'b') + " c";
    rest = getNextUciToken(longToken.c_str(), out);
    EXPECT_EQ(std::strlen(out), 255u);
    // The token is cut to 255 characters, but the pointer skips all 300; the remainder must not
    // come back as a token of its own.
    EXPECT_STREQ(rest, " c");

    struct Number {
        const char* text;
        int value;
    };
    // Reading stops at the first character that is no digit, text without a number gives 0, and
    // values outside the range of int are held at its ends instead of wrapping.
    const std::vector<Number> numbers = {
        {"42", 42},
        {"  -12x", -12},
        {"+7", 7},
        {"abc", 0},
        {"", 0},
        {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
    };
    for (const Number& n : numbers) EXPECT_EQ(parseUciNumber(n.text), n.value) << n.text;
    // The last argument is returned only if the keyword is absent. A keyword with no number behind
    // it gives 0, even if a later keyword has one.
    EXPECT_EQ(getUciNumber("go wtime 100 btime", "wtime", 1000), 100);
    EXPECT_EQ(getUciNumber("go wtime 100 btime", "btime", 1000), 0);
    EXPECT_EQ(getUciNumber("go wtime 100", "btime", 1000), 1000);
    EXPECT_EQ(getUciNumber("go wtime btime 5", "wtime", 1000), 0);
}

TEST_F(Xboard, TimeAllotment) {
    struct Case {
        const char* position;
        const char* go;
        std::int64_t target, limit;
    };
    // Twenty moves to go raise the target for a clock of 60000 from 1900 to 2850 but leave the
    // limit at 14250. For movetime 5000 the target of 9500 lies beyond the limit of 4750, so the
    // limit is reached first. A clock of 3000 is capped at 3000 - 50 = 2950 despite its increment.
    // Zero for both means no time limit; a clock or move time of 0 gives 1 instead, which keeps
    // the two apart.
    const std::vector<Case> cases = {
        {"position startpos", "go wtime 60000 btime 60000", 1900, 14250},
        {"position startpos", "go wtime 60000 btime 60000 winc 1000 binc 1000", 3800, 15200},
        {"position startpos", "go wtime 60000 btime 60000 movestogo 20", 2850, 14250},
        {"position startpos", "go wtime 60000 btime 60000 movestogo 1", 28500, 28500},
        {"position startpos", "go movetime 5000", 9500, 4750},
        {"position startpos", "go movetime 0", 1, 1},
        {"position startpos", "go movetime", 1, 1},
        {"position startpos", "go", 31, 95},
        {"position startpos", "go infinite", 0, 0},
        {"position startpos", "go depth 5", 0, 0},
        {"position startpos", "go nodes 5000", 0, 0},
        {"position startpos", "go mate 3", 0, 0},
        {"position startpos", "go ponder wtime 60000 btime 60000", 1900, 14250},
        // The clock counts also with a depth or node limit.
        {"position startpos", "go depth 10 wtime 60000 btime 60000", 1900, 14250},
        {"position startpos", "go nodes 100 wtime 60000 btime 60000", 1900, 14250},
        // Never more than the clock holds: the increment comes after the move.
        {"position startpos", "go wtime 3000 btime 3000 winc 5000 binc 5000", 2950, 2950},
        {"position startpos", "go wtime 2000 btime 2000 winc 2500 binc 2500", 1950, 1950},
        {"position startpos", "go wtime 50 btime 50 movestogo 1", 1, 1},
        {"position startpos", "go wtime -500 btime -500", 1, 1},
        // Black's clock counts when Black is to move.
        {"position startpos moves e2e4", "go wtime 1000 btime 60000", 1900, 14250},
        // "movestogo" counts from the move to play: move 11 here.
        {"position startpos moves g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8 "
         "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8",
         "go wtime 60000 btime 60000 movestogo 20", 2850, 14250},
        {"position startpos", "go wtime 99999999999 btime 1 movestogo 99999999999", 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.position).substr(0, 30) + " / " + c.go);
        ASSERT_EQ(command(c.position), 1);
        xboard::prepareSearchFromGo(c.go);
        EXPECT_EQ(static_cast<std::int64_t>(xboard::variation.timeTarget), c.target);
        EXPECT_EQ(static_cast<std::int64_t>(xboard::variation.timeLimit), c.limit);
    }
}

// The calls follow each other on one state, so a value left over from an earlier "go" would show.
// "go mate" after "go mate 4", for example, must bring the number back to 0.
TEST_F(Xboard, GoSetsLimitsAndModes) {
    command("position startpos moves e2e4");
    xboard::prepareSearchFromGo("go wtime 60000 btime 60000 movestogo 20");
    EXPECT_EQ(xboard::status.ownColor, BLACK);
    // Black's next move is move 1, and 20 moves to go cover moves 1 to 20. Both clocks get the
    // number, whichever side is to move.
    EXPECT_EQ(xboard::status.clocks[WHITE].timeControlMoveNumber, 20);
    EXPECT_EQ(xboard::status.clocks[BLACK].timeControlMoveNumber, 20);
    EXPECT_EQ(xboard::task.type, TASK_SEARCH);
    EXPECT_EQ(xboard::variation.ponderMode, 0);
    EXPECT_EQ(xboard::status.pondering, 0);
    EXPECT_EQ(xboard::variation.depthLimit, 0);
    EXPECT_EQ(xboard::variation.nodeLimit, 0u);

    xboard::prepareSearchFromGo("go depth 7 nodes 12345");
    EXPECT_EQ(xboard::variation.depthLimit, 7);
    EXPECT_EQ(xboard::variation.nodeLimit, 12345u);
    xboard::prepareSearchFromGo("go depth 0 nodes -5");  // never "no limit"
    EXPECT_EQ(xboard::variation.depthLimit, 1);
    EXPECT_EQ(xboard::variation.nodeLimit, 1u);

    xboard::prepareSearchFromGo("go mate 4");
    EXPECT_EQ(xboard::task.type, TASK_MATE_SEARCH);
    EXPECT_EQ(xboard::task.mateInMoves, 4);
    xboard::prepareSearchFromGo("go mate");
    EXPECT_EQ(xboard::task.mateInMoves, 0);

    xboard::prepareSearchFromGo("go ponder wtime 1000 btime 1000");
    EXPECT_EQ(xboard::variation.ponderMode, 1);
    EXPECT_EQ(xboard::status.pondering, 1);
    // An infinite search holds its answer back, but is no ponder search.
    xboard::prepareSearchFromGo("go infinite");
    EXPECT_EQ(xboard::variation.ponderMode, 0);
    EXPECT_EQ(xboard::status.pondering, 1);
}

TEST_F(Xboard, PositionBuildsTheGame) {
    struct Case {
        const char* line;
        std::vector<std::string> moves;
        bool playable;
    };
    // A bad move ends the list but keeps the moves before it: e9e5 leaves only e2e4, and g1f3
    // behind it is not tried. A position is refused if a king is missing or doubled, the side not
    // to move is in check, a rank is missing, or the castling and en passant fields are absent.
    // The two move counters may be left out.
    const std::vector<Case> cases = {
        {"position startpos moves e2e4 e7e5", {"e2e4", "e7e5"}, true},
        {"position moves e2e4 e7e5", {"e2e4", "e7e5"}, true},
        {"position startpos moves   e2e4   e7e5  ", {"e2e4", "e7e5"}, true},
        {"position startpos moves e2e4 e9e5 g1f3", {"e2e4"}, true},
        {"position startpos moves e2e4 e2e4", {"e2e4"}, true},
        {"position startpos moves e2", {}, true},
        {"position fen 8/P6k/8/8/8/8/8/K7 w - - 0 1 moves a7a8Q", {"a7a8q"}, true},
        {"position fen 8/P6k/8/8/8/8/8/K7 w - - 0 1 moves a7a8q", {"a7a8q"}, true},
        {"position fen 8/P6k/8/8/8/8/8/K7 w - - 0 1 moves a7a8x", {}, true},
        {"position fen 4k3/8/8/8/8/8/4P3/4K3 w - - moves e2e4", {"e2e4"}, true},
        {"position fen 4k3/8/8/8/8/8/4P3/4K3 w - - 0 moves e2e4", {"e2e4"}, true},
        {"position fen 8/8/8/8/8/8/8/4K3 w - - 0 1 moves e1e2", {}, false},
        {"position fen 4k3/8/8/8/8/8/8/2K1K3 w - - 0 1", {}, false},
        {"position fen 4k3/8/8/8/8/8/8/4R1K1 w - - 0 1", {}, false},
        {"position fen 4k3/8/8/8/8/8/4K3 w - - 0 1", {}, false},
        {"position fen 4k3/8/8/8/8/8/8/4K3 w", {}, false},
        {"position fen", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A refused position still returns 1, so the outcome has to be read from gameIsPlayable;
        // an empty move list alone does not tell.
        EXPECT_EQ(command(c.line), 1);
        EXPECT_EQ(gameMoves(), c.moves);
        EXPECT_EQ(xboard::gameIsPlayable, c.playable);
    }
    // The validated position is what the game starts from.
    command("position fen 4k3/8/8/8/8/8/8/4K3 w KQkq e3 0 1");
    EXPECT_STREQ(xboard::game.fen, "4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_STREQ(xboard::game.setUp, "1");
    command("position startpos");
    EXPECT_STREQ(xboard::game.setUp, "");
}

TEST_F(Xboard, FewerMovesThanBeforeBeginANewGame) {
    struct Step {
        const char* line;
        bool newGame;
    };
    // The rows form one sequence, each judged against the move list left by the one before. A list
    // shorter by one is a move taken back; shorter by two or more is a new game, so going from 4
    // moves to 2 counts and from 5 to 4 does not.
    const std::vector<Step> steps = {
        {"position startpos moves e2e4 e7e5 g1f3 b8c6", true},  // the first one
        {"position startpos moves e2e4 e7e5 g1f3 b8c6 f1b5", false},
        {"position startpos moves e2e4 e7e5 g1f3 b8c6", false},  // one taken back
        {"position startpos moves e2e4 e7e5", true},             // two taken back
        {"position startpos", true},                             // no "moves": an empty list
        {"position startpos moves e2e4 e7e5", false},            // the same game goes on
        {"position startpos moves e2e4", false},
        {"position startpos moves", false},
        {"position fen 8/8/8/8/8/8/8/4K3 w - - 0 1 moves", false},  // refused: 0 moves
        {"position startpos moves e2e4 e7e5 g1f3", false},
        {"position startpos moves e2e4", true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.line);
        // Both are set to known values before each line: a new game must raise the flag and zero
        // the score, other lines must leave the 77 in place.
        xboard::tableClearOwed = false;
        xboard::variation.expectedScore = 77;
        command(step.line);
        EXPECT_EQ(xboard::tableClearOwed, step.newGame);
        EXPECT_EQ(resetGlobalHashtable, 0);  // no search is told to clear
        EXPECT_EQ(xboard::variation.expectedScore, step.newGame ? 0 : 77);
    }
    // With no search running the new game's clear is done at once.
    xboard::variation.expectedScore = 77;
    // "ucinewgame" clears immediately, while a "position" line that starts a new game only notes
    // the clear as owed.
    command("ucinewgame");
    EXPECT_FALSE(xboard::tableClearOwed);
    EXPECT_EQ(resetGlobalHashtable, 0);
    EXPECT_EQ(xboard::variation.expectedScore, 0);
}

namespace {

// A command as the command loop hands it over: under the GUI search mutex.
int lockedCommand(const std::string& line) {
    getGuiSearchMutex();
    const int result = command(line);
    releaseGuiSearchMutex();
    return result;
}

// False if the condition is not met within a minute, however long the
// sleeps of a loaded machine take.
bool waitUntil(bool (*condition)()) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    do {
        // Taken anew for each look and released before the sleep, so the search can change the
        // state being waited for. The conditions rely on being called with it held.
        getGuiSearchMutex();
        const bool met = condition();
        releaseGuiSearchMutex();
        if (met) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

// This tells that the search is over for the interface. Its threads may still be running, as
// lingeringHandler below shows, so the tests also wait for termination before they end.
bool searchHasEnded() { return xboard::status.searching == 0; }
// Only the low 16 bits are compared, so anything stored above them does not hide a missing move.
bool searchHasABestMove() { return (getCurrentVariation()->bestMove & 0xFFFF) != NO_MOVE; }

// Filled entries of the shared table and of thread 0's caches.
int usedTableEntries() {
    const Hashtable* table = getSharedHashtable();
    int used = 0;
    for (std::uint64_t i = 0; i < table->tableSize; i++) {
        // A slot counts as filled if its key word is non-zero. The loads are relaxed as only a
        // count is wanted, not an order between entries.
        if (table->table[i].keyXorData.load(std::memory_order_relaxed) != 0) used++;
    }
    return used;
}

int usedCacheEntries() {
    const Variation* thread0 = getCurrentVariation();
    int used = 0;
    for (int i = 0; i < PAWN_HASHTABLE_SIZE; i++) used += thread0->pawnHashtable[i].key != 0;
    for (int i = 0; i < KINGSAFETY_HASHTABLE_SIZE; i++) {
        used += thread0->kingSafetyHashtable[i].key != 0;
    }
    return used;
}

}  // namespace

// The new game's clear happens before "readyok", not on the next search's
// clock; during a search "ucinewgame" only asks for it.
TEST_F(Xboard, NewGameClearsTheTablesBeforeReadyok) {
    xboard::outputClosed = true;  // the search's reports are not looked at
    lockedCommand("position startpos moves e2e4");
    lockedCommand("go depth 5");
    ASSERT_TRUE(waitUntil(searchHasEnded));
    // Without these two checks the zeros after the clear would prove nothing.
    EXPECT_GT(usedTableEntries(), 0);
    EXPECT_GT(usedCacheEntries(), 0);
    lockedCommand("ucinewgame");
    lockedCommand("isready");
    EXPECT_FALSE(xboard::tableClearOwed);
    EXPECT_EQ(usedTableEntries(), 0);
    EXPECT_EQ(usedCacheEntries(), 0);

    lockedCommand("go infinite");
    ASSERT_TRUE(waitUntil(searchHasABestMove));
    lockedCommand("ucinewgame");
    EXPECT_TRUE(xboard::tableClearOwed);
    lockedCommand("stop");
    ASSERT_TRUE(waitUntil(searchHasEnded));
    EXPECT_TRUE(xboard::tableClearOwed);
    EXPECT_GT(usedTableEntries(), 0);
    lockedCommand("isready");
    EXPECT_FALSE(xboard::tableClearOwed);
    EXPECT_EQ(usedTableEntries(), 0);
    EXPECT_EQ(usedCacheEntries(), 0);

    prepareSearchAbort();
    waitForSearchTermination();
}

namespace {

// An entry of a position that no search below reaches, in the last slot of
// its window and at the deepest importance, so that only a clear removes it.
constexpr std::uint64_t MARKER_KEY = 0x5eed0fc0ffee1234ull;

void placeMarker() {
    Hashtable* table = getSharedHashtable();
    const std::uint64_t data = _getHashData(0, 127, 127, 0, table->date, HASH_FLAG_EXACT);
    // The window has four slots, so its last one is 3 behind the masked index. This stays inside
    // the table, whose size is a power of two plus 3.
    Hashentry* entry = &table->table[(MARKER_KEY & table->hashMask) + 3];
    entry->data.store(data, std::memory_order_relaxed);
    // The key is stored combined with the data by XOR. A reader recovers it only if both words
    // belong together, so both have to be written for the entry to be found.
    entry->keyXorData.store(MARKER_KEY ^ data, std::memory_order_relaxed);
}

bool markerStays() {
    std::uint64_t data;
    return getDatedEntry(getSharedHashtable(), MARKER_KEY, &data);
}

}  // namespace

// No timed search clears the table on its clock: an owed clear waits for
// "isready", unless the search is untimed or follows a mate task.
TEST_F(Xboard, OwedClearsStayOffTheClock) {
    xboard::outputClosed = true;  // the search's reports are not looked at
    // Going from two moves to none is a new game by the rule for shrinking move lists, and it
    // leaves a clear owed.
    const std::vector<const char*> newGame = {"position startpos moves e2e4 e7e5",
                                              "position startpos"};
    // A mate search leaves bounds in the table that a normal search is not to meet, so it too
    // makes a clear necessary.
    const std::vector<const char*> mateTask = {"go mate 1"};
    struct Case {
        const char* name;
        std::vector<const char*> before;  // then the marker is placed
        const char* go;                   // run to its end; null: none
        bool markerStays;
        bool clearOwed;  // by "isready", which then always leaves no clear owed
    };
    // A clear owed for a new game waits while a clock runs, so the marker survives; an untimed
    // search carries it out. Mate bounds are cleared before a normal search even on the clock. A
    // mate search clears as well but leaves bounds of its own, which is why a clear is owed again
    // in that row.
    const std::vector<Case> cases = {
        {"new game, timed", newGame, "go wtime 100 btime 100", true, true},
        {"new game, movetime", newGame, "go movetime 5", true, true},
        {"new game, mate search with a clock", newGame, "go mate 1 wtime 100 btime 100", false,
         true},
        {"new game, untimed", newGame, "go depth 2", false, false},
        {"no new game, untimed", {}, "go depth 2", true, false},
        {"mate task, then timed", mateTask, "go wtime 100 btime 100", false, false},
        {"mate task", mateTask, nullptr, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This line and "isready" settle any clear left by the row before, so each row starts with
        // nothing owed.
        lockedCommand("position startpos moves d2d4");
        lockedCommand("isready");
        for (const char* line : c.before) {
            lockedCommand(line);
            ASSERT_TRUE(waitUntil(searchHasEnded));
        }
        // Placed after the preparing lines, so only the search under test and the final "isready"
        // can remove it.
        placeMarker();
        if (c.go != nullptr) {
            lockedCommand(c.go);
            ASSERT_TRUE(waitUntil(searchHasEnded));
        }
        EXPECT_EQ(markerStays(), c.markerStays);
        EXPECT_EQ(xboard::tableClearOwed || tableHoldsMateBounds(), c.clearOwed);
        lockedCommand("isready");
        EXPECT_FALSE(xboard::tableClearOwed);
        EXPECT_FALSE(tableHoldsMateBounds());
        EXPECT_EQ(markerStays(), c.markerStays && !c.clearOwed);
    }
}

TEST_F(Xboard, OptionClamps) {
    struct Case {
        const char* line;
        int* variable;
        int value;
    };
    // The bishop pair and queen values are held to a band of ten percent around the default: 50
    // allows 45 to 55, and 975 allows up to 1072, from 1072.5 cut down. Threat Limit has bounds of
    // its own, 1 to 1100. A value of 0 selects the default.
    const std::vector<Case> cases = {
        {"setoption name Value Bishop pair Opening value 0", &VALUE_BISHOP_PAIR_OPENING, 50},
        {"setoption name Value Bishop pair Opening value 44", &VALUE_BISHOP_PAIR_OPENING, 45},
        {"setoption name Value Bishop pair Opening value 56", &VALUE_BISHOP_PAIR_OPENING, 55},
        {"setoption name Value Bishop pair Endgame value 61", &VALUE_BISHOP_PAIR_ENDGAME, 61},
        {"setoption name Threat Limit value 1090", &THREAT_LIMIT, 1090},
        {"setoption name Threat Limit value 2000", &THREAT_LIMIT, 1100},
        {"setoption name Threat Limit value -5", &THREAT_LIMIT, 1},
        {"setoption name Threat Limit value 0", &THREAT_LIMIT, 90},
        {"setoption name Value Pawn Opening value 80", &PAWN_VALUE_OPENING, 80},
        {"setoption name Value Pawn Endgame value 1", &PAWN_VALUE_ENDGAME, 81},
        {"setoption name Value Queen Opening value 900", &VALUE_QUEEN_OPENING, 900},
        {"setoption name Value Queen Endgame value 5000", &VALUE_QUEEN_ENDGAME, 1072},
        // Lines that change nothing: the value stays as the case before set it.
        {"setoption name  Value Queen Endgame value 900", &VALUE_QUEEN_ENDGAME, 1072},
        {"setoption name value queen endgame value 900", &VALUE_QUEEN_ENDGAME, 1072},
        {"setoption value 900 name Value Queen Endgame", &VALUE_QUEEN_ENDGAME, 1072},
        {"setoption name Value Queen Endgame", &VALUE_QUEEN_ENDGAME, 1072},
        // An empty value reads as 0: the default.
        {"setoption name Value Queen Endgame value", &VALUE_QUEEN_ENDGAME, 975},
    };
    // The rows build on each other, so their order matters: the lines without effect are
    // recognized by the 1072 that an earlier row has set.
    for (const Case& c : cases) {
        EXPECT_EQ(command(c.line), 1);
        EXPECT_EQ(*c.variable, c.value) << c.line;
    }
}

TEST_F(Xboard, ThreadAndHashOptions) {
    struct Case {
        const char* line;
        int threads;
        std::uint64_t entries;  // 0: unchanged
    };
    // One unit of Hash gives 65536 entries, rounded down to a power of two, plus 3: 64 gives 1 <<
    // 22, and so does 100. The smallest table has (1 << 19) + 3 entries, reached with 1 or an
    // empty value. Threads are held between 1 and 4.
    const std::vector<Case> cases = {
        {"setoption name Number Of Threads value 3", 3, 0},
        {"setoption name Number Of Threads value 0", 1, 0},
        {"setoption name Number Of Threads value 7", 4, 0},
        {"setoption name Number Of Threads value -2", 1, 0},
        {"setoption name Hash value 64", 1, (1u << 22) + 3},
        {"setoption name Hash value 1", 1, (1u << 19) + 3},
        {"setoption name Hash value 100", 1, (1u << 22) + 3},
        {"setoption name Hash value", 1, (1u << 19) + 3},
        {"setoption name hash value 64", 1, (1u << 19) + 3},
        {"setoption name Hash", 1, (1u << 19) + 3},
    };
    for (const Case& c : cases) {
        command(c.line);
        EXPECT_EQ(getNumberOfThreads(), c.threads) << c.line;
        if (c.entries != 0) {
            EXPECT_EQ(getSharedHashtable()->tableSize, c.entries) << c.line;
        }
    }
}

namespace {

// Thread 0 lingers after its last report, as a busy machine may let it: the
// interface has its "bestmove" while the search threads still run.
void lingeringHandler(int event, Variation* v) {
    // The usual handler runs first, so the answer is out before the pause; pausing first would
    // only delay the answer and not create the overlap.
    handleSearchEvent(event, v);
    if (event == SEARCH_EVENT_FINISHED) std::this_thread::sleep_for(std::chrono::milliseconds(200));
}

std::uint64_t tableSize() { return getSharedHashtable()->tableSize; }

}  // namespace

// After "bestmove" no search runs for the interface: an option change is
// applied before "setoption" or "isready" returns, not on the next clock.
TEST_F(Xboard, OptionsAfterBestmoveApplyAtOnce) {
    xboard::outputClosed = true;
    xboard::variation.searchEventHandler = lingeringHandler;
    lockedCommand("position startpos");
    lockedCommand("go depth 1");
    ASSERT_TRUE(waitUntil(searchHasEnded));
    // The search thread may still be asleep in the handler here, and the new size has to be in
    // place when the call returns all the same.
    lockedCommand("setoption name Hash value 16");
    EXPECT_EQ(tableSize(), (1u << 20) + 3);

    lockedCommand("go infinite");
    lockedCommand("setoption name Hash value 8");
    EXPECT_EQ(tableSize(), (1u << 20) + 3);  // held while the search runs
    lockedCommand("stop");
    ASSERT_TRUE(waitUntil(searchHasEnded));
    lockedCommand("isready");
    EXPECT_EQ(tableSize(), (1u << 19) + 3);

    prepareSearchAbort();
    waitForSearchTermination();
}

// The text makes a round trip through the move encoding: a plain move must come back with no
// promotion letter, a promotion with a lower-case one.
TEST_F(Xboard, MoveTexts) {
    struct Case {
        const char* text;
    };
    for (const char* text : {"e2e4", "a7a8q", "h2h1n", "b7c8r", "g7f8b", "a1h8"}) {
        char out[8];
        xboard::getUciMoveText(moveFromText(text), out);
        EXPECT_STREQ(out, text);
    }
}

TEST_F(Xboard, FinalAnswer) {
    struct Case {
        const char* fen;
        std::vector<std::string> line;  // the principal variation
        const char* best;               // "" for none (NO_MOVE)
        std::string pvLine, answer;
    };
    const char* start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
    // A reply to ponder on is offered only if the line starts with the best move and its second
    // move is legal after it. The line itself is printed even if it does not follow the best move,
    // but cut to 8 moves, as the row with 12 shows.
    const std::vector<Case> cases = {
        {start, {"e2e4", "e7e5"}, "e2e4", " pv e2e4 e7e5", "bestmove e2e4 ponder e7e5"},
        {start, {"e2e4"}, "e2e4", " pv e2e4", "bestmove e2e4"},
        // A line from an older iteration that does not follow the best move.
        {start, {"e2e4", "e2e4"}, "e2e4", " pv e2e4 e2e4", "bestmove e2e4"},
        {start, {"d2d4", "d7d5"}, "e2e4", " pv d2d4 d7d5", "bestmove e2e4"},
        {"8/4P2k/8/8/8/8/8/K7 w - - 0 1",
         {"e7e8q", "h7h6"},
         "e7e8q",
         " pv e7e8q h7h6",
         "bestmove e7e8q ponder h7h6"},
        {start,
         {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1",
          "f6g8"},
         "g1f3",
         " pv g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8",
         "bestmove g1f3 ponder g8f6"},
        // No legal move: the interface's null move; no best move found (a mate
        // search without a mate): the first legal move.
        {"R5k1/5ppp/8/8/8/8/8/6K1 b - - 1 1", {}, "", "", "bestmove 0000"},
        {"k7/8/8/8/8/8/8/K6R b - - 0 1", {}, "", "", "bestmove a8b8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        auto v = std::make_unique<Variation>();
        // A variation of its own, filled by hand, takes the place of a finished search; no search
        // runs here.
        initializeVariation(v.get(), c.fen);
        v->iteration = 5;
        v->selDepth = 9;
        v->startTime = 1000;
        v->timestamp = 1120;
        v->nodeCount = 1000;
        v->pvValue = 25;
        v->bestMove = c.best[0] != '\0' ? moveFromText(c.best) : NO_MOVE;
        v->principalVariation.length = static_cast<int>(c.line.size());
        for (std::size_t i = 0; i < c.line.size(); i++) {
            v->principalVariation.move[i] = static_cast<std::uint16_t>(moveFromText(c.line[i]));
        }
        // Output is captured around this one call only, and fetched before the checks so that
        // their messages are not swallowed.
        testing::internal::CaptureStdout();
        sendBestmoveInfo(v.get());
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_EQ(output, "info depth 5 seldepth 9 time 120 nodes 1000 score cp 25 tbhits 0" +
                              c.pvLine + "\n" + c.answer + "\n");
        EXPECT_EQ(xboard::status.bestmoveSent, 1);
    }
}
