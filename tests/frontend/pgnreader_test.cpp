/*
 * Checks how PGN text becomes a PGNGame: tag values, the move tree with its variations, comments
 * and glyphs, and the limits on nesting, glyph text, game text and number of moves. The tests on
 * text go through gameFromText or gameFromMoves and mostly compare lineText of firstMove with an
 * expected string. The tests on files index a file with openPGNFile, or fill the table by hand,
 * and then fetch games by number with getGame, which returns null for a game it skips. Games are
 * held in a GamePointer, which frees them. Tests that call the engine without these text helpers
 * first call initializeEngineForTests.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "board/fen.h"
#include "frontend/pgn.h"
#include "tests/frontend/pgn_fixtures.h"
#include "tests/temporary_directory.h"

namespace {

const char* const START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// The file in the working directory, the test's own temporary directory.
std::string temporaryFile(const std::string& name, const std::string& content) {
    // The unnamed stream is destroyed at the end of this statement, so the content is flushed and
    // the file closed before a caller opens it. Binary mode keeps the line ends, and with them the
    // offsets, as given.
    std::ofstream(name, std::ios::binary) << content;
    return name;
}

// Tests that read games from files, each in a directory of its own.
using PgnReaderFiles = TemporaryDirectoryTest;

}  // namespace

TEST(PgnReader, TagValues) {
    struct Case {
        std::string text;
        std::string event, white, black, whiteElo, fen;
    };
    // Longer than a tag field holds: the case below expects the first 255 characters and the rest
    // dropped.
    const std::string longValue(300, 'x');
    // A value without a closing '"]' stays empty, as with [Black "B. A value may run over a line
    // end: the unclosed Event takes in the following line up to its '"]'. An opening quote
    // directly before ']' gives an empty value, so White is empty in the fourth case and Black is
    // still found behind it.
    const std::vector<Case> cases = {
        {"[Event \"E\"]\n[White \"W\"]\n[Black \"B\"]\n[WhiteElo \"2500\"]\n", "E", "W", "B",
         "2500", ""},
        // A "[WhiteElo" line before "[White" is not taken for the White tag.
        {"[WhiteElo \"2500\"]\n[White \"Carlsen\"]\n", "", "Carlsen", "", "2500", ""},
        {"[Event \"E\"]\r\n[White \"W\"]\r\n\r\n1. e4\r\n", "E", "W", "", "", ""},
        {"[Event \"\"]\n[White \"]\n[Black \"\"]\"]\n", "", "", "", "", ""},
        // Escapes are kept as written; the value ends at the first '"]'.
        {"[Event \"a\\\"b\"]\n", "a\\\"b", "", "", "", ""},
        {"[Event \"open\n[White W\"]\n", "open\n[White W", "", "", "", ""},
        {"[Event no quotes]\n[Black \"B\n", "", "", "", "", ""},
        {"[Event \"" + longValue + "\"]\n", longValue.substr(0, 255), "", "", "", ""},
        {"[FEN \"8/8/8/8/8/8/8/K1k5 w - - 0 1\"]\n", "", "", "", "",
         "8/8/8/8/8/8/8/K1k5 w - - 0 1"},
    };
    for (const Case& c : cases) {
        GamePointer game = gameFromText(c.text);
        // The expected side is a std::string, so the text is compared and not the address.
        EXPECT_EQ(game->event, c.event) << c.text;
        EXPECT_EQ(game->white, c.white) << c.text;
        EXPECT_EQ(game->black, c.black) << c.text;
        EXPECT_EQ(game->whiteElo, c.whiteElo) << c.text;
        EXPECT_EQ(game->fen, c.fen) << c.text;
    }
}

TEST(PgnReader, AllSeventeenTags) {
    const char* const names[] = {"Event",       "Site",       "Date",     "Round", "White",
                                 "Black",       "Result",     "SetUp",    "FEN",   "WhiteTitle",
                                 "BlackTitle",  "WhiteElo",   "BlackElo", "ECO",   "NIC",
                                 "TimeControl", "Termination"};
    std::string text;
    // Written in reverse order, so that no name is found inside another.
    for (int i = 16; i >= 0; i--)
        text += std::string("[") + names[i] + " \"v" + std::to_string(i) + "\"]\n";
    GamePointer game = gameFromText(text);
    // Same order as names: entry i was written with the value "v" and i, so White, at index 4,
    // must hold "v4". A tag stored in another tag's field shows up as the wrong number.
    const char* const values[] = {
        game->event,       game->site,       game->date,     game->round, game->white,
        game->black,       game->result,     game->setUp,    game->fen,   game->whiteTitle,
        game->blackTitle,  game->whiteElo,   game->blackElo, game->eco,   game->nic,
        game->timeControl, game->termination};
    for (int i = 0; i < 17; i++) EXPECT_EQ(values[i], "v" + std::to_string(i)) << names[i];
}

TEST(PgnReader, MoveTrees) {
    struct Case {
        const char* fen;  // empty: the standard start position
        const char* moves;
        const char* tree;
    };
    // Variations of a variation's first move join the chain of the move they all replace. In "e5
    // (1... c5 (1... e6 2. d4) 2. Nf3)" both c5 and e6 replace e5, so the tree shows "(c7c5 g1f3)
    // (e7e6 d2d4)" side by side. A ')' with no variation open ends the line, which is why "1. e4 )
    // e5" yields e2e4 alone. Of two comments on one move the later stays, an unclosed comment runs
    // to the end of the text, and comments or glyphs before a line's first move are dropped.
    const std::vector<Case> cases = {
        {"", "1. e4 e5 2. Nf3 Nc6 *", "e2e4 e7e5 g1f3 b8c6"},
        {"", "1.e4 e5 2.Nf3 1-0", "e2e4 e7e5 g1f3"},
        {"", "1. e4 0-1", "e2e4"},
        {"", "1. e4 1/2-1/2", "e2e4"},
        {"", "1. Pe4 e5", "e2e4 e7e5"},
        {"", "1. e4+ e5!? 2. Nf3!! Nc6?", "e2e4 e7e5 g1f3 b8c6"},
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", "1... e5 2. Nf3",
         "e7e5 g1f3"},
        // Variations: one of the first move, a chain of two, nested ones.
        {"", "1. e4 (1. d4 d5) e5", "e2e4 (d2d4 d7d5) e7e5"},
        {"", "1. e4 e5 (1... c5) (1... e6) 2. Nf3", "e2e4 e7e5 (c7c5) (e7e6) g1f3"},
        {"", "1. e4 e5 (1... c5 2. Nf3 (2. c3 d5) d6) 2. Nf3",
         "e2e4 e7e5 (c7c5 g1f3 (c2c3 d7d5) d7d6) g1f3"},
        {"", "1. e4 e5 (1... c5 (1... e6 2. d4) 2. Nf3) 2. Nf3",
         "e2e4 e7e5 (c7c5 g1f3) (e7e6 d2d4) g1f3"},
        {"", "1. e4 e5 (1... c5 (1... e6) 2. Nf3) (1... d5) 2. Nf3",
         "e2e4 e7e5 (c7c5 g1f3) (e7e6) (d7d5) g1f3"},
        {"", "1. e4 (1. d4) e5 (1... c5) 2. Nf3 (2. f4) (2. c3)",
         "e2e4 (d2d4) e7e5 (c7c5) g1f3 (f2f4) (c2c3)"},
        {"", "1. e4 e5 () 2. Nf3", "e2e4 e7e5 g1f3"},
        {"", "(1. e4 e5) 2. Nf3", "e2e4 e7e5"},
        {"", "1. e4 ) e5", "e2e4"},
        {"", "1. e4 (1. d4", "e2e4 (d2d4)"},
        // Comments and glyphs.
        {"", "1. e4 {good} e5", "e2e4 {good} e7e5"},
        {"", "1. e4 { good } e5", "e2e4 { good } e7e5"},
        {"", "1. e4 {a} {b} e5", "e2e4 {b} e7e5"},
        {"", "{start} $2 1. e4", "e2e4"},
        {"", "1. e4 {(1. d4) e5 $1} c5", "e2e4 {(1. d4) e5 $1} c7c5"},
        {"", "1. e4 {never closed", "e2e4 {never closed}"},
        {"", "1. e4 $1 $14 e5 $2", "e2e4 $1 $14 e7e5 $2"},
        {"", "1. e4 e5 (1... c5 $1)", "e2e4 e7e5 (c7c5 $1)"},
        {"", "1. e4\r\ne5\r\n2. Nf3\r\n", "e2e4 e7e5 g1f3"},
        // A variation or comment written right behind a move ends the move's
        // token; the comment, '(' and ')' inside it too, is the move's.
        {"", "1. e4(1. e3) e5 *", "e2e4 (e2e3) e7e5"},
        {"", "1. Nf3(1. Nc3) Nf6 *", "g1f3 (b1c3) g8f6"},
        {"", "1. e4 e5(1... c5)(1... e6 2. d4(2. d3)) 2. Nf3+(2. Bc4!)(2. f4) *",
         "e2e4 e7e5 (c7c5) (e7e6 d2d4 (d2d3)) g1f3 (f1c4) (f2f4)"},
        {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "1. e8=N(1. e8=Q+) Kb7 *", "e7e8n (e7e8q) a8b7"},
        {"", "1. e4{good} e5", "e2e4 {good} e7e5"},
        {"", "1. e4{a(b} e5 *", "e2e4 {a(b} e7e5"},
        {"", "1. e4{a b} e5 *", "e2e4 {a b} e7e5"},
        {"", "1. Nf3{good} Nf6 2. Nc3{a b}(2. c4) *", "g1f3 {good} g8f6 b1c3 {a b} (c2c4)"},
        {"", "1. e4{good}e5{fine}2. Nf3 *", "e2e4 {good} e7e5 {fine} g1f3"},
        {"4k3/5p2/8/8/2B5/8/8/4K3 w - - 0 1", "1. Bxf7+{check} Kxf7{forced} *",
         "c4f7 {check} e8f7 {forced}"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "1. O-O{short} O-O-O{long} *",
         "e1g1 {short} e8c8 {long}"},
        {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "1. e8=N{knight} Kb7 *", "e7e8n {knight} a8b7"},
        {"", "1. e4 (1. d4{a) b} d5{c}) e5 *", "e2e4 (d2d4 {a) b} d7d5 {c}) e7e5"},
        // Castling, promotion, en passant and disambiguation.
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "1. O-O O-O-O", "e1g1 e8c8"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "1. O-O-O+ O-O", "e1c1 e8g8"},
        {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "1. e8=Q+ Kb7 (1... Ka7)", "e7e8q a8b7 (a8a7)"},
        {"k2r4/4P3/8/8/8/8/8/4K3 w - - 0 1", "1. exd8=N Ka7", "e7d8n a8a7"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "1. exd6 Kd7", "e5d6 e8d7"},
        {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "1. Nbd2 Kd8 2. Nfd4", "b1d2 e8d8 f3d4"},
        {"7k/8/8/4R3/8/8/8/R5K1 w - - 0 1", "1. R1e1 Kg8 2. Re5e2", "a1e1 h8g8 e5e2"},
    };
    for (const Case& c : cases) {
        // An empty fen adds no SetUp and FEN tags. It has to be "" and not null, because it is
        // turned into a std::string here.
        GamePointer game = gameFromMoves(c.moves, c.fen);
        EXPECT_EQ(lineText(game->firstMove), c.tree) << c.moves;
        // Reading a game does not set lastMove; the end of the main line is reached by following
        // next from firstMove.
        EXPECT_EQ(game->lastMove, nullptr);
    }
}

// A glyph is read once and passed over whole, and the glyph text of one
// move stays within PGN_MAX_NAG_TEXT: a glyph that would pass it is dropped
// together with the move's further glyphs, and the next move has its own.
TEST(PgnReader, GlyphTextIsBounded) {
    auto repeat = [](const std::string& part, std::size_t times) {
        std::string text;
        for (std::size_t i = 0; i < times; i++) text += part;
        return text;
    };
    // As many "$1" as fit, one blank apart.
    std::string fitting = repeat("$1 ", (PGN_MAX_NAG_TEXT + 1) / 3);
    // Drops the blank behind the last glyph. Glyphs written as "$1" with single blanks between
    // them take 3n - 1 characters for n glyphs, so (limit + 1) / 3 is the largest n that fits: a
    // limit of 11 would hold 4.
    fitting.pop_back();
    // One glyph of exactly PGN_MAX_NAG_TEXT characters with its '$'. It must be kept, while the
    // same glyph with one more digit must be dropped.
    const std::string longest = "$" + std::string(PGN_MAX_NAG_TEXT - 1, '1');
    struct Case {
        std::string moves;
        std::string tree;
    };
    // A dropped glyph closes the list of its move: behind the overlong one, "$2" would fit but is
    // dropped as well. A run of '$' counts as a single glyph, and dropping it must not disturb the
    // ')' or the move that follows.
    const std::vector<Case> cases = {
        {"1. e4 " + repeat("$1 ", 80000) + "e5 $2 *", "e2e4 " + fitting + " e7e5 $2"},
        {"1. e4 " + longest + " e5 " + longest + "1 *", "e2e4 " + longest + " e7e5"},
        {"1. e4 " + longest + "1 $2 e5 *", "e2e4 e7e5"},
        {"1. e4 $" + std::string(1024 * 1024, '7') + " e5 *", "e2e4 e7e5"},
        {"1. e4 " + std::string(5000, '$') + " e5 *", "e2e4 e7e5"},
        {"1. e4 " + std::string(20000, '$') + " e5 *", "e2e4 e7e5"},
        // A glyph ends at ')', CR and LF; one before a line's first move is dropped.
        {"1. e4 e5 (1... c5 " + std::string(20000, '$') + ") 2. Nf3 *", "e2e4 e7e5 (c7c5) g1f3"},
        {"1. e4 $1\r\ne5 $2\n2. Nf3 $3)", "e2e4 $1 e7e5 $2 g1f3 $3"},
        {std::string(20000, '$') + " 1. e4 (" + std::string(20000, '$') + " 1. d4) *",
         "e2e4 (d2d4)"},
        // A variation or comment right behind a glyph is read as before.
        {"1. e4 $1(1. d4 $2{a b}) e5 $3{c d} *", "e2e4 $1 (d2d4 $2 {a b}) e7e5 $3 {c d}"},
    };
    for (const Case& c : cases) {
        GamePointer game = gameFromMoves(c.moves);
        const std::string tree = lineText(game->firstMove);
        // The move text can be over a megabyte long, so failures are labelled with its beginning
        // only.
        const std::string label = c.moves.substr(0, 40);
        // A tree that grew with the glyphs is reported by its length alone.
        if (tree.size() > c.tree.size()) {
            ADD_FAILURE() << label << ": " << tree.size() << " characters, " << c.tree.size()
                          << " expected";
        } else {
            EXPECT_EQ(tree, c.tree) << label;
        }
    }
}

// Thousands of variations of one move are hung on in reading order, each
// played from the position before that move.
TEST(PgnReader, ManyVariationsOfOneMove) {
    // Even numbers are the single move d4, odd ones the line c4 c5, so a variation that is lost,
    // doubled or out of order breaks the alternation checked below.
    constexpr int VARIATIONS = 12000;
    std::string moves = "1. e4";
    for (int i = 0; i < VARIATIONS; i++) moves += i % 2 == 0 ? " (1. d4)" : " (1. c4 c5)";
    moves += " e5";
    GamePointer game = gameFromMoves(moves);
    const Gamemove* first = game->firstMove;
    ASSERT_NE(first, nullptr);
    int count = 0;
    for (const Gamemove* v = first->alternative; v != nullptr; v = v->alternative, count++) {
        const bool even = count % 2 == 0;
        ASSERT_EQ(v->from, even ? D2 : C2) << count;
        ASSERT_EQ(v->to, even ? D4 : C4) << count;
        // The variations replace the game's first move, so they have no previous move, and each
        // one's position is the start position. Only the reply inside a variation points back to
        // it.
        ASSERT_EQ(v->previous, nullptr) << count;
        ASSERT_EQ(v->position.hashValue, first->position.hashValue) << count;
        if (even) {
            ASSERT_EQ(v->next, nullptr) << count;
        } else {
            ASSERT_NE(v->next, nullptr) << count;
            ASSERT_EQ(v->next->from, C7) << count;
            ASSERT_EQ(v->next->previous, v) << count;
        }
    }
    EXPECT_EQ(count, VARIATIONS);
    ASSERT_NE(first->next, nullptr);
    EXPECT_EQ(first->next->from, E7);
    // The variations belong to e4, the move they replace, and not to the e5 read after them.
    EXPECT_EQ(first->next->alternative, nullptr);
}

TEST(PgnReader, MovesCarryTheirPositions) {
    GamePointer game = gameFromMoves("1. e4 e5 (1... c5) 2. Nf3 (2. d4) *");
    const Gamemove* e4 = game->firstMove;
    const Gamemove* e5 = e4->next;
    const Gamemove* nf3 = e5->next;
    EXPECT_EQ(e4->previous, nullptr);
    EXPECT_EQ(e5->previous, e4);
    EXPECT_EQ(nf3->previous, e5);
    // A move's position is the one before it is played. For 2. Nf3 that is move number 2 with
    // White to move, and for 1... e5 it is move number 1 with Black to move.
    EXPECT_EQ(nf3->position.moveNumber, 2);
    EXPECT_EQ(nf3->position.activeColor, WHITE);
    EXPECT_EQ(e5->position.moveNumber, 1);
    EXPECT_EQ(e5->position.activeColor, BLACK);
    // A variation starts from the position of the move it replaces.
    EXPECT_EQ(e5->alternative->previous, e4);
    // previous names the move before the replaced one: c5 stands in for e5, so it follows e4.
    EXPECT_EQ(e5->alternative->position.hashValue, e5->position.hashValue);
    EXPECT_EQ(nf3->alternative->previous, e5);
    EXPECT_EQ(nf3->alternative->position.hashValue, nf3->position.hashValue);
    // The game keeps its move text as it was read, from the first character behind the empty line.
    EXPECT_STREQ(game->moveText, "1. e4 e5 (1... c5) 2. Nf3 (2. d4) *");

    GamePointer first = gameFromMoves("1. e4 (1. d4 d5) e5");
    EXPECT_EQ(first->firstMove->alternative->previous, nullptr);
}

TEST(PgnReader, GamesWithoutMoves) {
    struct Case {
        const char* text;
        bool hasMoveText;
        int startPosition;  // result of getGameStartPosition
    };
    // The move text starts behind an empty line. Without one, as in the first case, there is none
    // and no move is read; with nothing behind it, the text exists but is empty. A position counts
    // as unplayable with no kings, or when the side that is not to move stands in check, as with
    // the rook on e7 against the king on e8. A SetUp tag without a FEN tag fails too.
    const std::vector<Case> cases = {
        {"[Event \"x\"]\n1. e4 e5", false, 0},
        {"[Event \"x\"]\n\n", true, 0},
        {"[Event \"x\"]\n\n*", true, 0},
        // Moves are never read in a position that cannot be played from.
        {"[SetUp \"1\"]\n[FEN \"8/8/8/8/8/8/8/8 w - - 0 1\"]\n\n1. e4", false, -1},
        {"[SetUp \"1\"]\n[FEN \"not a position\"]\n\n1. e4", false, -1},
        {"[SetUp \"1\"]\n\n1. e4", false, -1},
        {"[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/8/4K2R b - - 0 1\"]\n\n1... Kd7", true, 0},
        {"[SetUp \"1\"]\n[FEN \"4k3/4R3/8/8/8/8/8/4K3 w - - 0 1\"]\n\n1. Rd7", false, -1},
        // Without a SetUp tag the FEN tag is not the start position.
        {"[FEN \"8/8/8/8/8/8/8/8 w - - 0 1\"]\n\n1. e4", true, 0},
    };
    for (const Case& c : cases) {
        GamePointer game = gameFromText(c.text);
        EXPECT_EQ(game->moveText != nullptr, c.hasMoveText) << c.text;
        Position start;
        EXPECT_EQ(getGameStartPosition(game.get(), &start), c.startPosition) << c.text;
        if (!c.hasMoveText) {
            EXPECT_EQ(game->firstMove, nullptr) << c.text;
        }
        // A usable start position is enough to get a move, legal or not: in the case with Black to
        // move, "e4" gives one although Black has only a king.
        EXPECT_EQ(interpretPGNMove("e4", game.get()) == NO_MOVE, c.startPosition != 0) << c.text;
    }
}

TEST(PgnReader, NestingBeyondTheLimitRejectsTheGame) {
    // The limit itself must still be read, and one level more must fail.
    for (int levels : {PGN_MAX_VARIATION_DEPTH, PGN_MAX_VARIATION_DEPTH + 1}) {
        std::string moves = "1. e4";
        // Each parenthesis opens inside the one before it, and all closing ones follow together.
        // With two levels the text is "1. e4 (1. d4 (1. d4)) e5".
        for (int i = 0; i < levels; i++) moves += " (1. d4";
        for (int i = 0; i < levels; i++) moves += ")";
        moves += " e5";
        int result = 0;
        // gameFromText is called directly because gameFromMoves does not pass on the result of the
        // parser.
        GamePointer game = gameFromText("[Event \"x\"]\n\n" + moves, &result);
        if (levels <= PGN_MAX_VARIATION_DEPTH) {
            EXPECT_EQ(result, 0);
            int depth = 0;
            // Every nested d4 replaces the first move, so each level adds one link to the same
            // chain and its length is the nesting depth.
            for (const Gamemove* m = game->firstMove; m->alternative != nullptr; m = m->alternative)
                depth++;
            EXPECT_EQ(depth, levels);
            EXPECT_EQ(game->firstMove->next->from, E7);
        } else {
            EXPECT_EQ(result, -1);
            // The whole game is refused: not even the moves before the nesting are kept.
            EXPECT_EQ(game->firstMove, nullptr);
        }
    }
}

TEST(PgnReader, ParseMoveTextLeavesTheIndexBehindTheParenthesis) {
    initializeEngineForTests();
    Position start;
    ASSERT_EQ(readPlayableFen(START_FEN, &start), 0);
    const char text[] = "d4 d5 (1... Nf6) 2. c4) e5";
    // Read and advanced by parseMoveText: it enters as the place to start and leaves as the place
    // to go on.
    std::int64_t index = 0;
    Gamemove* line = parseMoveText(text, &index, &start);
    EXPECT_EQ(lineText(line), "d2d4 d7d5 (g8f6) c2c4");
    EXPECT_EQ(text[index], ' ');
    // The ')' at index 22 closes the line, so reading goes on at the blank at 23. The one at index
    // 15 only closes the variation with Nf6.
    EXPECT_EQ(index, 23);
    // No PGNGame owns this line, so the test frees it itself.
    freeGamemove(line);
}

TEST(PgnReader, InterpretMoveAfterTheLastMove) {
    initializeEngineForTests();
    GamePointer game = newGame();
    // With no move in the game the text is read in the start position. After appendMove it is read
    // in the position behind the last move, so the next ones are Black's.
    EXPECT_EQ(interpretPGNMove("e4", game.get()), getOrdinaryMove(E2, E4));
    ASSERT_EQ(appendMove(game.get(), getOrdinaryMove(E2, E4)), 0);
    EXPECT_EQ(interpretPGNMove("Nf6", game.get()), getOrdinaryMove(G8, F6));
    EXPECT_EQ(interpretPGNMove("e9", game.get()), NO_MOVE);
    // Not tested for legality.
    EXPECT_EQ(interpretPGNMove("O-O", game.get()), getOrdinaryMove(E8, G8));
    // No black pawn can go to e4, yet a move from the empty square e6 comes back. A caller has to
    // test the result for legality before playing it.
    EXPECT_EQ(interpretPGNMove("e4", game.get()), getOrdinaryMove(E6, E4));
}

TEST_F(PgnReaderFiles, GamesOfAFile) {
    initializeEngineForTests();
    for (const char* lineEnd : {"\n", "\r\n"}) {
        const std::string nl = lineEnd;
        // The second game has two tag lines and the third follows two empty lines, so neither a
        // further tag nor a further empty line may count as a game. The third game has no moves,
        // and its tree is the empty text.
        const std::string content = "[Event \"one\"]" + nl + nl + "1. e4 e5" + nl + nl +
                                    "[Event \"two\"]" + nl + "[White \"W\"]" + nl + nl +
                                    "1. d4 {c}" + nl + nl + nl + "[Event \"three\"]" + nl;
        const std::string path = temporaryFile("games.pgn", content);
        PGNFile file;
        ASSERT_EQ(openPGNFile(&file, path.c_str()), 0);
        ASSERT_EQ(file.numberOfGames, 3);
        // Games are numbered from 1, so 0 and 4 both lie outside a file of three.
        EXPECT_EQ(getGame(&file, 0), nullptr);
        EXPECT_EQ(getGame(&file, 4), nullptr);
        // Any order, any number of times.
        for (std::int64_t n : {3, 1, 2, 1}) {
            GamePointer game(getGame(&file, n));
            ASSERT_NE(game, nullptr);
            const char* const events[] = {"one", "two", "three"};
            const char* const trees[] = {"e2e4 e7e5", "d2d4 {c}", ""};
            EXPECT_STREQ(game->event, events[n - 1]);
            EXPECT_EQ(lineText(game->firstMove), trees[n - 1]);
        }
        closePGNFile(&file);
    }
}

TEST_F(PgnReaderFiles, OverlongGameIsSkipped) {
    initializeEngineForTests();
    const std::string comment(static_cast<std::size_t>(PGN_MAX_GAME_TEXT), 'c');
    const std::string content =
        "[Event \"long\"]\n\n1. e4 {" + comment + "}\n\n[Event \"short\"]\n\n1. d4\n";
    const std::string path = temporaryFile("long.pgn", content);
    PGNFile file;
    ASSERT_EQ(openPGNFile(&file, path.c_str()), 0);
    ASSERT_EQ(file.numberOfGames, 2);
    // Set to a value other than 0, so that the check below proves getGame wrote to it.
    int readError = 1;
    EXPECT_EQ(getGame(&file, 1, &readError), nullptr);
    EXPECT_EQ(readError, 0) << "skipped on purpose, not a failed read";
    GamePointer game(getGame(&file, 2));
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(lineText(game->firstMove), "d2d4");
    closePGNFile(&file);
}

TEST_F(PgnReaderFiles, GameTextLimit) {
    initializeEngineForTests();
    // The game's text runs up to the line feed before the next game.
    const std::string head = "[Event \"long\"]\n\n1. e4 {";
    const std::string tail = "}\n";
    for (std::int64_t extra : {0, 1}) {
        // Makes the first game's text exactly the limit, or one byte more. The head is 23 bytes
        // and the tail 2, so the comment fills the limit less 25.
        const std::string comment(
            static_cast<std::size_t>(PGN_MAX_GAME_TEXT) - head.size() - tail.size() + extra, 'c');
        const std::string content = head + comment + tail + "\n[Event \"short\"]\n\n1. d4\n";
        const std::string path = temporaryFile("limit.pgn", content);
        PGNFile file;
        ASSERT_EQ(openPGNFile(&file, path.c_str()), 0);
        ASSERT_EQ(file.numberOfGames, 2);
        // Confirms the sizes before the limit is tested: the byte taken off is the line feed of
        // the empty line between the games.
        EXPECT_EQ(file.gameOffsets[1] - file.gameOffsets[0] - 1, PGN_MAX_GAME_TEXT + extra);
        GamePointer game(getGame(&file, 1));
        EXPECT_EQ(game == nullptr, extra > 0) << extra;
        if (game != nullptr) {
            EXPECT_EQ(std::strlen(game->firstMove->comment), comment.size());
        }
        closePGNFile(&file);
    }
}

// Every move counts, in the main line and in variations.
TEST_F(PgnReaderFiles, GamesWithTooManyMovesAreSkipped) {
    initializeEngineForTests();
    // Both knights go out and back, so the position repeats after four moves and the line can grow
    // to any length with legal moves.
    const char* const shuffle[] = {"Nf3", "Nf6", "Ng1", "Ng8"};
    auto mainLine = [&](int moves) {
        std::string text;
        for (int i = 0; i < moves; i++) text += std::string(shuffle[i % 4]) + " ";
        return text;
    };
    struct Case {
        std::string moves;
        bool readable;
    };
    // The prefix "e4 (d4 d5) e5" holds four moves, two of them in the variation. With limit - 4
    // shuffling moves the total is exactly the limit, and with limit - 3 it is one too many.
    const std::vector<Case> cases = {
        {mainLine(PGN_MAX_GAME_MOVES), true},
        {mainLine(PGN_MAX_GAME_MOVES + 1), false},
        {"e4 (d4 d5) e5 " + mainLine(PGN_MAX_GAME_MOVES - 4), true},
        {"e4 (d4 d5) e5 " + mainLine(PGN_MAX_GAME_MOVES - 3), false},
    };
    std::string content;
    // All games share one file, so a skipped game must also leave the games behind it readable.
    for (const Case& c : cases) content += "[Event \"many\"]\n\n" + c.moves + "\n\n";
    content += "[Event \"after\"]\n\n1. d4\n";
    const std::string path = temporaryFile("many.pgn", content);
    PGNFile file;
    ASSERT_EQ(openPGNFile(&file, path.c_str()), 0);
    ASSERT_EQ(file.numberOfGames, static_cast<std::int64_t>(cases.size()) + 1);
    for (std::size_t i = 0; i < cases.size(); i++) {
        GamePointer game(getGame(&file, static_cast<std::int64_t>(i) + 1));
        EXPECT_EQ(game != nullptr, cases[i].readable) << i;
        if (game == nullptr) continue;
        int moves = 0;
        for (const Gamemove* m = game->firstMove; m != nullptr; m = m->next) moves++;
        // The loop follows next and so misses the two variation moves: the third game shows two
        // fewer than the limit.
        EXPECT_EQ(moves, i == 0 ? PGN_MAX_GAME_MOVES : PGN_MAX_GAME_MOVES - 2) << i;
    }
    GamePointer after(getGame(&file, static_cast<std::int64_t>(cases.size()) + 1));
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(lineText(after->firstMove), "d2d4");
    closePGNFile(&file);
}

// A file cut short after it was indexed: the games that are still whole
// read, the others are skipped. The comments make each game longer than
// the stream's buffer, so that every read goes to the file.
TEST_F(PgnReaderFiles, FileTruncatedAfterIndexing) {
    initializeEngineForTests();
    const std::string comment(20000, 'c');
    const char* const events[] = {"one", "two", "three"};
    std::string content;
    for (const char* event : events) {
        if (!content.empty()) content += "\n";
        content += "[Event \"" + std::string(event) + "\"]\n\n1. e4 {" + comment + "} e5\n";
    }
    const std::size_t gameSize = content.size() / 3;
    // The first cut takes only the last byte, so just the third game is incomplete. The second
    // falls a few bytes into the second game: 60085 / 3 + 5 = 20033, while that game starts at
    // 20028. The last leaves nothing.
    for (std::size_t cut : {content.size() - 1, gameSize + 5, std::size_t{0}}) {
        // Written anew in each round, because the round before cut the file.
        const std::string path = temporaryFile("truncated.pgn", content);
        PGNFile file;
        ASSERT_EQ(openPGNFile(&file, path.c_str()), 0);
        ASSERT_EQ(file.numberOfGames, 3);
        ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(cut)), 0);
        for (std::int64_t n = 1; n <= 3; n++) {
            int readError = 1;
            GamePointer game(getGame(&file, n, &readError));
            // A game ends one byte before the next table entry. With the cut at 20033 the first
            // game, ending at 20027, is whole, and the second, ending at 40055, is not.
            const bool whole = file.gameOffsets[n] - 1 <= static_cast<std::int64_t>(cut);
            EXPECT_EQ(game != nullptr, whole) << cut << " " << n;
            // A game lost to the shorter file reports PGN_FILE_SHORTER, unlike one skipped for its
            // length, which reports 0.
            EXPECT_EQ(readError, whole ? 0 : PGN_FILE_SHORTER) << cut << " " << n;
            if (game != nullptr) {
                EXPECT_STREQ(game->event, events[n - 1]);
            }
        }
        closePGNFile(&file);
    }
}

TEST(PgnReaderDeathTest, IllegalMoveEndsTheProgram) {
    // The texts cover an impossible pawn move in the main line and in a variation, a word that is
    // no move, castling written with zeros, a file beyond h, and a knight move no knight can make.
    const std::vector<std::string> texts = {
        "1. e5", "1. e4 e5 2. draw", "1. e4 e5 2. 0-0 Nc6", "1. e4 (1. e5)", "1. axi5", "1. Nd4",
    };
    // The statement runs in a child process, so neither its exit nor the redirected output touches
    // the test program.
    for (const std::string& moves : texts) {
        // The report goes to standard output; keep the test log quiet.
        EXPECT_EXIT(
            {
                std::freopen("/dev/null", "w", stdout);
                gameFromMoves(moves);
            },
            ::testing::ExitedWithCode(255), "")
            << moves;
    }
}

// A game that starts beyond 2 GiB (a sparse file, so it costs no disk) is
// read at its 64-bit offset, also on i386. The table is filled by hand, so
// that the test need not index two gigabytes of nothing.
TEST_F(PgnReaderFiles, GameBeyondTwoGigabytes) {
    initializeEngineForTests();
    const std::string path = "huge.pgn";
    std::FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    const std::int64_t start = (static_cast<std::int64_t>(1) << 31) + 5;
    ASSERT_EQ(fseeko(out, static_cast<off_t>(start), SEEK_SET), 0);
    const std::string game = "[Event \"far\"]\n\n1. d4 d5\n";
    std::fputs(game.c_str(), out);
    std::fclose(out);

    // Built like the table of openPGNFile: the start of the game, then the sentinel one past the
    // file size.
    std::int64_t offsets[2] = {start, start + static_cast<std::int64_t>(game.size()) + 1};
    // Two table entries for one game, and a stream opened for reading.
    PGNFile file{offsets, 2, 1, std::fopen(path.c_str(), "rb")};
    ASSERT_NE(file.file, nullptr);
    GamePointer far(getGame(&file, 1));
    ASSERT_NE(far, nullptr);
    EXPECT_STREQ(far->event, "far");
    EXPECT_EQ(lineText(far->firstMove), "d2d4 d7d5");
    // Only the stream is closed here: the table is a local array and not one that openPGNFile
    // made, so closePGNFile is not called.
    std::fclose(file.file);
}
