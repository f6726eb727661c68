/*
 * Checks the table of game offsets that openPGNFile builds from a PGN file. Apart from the failure
 * test, a test writes known bytes into its working directory, opens the file, compares gameOffsets
 * and numberOfGames with offsets worked out from those bytes, and closes the record. The table has
 * one entry more than there are games: the last is a sentinel, file size plus one. A game's text
 * therefore ends one byte before the next entry, for the last game as for the others. The cases
 * fix when a '[' starts a game: after an empty line, outside a comment and at the start of its
 * line, with the first one exempt from the empty line.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "frontend/pgn.h"
#include "tests/frontend/pgn_fixtures.h"
#include "tests/temporary_directory.h"

namespace {

// The file in the working directory, the test's own temporary directory.
std::string writeFile(const std::string& name, const std::string& bytes) {
    // Binary mode keeps "\r\n" and the byte count as given, which the expected offsets depend on.
    // The check below is EXPECT because ASSERT needs a function that returns void.
    std::FILE* file = std::fopen(name.c_str(), "wb");
    EXPECT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    return name;
}

// Offsets of the '[' bytes of the text with the given ordinals (0 = first).
std::vector<std::int64_t> bracketOffsets(const std::string& text, const std::vector<int>& which) {
    std::vector<std::int64_t> all;
    for (std::size_t i = 0; i < text.size(); i++) {
        if (text[i] == '[') all.push_back(static_cast<std::int64_t>(i));
    }
    std::vector<std::int64_t> offsets;
    // at() throws for an ordinal beyond the last bracket, so a mistyped case cannot read past the
    // vector.
    for (int ordinal : which) offsets.push_back(all.at(ordinal));
    return offsets;
}

using PgnIndex = TemporaryDirectoryTest;

}  // namespace

TEST_F(PgnIndex, FindsGameStartsOnSmallFiles) {
    struct Case {
        const char* label;
        std::string text;
        std::vector<int> starts;  // ordinals of the '[' that start games
    };
    const std::vector<Case> cases = {
        {"tag lines then moves", "[A \"1\"]\n[B \"2\"]\n\n1. e4 *\n\n[C \"3\"]\n1. d4 *\n", {0, 2}},
        {"crlf", "[A]\r\n[B]\r\n\r\n1. e4 *\r\n\r\n[C]\r\n", {0, 2}},
        {"several empty lines", "[A]\n\n\n\n1. e4\n\n\n[B]\n", {0, 1}},
        {"blank-only line counts as empty", "[A]\n1. e4\n  \r\n[B]\n", {0, 1}},
        {"tab line is not empty", "[A]\n1. e4\n\t\n[B]\n", {0}},
        {"first line only blanks", "  \r\n[A]\n", {0}},
        {"blanks before the first bracket", "   [A]\n", {0}},
        {"text before the first game", "junk\n\n[A]\n", {0}},
        {"no empty line before", "[A]\n1. e4 *\n[B]\n", {0}},
        {"bracket inside a comment", "[A]\n\n1. e4 {x\n\n[B] y} *\n\n[C]\n", {0, 2}},
        {"comment ends at its brace", "[A]\n\n{c}\n\n[B]\n", {0, 1}},
        {"nested comment", "[A]\n\n{ {\n\n[B]\n\n}}\n\n[C]\n", {0, 2}},
        {"bracket not at line start", "[A]\n\n x[B]\n", {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = writeFile("index.pgn", c.text);
        PGNFile pgnfile;
        ASSERT_EQ(openPGNFile(&pgnfile, path.c_str()), 0);
        const std::vector<std::int64_t> expected = bracketOffsets(c.text, c.starts);
        // ASSERT, since the loop below would read past the table if fewer games were found than
        // expected.
        ASSERT_EQ(pgnfile.numberOfGames, static_cast<std::int64_t>(expected.size()));
        for (std::size_t i = 0; i < expected.size(); i++) {
            EXPECT_EQ(pgnfile.gameOffsets[i], expected[i]);
        }
        EXPECT_EQ(pgnfile.gameOffsets[pgnfile.numberOfGames],
                  static_cast<std::int64_t>(c.text.size()) + 1);
        EXPECT_NE(pgnfile.file, nullptr);
        // Closing also resets the fields, so the record reads as empty afterwards.
        closePGNFile(&pgnfile);
        EXPECT_EQ(pgnfile.file, nullptr);
        EXPECT_EQ(pgnfile.gameOffsets, nullptr);
        EXPECT_EQ(pgnfile.numberOfGames, 0);
        EXPECT_EQ(pgnfile.capacity, 0);
    }
}

TEST_F(PgnIndex, EmptyFileHasOnlyTheSentinel) {
    const std::string path = writeFile("empty.pgn", "");
    PGNFile pgnfile;
    ASSERT_EQ(openPGNFile(&pgnfile, path.c_str()), 0);
    EXPECT_EQ(pgnfile.numberOfGames, 0);
    // The sentinel of an empty file is 0 + 1.
    EXPECT_EQ(pgnfile.gameOffsets[0], 1);
    closePGNFile(&pgnfile);
}

TEST_F(PgnIndex, TableGrowsAndGamesSpanChunks) {
    // Games of 12 bytes: starts cross every 8192-byte chunk boundary, and
    // 2500 of them need the table to grow twice.
    const std::string game = "[E \"x\"]\n*\n\n";
    std::string text;
    // Game 682 starts at 682 * 12 = 8184 and ends at 8196, so it lies across the first 8192-byte
    // boundary.
    for (int i = 0; i < 2500; i++) text += game;
    const std::string path = writeFile("many.pgn", text);
    PGNFile pgnfile;
    ASSERT_EQ(openPGNFile(&pgnfile, path.c_str()), 0);
    ASSERT_EQ(pgnfile.numberOfGames, 2500);
    // 2500 games and the sentinel need 2501 entries, which fit in 3072.
    EXPECT_EQ(pgnfile.capacity, 3072);
    for (int i = 0; i < 2500; i++) {
        ASSERT_EQ(pgnfile.gameOffsets[i], static_cast<std::int64_t>(i * game.size()));
    }
    EXPECT_EQ(pgnfile.gameOffsets[2500], static_cast<std::int64_t>(text.size()) + 1);
    closePGNFile(&pgnfile);
}

TEST_F(PgnIndex, FailuresLeaveTheRecordReleased) {
    PGNFile pgnfile;
    EXPECT_EQ(openPGNFile(&pgnfile, "no-such-file.pgn"), -1);
    EXPECT_EQ(pgnfile.file, nullptr);
    EXPECT_EQ(pgnfile.gameOffsets, nullptr);
    closePGNFile(&pgnfile);  // safe on a released record

    // A directory opens but cannot be read: an error, not an empty file.
    EXPECT_EQ(openPGNFile(&pgnfile, "."), -1);
    EXPECT_EQ(pgnfile.file, nullptr);
    EXPECT_EQ(pgnfile.numberOfGames, 0);
}

TEST_F(PgnIndex, OffsetsPastTwoGigabytes) {
    // Reading 2 GiB takes seconds; only a 32-bit build can get it wrong.
    if (sizeof(void*) == 8) GTEST_SKIP() << "file offsets are 64-bit natively";
    // A sparse file: one game at the start, another behind a 2 GiB hole,
    // whose offset no 32-bit file position could hold.
    const std::string path = "large.pgn";
    const std::int64_t secondGame = (std::int64_t{1} << 31) + 4096;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("[A \"1\"]\n", file);
    // The two line feeds written next take the bytes secondGame - 2 and secondGame - 1. The first
    // ends the line made by the hole, the second is the empty line a game start needs, and the '['
    // lands exactly on secondGame.
    ASSERT_EQ(fseeko(file, secondGame - 2, SEEK_SET), 0);
    std::fputs("\n\n[B \"2\"]\n", file);
    std::fclose(file);

    PGNFile pgnfile;
    const int result = openPGNFile(&pgnfile, path.c_str());
    ASSERT_EQ(result, 0);
    ASSERT_EQ(pgnfile.numberOfGames, 2);
    EXPECT_EQ(pgnfile.gameOffsets[0], 0);
    EXPECT_EQ(pgnfile.gameOffsets[1], secondGame);
    // The second tag line is 8 bytes with its line feed, so the file size is secondGame + 8 and
    // the sentinel one more.
    EXPECT_EQ(pgnfile.gameOffsets[2], secondGame + 8 + 1);
    closePGNFile(&pgnfile);
}
