/*
 * Checks how an opening book weighs, filters and picks moves, working on real book files in a
 * temporary directory. The fixture counts games into an open book; its helpers look a position up
 * by hash and hand over the legal moves, which decide what may be offered. The tests compare moves
 * and weights with worked sums, follow a random choice through its printed log, and rewrite the
 * files' bytes to see that lookups on broken data end without a move. Such rewriting needs the
 * book closed first and opened again afterwards.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "frontend/book.h"
#include "frontend/bookfile.h"
#include "tests/frontend/book_test_support.h"

namespace {

class BookLookup : public BookDirectory {
protected:
    // The base class goes first, since the book's files are opened by a name relative to the
    // test's own directory.
    void SetUp() override {
        BookDirectory::SetUp();
        ASSERT_EQ(openBook(&book, "book"), 0);
        ASSERT_EQ(createEmptyBook(&book), 0);
    }
    // Reverse order of SetUp: the book is closed before the base class gives up the directory.
    void TearDown() override {
        closeBook(&book);
        BookDirectory::TearDown();
    }
    // A failed assertion in here ends only this helper, not the test that called it.
    void count(const std::vector<std::string>& line, const std::string& move, int result,
               bool secondSet = false, const char* fen = START_FEN) {
        const Position position = positionAfter(line, fen);
        ASSERT_EQ(addBookmove(&book, &position, moveFromText(move), result, secondSet), 0);
    }
    // "e2e4:4500 d2d4:1"
    std::string bookMovesAfter(const std::vector<std::string>& line, const char* fen = START_FEN) {
        const Movelist legal = legalMovesAfter(line, fen);
        Movelist moves;
        initMovelist(&moves, nullptr);
        getBookmoves(&book, positionAfter(line, fen).hashValue, &legal, &moves);
        std::string text;
        for (int i = 0; i < moves.numberOfMoves; i++) {
            const Move move = moves.moves[i];
            if (!text.empty()) text += ' ';
            // Squares count from a1 = 0 along the ranks: 12 % 8 = 4 gives 'e' and 12 / 8 + 1 gives
            // 2, so 12 prints as e2.
            text += std::string(1, 'a' + getFromSquare(move) % 8) +
                    std::to_string(getFromSquare(move) / 8 + 1) +
                    std::string(1, 'a' + getToSquare(move) % 8) +
                    std::to_string(getToSquare(move) / 8 + 1) + ":" +
                    std::to_string(getMoveValue(move));
        }
        return text;
    }
    Move chosenAfter(const std::vector<std::string>& line, const char* fen = START_FEN) {
        const Movelist legal = legalMovesAfter(line, fen);
        return getBookmove(&book, positionAfter(line, fen).hashValue, &legal);
    }
    Book book{};
};

TEST_F(BookLookup, WeightsShareTheGamesAndBlendTheResults) {
    // e2e4 in three games scoring +1, d2d4 in one game lost: N = 4,
    // 75 x (660 / 11) = 4500 and 25 x 0 = 0, raised to 1.
    count({}, "e2e4", BOOK_RESULT_WHITE_WINS);
    count({}, "e2e4", BOOK_RESULT_WHITE_WINS);
    count({}, "e2e4", BOOK_RESULT_BLACK_WINS);
    count({}, "d2d4", BOOK_RESULT_BLACK_WINS);
    // Two wins and a loss make 66 percent in whole numbers, and ten times that is the 660 in the
    // sum above.
    EXPECT_EQ(bookMovesAfter({}), "e2e4:4500 d2d4:1");

    Movelist moves;
    initMovelist(&moves, nullptr);
    const Movelist legal = legalMovesAfter({});
    getBookmoves(&book, positionAfter({}).hashValue, &legal, &moves);
    struct Case {
        std::uint32_t r;
        const char* move;
    };
    // The weights are laid end to end in list order: e2e4 takes the numbers 0 to 4499, d2d4 the
    // single number 4500.
    for (const Case& c : {Case{0, "e2e4"}, Case{4499, "e2e4"}, Case{4500, "d2d4"}}) {
        EXPECT_TRUE(movesAreEqual(chooseWeightedMove(&moves, c.r), moveFromText(c.move))) << c.r;
    }
    testing::internal::CaptureStdout();
    const Move chosen = chosenAfter({});
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(movesAreEqual(chosen, moveFromText("e2e4")) ||
                movesAreEqual(chosen, moveFromText("d2d4")));
    // The pick is random, so either move may come, but it must carry its own weight as its value.
    EXPECT_EQ(getMoveValue(chosen), movesAreEqual(chosen, moveFromText("e2e4")) ? 4500 : 1);

    // The choice is logged: the count, the list, the sum with the random
    // number below it, and the chosen move's squares.
    EXPECT_EQ(log.rfind("2 bookmoves available. choosing bookmove...\n"
                        "dumping bookmove list...\n",
                        0),
              0u)
        << log;
    const std::string sumLine = "\nsum: 4501 random: ";
    const std::size_t sumAt = log.find(sumLine);
    ASSERT_NE(sumAt, std::string::npos) << log;
    const std::size_t randomEnd = log.find('\n', sumAt + sumLine.size());
    ASSERT_NE(randomEnd, std::string::npos) << log;
    const std::string random =
        log.substr(sumAt + sumLine.size(), randomEnd - sumAt - sumLine.size());
    // An empty text would pass the digit check below and then make stoul throw.
    ASSERT_FALSE(random.empty()) << log;
    ASSERT_EQ(random.find_first_not_of("0123456789"), std::string::npos) << log;
    const unsigned long r = std::stoul(random);
    EXPECT_LT(r, 4501u);
    // Squares 12 and 28 are e2 and e4, 11 and 27 are d2 and d4. The whole rest of the log is
    // compared, so nothing may follow the choice.
    EXPECT_EQ(log.substr(randomEnd + 1),
              r < 4500 ? "chose bookmove 12-28\n" : "chose bookmove 11-27\n");
    EXPECT_TRUE(movesAreEqual(chosen, moveFromText(r < 4500 ? "e2e4" : "d2d4")));
}

TEST_F(BookLookup, SecondSetBlendsInAndAloneWeighsOne) {
    // Second set: 2 games, one won: 50%; first set 1 game won: 100%.
    count({}, "e2e4", BOOK_RESULT_WHITE_WINS);
    count({}, "e2e4", BOOK_RESULT_WHITE_WINS, true);
    count({}, "e2e4", BOOK_RESULT_DRAW, true);
    // The first set's result counts ten times the second's: (75 + 10 x 100) / 11 = 97 in whole
    // numbers, times the full share of 100 for the only move.
    EXPECT_EQ(bookMovesAfter({}), "e2e4:9700");  // 100 x ((75 + 1000) / 11)
    // Moves counted only in the second set share no games: weight 1 each.
    count({"e2e4"}, "e7e5", BOOK_RESULT_BLACK_WINS, true);
    count({"e2e4"}, "c7c5", BOOK_RESULT_WHITE_WINS, true);
    EXPECT_EQ(bookMovesAfter({"e2e4"}), "e7e5:1 c7c5:1");
}

TEST_F(BookLookup, OnlyLegalMovesOfKnownPositionsAreOffered) {
    count({}, "e2e4", BOOK_RESULT_DRAW);
    // Stored under the start position's key but not legal there.
    const Position start = positionAfter({});
    ASSERT_EQ(addBookmove(&book, &start, moveFromText("e2e5"), BOOK_RESULT_DRAW, false), 0);
    // The illegal e2e5 stays out of the game total as well: counted in, it would halve e2e4's
    // share to 50 and its weight to 2250.
    EXPECT_EQ(bookMovesAfter({}), "e2e4:4500");  // 100 x (500 / 11)
    EXPECT_EQ(bookMovesAfter({"d2d4"}), "");
    EXPECT_EQ(chosenAfter({"d2d4"}), NO_MOVE);
    Movelist none;
    initMovelist(&none, nullptr);
    // The position is known here, but an empty legal list leaves nothing to choose from.
    EXPECT_EQ(getBookmove(&book, start.hashValue, &none), NO_MOVE);
}

TEST_F(BookLookup, DamagedFilesGiveNoBookMoveAndRefuseCounting) {
    count({}, "e2e4", BOOK_RESULT_DRAW);
    count({}, "d2d4", BOOK_RESULT_DRAW);
    count({}, "c2c4", BOOK_RESULT_DRAW);
    ASSERT_EQ(closeBook(&book), 0);
    const std::string index = readBytes("book.bki");
    const std::string moves = readBytes("book.bkm");
    // The hash picks one of 10007 index slots of 16 bytes: the key in bytes 0 to 7, the chain link
    // at 8 and the link to the move list at 12. Links are byte offsets.
    const std::uint64_t slot = positionAfter({}).hashValue % 10007 * 16;

    struct Case {
        const char* what;
        std::string index, moves;
    };
    // Move records also take 16 bytes, in the order counted, with the link to the next one at byte
    // 12. Record 2 is c2c4, and offset 0 is e2e4.
    std::string cycle = moves;
    cycle.replace(2 * 16 + 12, 4, littleEndian(0, 4));  // c2c4 links back to e2e4
    std::string misaligned = moves;
    // 8 is not a multiple of 16, so this link points into the middle of a record.
    misaligned.replace(12, 4, littleEndian(8, 4));
    std::string pastTheEnd = index;
    // Three records fill bytes 0 to 47, so offset 48 is the first one after the end.
    pastTheEnd.replace(slot + 12, 4, littleEndian(48, 4));
    std::string chainCycle = index;
    chainCycle.replace(slot + 8, 4, littleEndian(slot, 4));  // the slot links to itself
    // The foreign key matters: a matching key would end the search before the link is followed.
    chainCycle.replace(slot, 8, littleEndian(1, 8));         // and holds another key
    // 24 bytes leave one and a half move records; cutting the index at the slot removes the start
    // position's entry.
    const Case cases[] = {
        {"truncated move file", index, moves.substr(0, 24)},
        {"truncated index file", index.substr(0, slot), moves},
        {"cycle in a move list", index, cycle},
        {"misaligned move link", index, misaligned},
        {"link past the end", pastTheEnd, moves},
        {"cycle in a chain", chainCycle, moves},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes("book.bki", c.index);
        writeBytes("book.bkm", c.moves);
        // Opening still succeeds with these files; the damage shows when a position is looked up
        // or counted.
        ASSERT_EQ(openBook(&book, "book"), 0);
        EXPECT_EQ(bookMovesAfter({}), "");
        EXPECT_EQ(chosenAfter({}), NO_MOVE);
        const Position start = positionAfter({});
        // g1f3 has no record yet, so counting it cannot just raise an existing one.
        EXPECT_NE(addBookmove(&book, &start, moveFromText("g1f3"), BOOK_RESULT_DRAW, false), 0);
        ASSERT_EQ(closeBook(&book), 0);
    }

    // A score far beyond its count: 100 x ((225 + 10 x 18000) / 11) = 1638400 does not fit
    // the move's value half and must neither wrap to 0 nor divide by a zero sum.
    const char* onlyKingTakes = "k7/8/8/8/8/8/1q6/K7 w - - 0 1";
    ASSERT_EQ(openBook(&book, "book"), 0);
    // The files still hold the last damaged case; this drops it, and the size of 16 below confirms
    // a single record.
    ASSERT_EQ(createEmptyBook(&book), 0);
    count({}, "a1b2", BOOK_RESULT_DRAW, false, onlyKingTakes);
    ASSERT_EQ(closeBook(&book), 0);
    std::string inflated = readBytes("book.bkm");
    ASSERT_EQ(inflated.size(), 16u);
    // Bytes 2 to 9 hold the games and score of the first set, then those of the second: (1 + 359)
    // / 2 is 18000 percent and (2 + 7) / 4 is 225 percent.
    inflated.replace(
        2, 8, littleEndian(1, 2) + littleEndian(359, 2) + littleEndian(2, 2) + littleEndian(7, 2));
    writeBytes("book.bkm", inflated);
    ASSERT_EQ(openBook(&book, "book"), 0);
    // 1638400 is 25 x 65536, so its low 16 bits are all 0; the weight is capped at 65535 instead.
    EXPECT_EQ(bookMovesAfter({}, onlyKingTakes), "a1b2:65535");
    EXPECT_TRUE(movesAreEqual(chosenAfter({}, onlyKingTakes), moveFromText("a1b2")));
}

}  // namespace
