/*
 * Checks the text produced from games and from principal variations. Games are mostly read from
 * PGN first, so the tests rely on the reader to build the move trees that the generators then
 * write out. Expected strings are compared character by character, which fixes numbering, nesting,
 * blanks and line breaks. The closing test feeds the output back to the reader and demands that a
 * second pass changes nothing.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "board/position.h"
#include "frontend/pgn.h"
#include "tests/frontend/pgn_fixtures.h"

namespace {

const char* const START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Hands the generated text to takeText and returns it as a string; without a result the section
// ends with the last move.
std::string moveSection(const Gamemove* first, const char* result = "") {
    return takeText(generateMoveSection(first, result));
}

}  // namespace

// The output is normalized and need not match the input. A check or mate sign is worked out anew,
// so "4. Qxf7" comes back as "4. Qxf7#", and sibling variations are nested because the tree keeps
// them in one chain.
TEST(PgnWriter, MoveSections) {
    struct Case {
        const char* fen;
        const char* moves;
        const char* written;
    };
    const std::vector<Case> cases = {
        {"", "1. e4 e5 2. Nf3 Nc6", "1. e4 e5 2. Nf3 Nc6"},
        // The variations of one move are written nested.
        {"", "1. e4 e5 (1... c5 2. Nf3) (1... e6) 2. Nf3",
         "1. e4 e5 (1... c5 (1... e6) 2. Nf3) 2. Nf3"},
        // A Black move after a variation is numbered again, after a comment not.
        {"", "1. e4 (1. d4) e5", "1. e4 (1. d4) 1... e5"},
        {"", "1. e4 {good} e5", "1. e4 {good} e5"},
        {"", "1. e4 $1 $14 e5 $2", "1. e4 $1 $14 e5 $2"},
        {"r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 3 12",
         "12... Nf6 13. Nxe5 (13. d4 exd4) Nxe5", "12... Nf6 13. Nxe5 (13. d4 exd4) 13... Nxe5"},
        {"r1bqkbnr/pppp1ppp/2n5/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 2 4", "4. Qxf7",
         "4. Qxf7#"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "1. O-O O-O-O", "1. O-O O-O-O"},
        {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "1. e8=N Kb7", "1. e8=N Kb7"},
    };
    for (const Case& c : cases) {
        GamePointer game = gameFromMoves(c.moves, c.fen);
        EXPECT_EQ(moveSection(game->firstMove), c.written) << c.moves;
    }
}

TEST(PgnWriter, ResultIllegalMoveAndLineWidth) {
    initializeEngineForTests();
    GamePointer game = gameFromMoves("1. e4 e5");
    EXPECT_EQ(moveSection(game->firstMove, "1-0"), "1. e4 e5 1-0");
    EXPECT_EQ(moveSection(nullptr, "*"), "*");
    EXPECT_EQ(moveSection(nullptr, ""), "");

    // A stored move that is not legal in its stored position.
    Gamemove broken = *game->firstMove;
    broken.to = E5;
    broken.next = nullptr;
    EXPECT_EQ(moveSection(&broken), "1. (illegal move: e2-e5)");

    // 80 half-moves give about 470 characters, at least six lines of 79, so the text must be
    // wrapped several times.
    std::string moves;
    for (int i = 0; i < 20; i++) moves += "Nf3 Nf6 Ng1 Ng8 ";
    GamePointer longGame = gameFromMoves(moves);
    const std::string text = moveSection(longGame->firstMove);
    std::istringstream lines(text);
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        EXPECT_LE(line.size(), 79u) << line;
        EXPECT_NE(line.back(), ' ');
        count++;
    }
    EXPECT_GT(count, 3);
    EXPECT_EQ(text.substr(0, 21), "1. Nf3 Nf6 2. Ng1 Ng8");
}

// A tag without a value is left out. The values contain '%', '[' and '#' to show that they are
// copied as plain text and not taken for a format or for tag syntax.
TEST(PgnWriter, TagSections) {
    initializeEngineForTests();
    GamePointer game = newGame();
    EXPECT_EQ(takeText(generateRoaster(game.get())), "");
    // No tag and no move: only the empty line.
    EXPECT_EQ(takeText(generatePgn(game.get())), "\n");

    std::strcpy(game->event, "100% test");
    std::strcpy(game->white, "W [#2]");
    std::strcpy(game->result, "*");
    std::strcpy(game->termination, "normal");
    EXPECT_EQ(takeText(generateRoaster(game.get())),
              "[Event \"100% test\"]\n[White \"W [#2]\"]\n[Result \"*\"]\n"
              "[Termination \"normal\"]\n");
    // An empty line separates the tags from the move section, which here holds nothing but the
    // result taken from the Result tag.
    EXPECT_EQ(takeText(generatePgn(game.get())),
              "[Event \"100% test\"]\n[White \"W [#2]\"]\n[Result \"*\"]\n"
              "[Termination \"normal\"]\n\n*");
}

TEST(PgnWriter, PrincipalVariations) {
    initializeEngineForTests();
    struct Case {
        const char* fen;
        std::vector<const char*> moves;
        const char* written;
    };
    // Moves are written only as far as they can be played: an illegal first move gives an empty
    // text. In the last row ten moves are given but eight written, because after the eighth the
    // start position stands on the board for the third time.
    const std::vector<Case> cases = {
        {START_FEN, {"e2e4", "e7e5", "g1f3"}, "1. e4 e5 2. Nf3"},
        {"r1bqkbnr/pppp1ppp/2n5/4p3/3PP3/5N2/PPP2PPP/RNBQKB1R b KQkq - 0 17",
         {"e5d4", "f3d4"},
         "17... exd4 18. Nxd4"},
        // The line stops at the first move that is not legal.
        {START_FEN, {"e2e4", "a1b4", "g1f3"}, "1. e4"},
        {START_FEN, {"e2e5", "e7e5"}, ""},
        {START_FEN, {}, ""},
        {START_FEN,
         {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6"},
         "1. Nf3 Nf6 2. Ng1 Ng8 3. Nf3 Nf6 4. Ng1 Ng8"},
    };
    for (const Case& c : cases) {
        auto variation = std::make_unique<Variation>();
        initializeVariation(variation.get(), c.fen);
        variation->principalVariation.length = static_cast<int>(c.moves.size());
        for (std::size_t i = 0; i < c.moves.size(); i++) {
            // "a1b4" puts NO_MOVE into the variation, which has to end the line just as an illegal
            // move does.
            const Move move =
                std::strcmp(c.moves[i], "a1b4") == 0 ? NO_MOVE : moveFromText(c.moves[i]);
            variation->principalVariation.move[i] = static_cast<std::uint16_t>(move);
        }
        EXPECT_EQ(takeText(getPrincipalVariation(variation.get())), c.written) << c.fen;
    }
}

// The second output is compared with the first and not with the original text, since nesting,
// numbering and line ends may be normalized by the first pass. After that the text must be stable.
TEST(PgnWriter, RoundTrips) {
    const std::vector<std::string> games = {
        "[Event \"Round trip\"]\n[Site \"Here\"]\n[Date \"2026.12.27\"]\n[Round \"1\"]\n"
        "[White \"W\"]\n[Black \"B\"]\n[Result \"1-0\"]\n[WhiteElo \"2400\"]\n[ECO \"C60\"]\n\n"
        "1. e4 $1 e5 (1... c5 2. Nf3 (2. c3 d5) d6) (1... e6) 2. Nf3 {main line} Nc6 "
        "3. Bb5 $14 $36 a6 4. Ba4 1-0",
        "[Event \"CRLF\"]\r\n[Result \"*\"]\r\n\r\n1. d4 d5\r\n2. c4 (2. Nf3 Nf6) dxc4 *\r\n",
        "[Event \"Set up\"]\n[SetUp \"1\"]\n[FEN \"r3k2r/1P6/8/3pP3/8/8/8/R3K2R w KQkq d6 0 30\"]\n"
        "[Result \"*\"]\n\n30. exd6 (30. bxa8=Q+ Kd7 31. O-O-O) 30... O-O 31. b8=N *",
    };
    for (const std::string& text : games) {
        GamePointer game = gameFromText(text);
        const std::string written = takeText(generatePgn(game.get()));
        GamePointer readBack = gameFromText(written);
        const std::string rewritten = takeText(generatePgn(readBack.get()));
        EXPECT_EQ(rewritten, written);
        // Without this check, two games that both lost their moves would compare as equal.
        EXPECT_NE(game->firstMove, nullptr);
        EXPECT_EQ(lineText(readBack->firstMove), lineText(game->firstMove)) << written;
        EXPECT_EQ(takeText(generateRoaster(readBack.get())), takeText(generateRoaster(game.get())));
    }
    EXPECT_EQ(testModulePgn(), 0);
}
