/*
 * Checks the opening book's two files byte by byte: a test works on a book through its functions,
 * closes it, and compares book.bki and book.bkm with bytes put together by the record helpers. The
 * index file starts with 10007 hash slots of 16 bytes. A position whose slot is taken goes into an
 * overflow record behind them, linked from the end of the slot's chain, and an index record leads
 * to a chain of 16-byte move records. Links are byte offsets into the files. Closing comes before
 * reading, because buffered writes need not have reached the files until then.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "frontend/book.h"
#include "frontend/bookfile.h"
#include "tests/frontend/book_test_support.h"

namespace {

// Key 0 with both link fields all ones. Offset 0 is the place of a real record, the first move, so
// zero could not stand for a missing link.
const std::string EMPTY_SLOT = std::string(8, '\0') + std::string(8, '\xff');

// 10007 slots of 16 bytes give the 160112 bytes that the tests below use as the offset of the
// first overflow record.
std::string emptyIndex() {
    std::string bytes;
    for (std::uint32_t slot = 0; slot < BOOK_HASH_SLOTS; slot++) bytes += EMPTY_SLOT;
    return bytes;
}

// Bytes 0 to 7 hold the key, 8 to 11 the offset of the next index record in the chain, 12 to 15
// the offset of the position's first move record.
std::string indexRecord(std::uint64_t key, std::uint32_t next, std::uint32_t firstMove) {
    return littleEndian(key, 8) + littleEndian(next, 4) + littleEndian(firstMove, 4);
}

// The second count, the second score and the reserved field stay zero, so a record that uses its
// second set has to be spelled out field by field.
std::string moveRecord(std::uint16_t move, std::uint16_t count, std::int16_t score,
                       std::uint32_t next) {
    // The score passes through an unsigned 16-bit value so that its two bytes are the two's
    // complement: -1 becomes 65535 and is written as ff ff.
    return littleEndian(move, 2) + littleEndian(count, 2) +
           littleEndian(static_cast<std::uint16_t>(score), 2) + std::string(6, '\0') +
           littleEndian(next, 4);
}

class BookFile : public BookDirectory {
protected:
    // ASSERT_ macros return from the function they stand in, so this has to be void, and a failure
    // here ends the helper but not the test that called it.
    void openEmpty() {
        ASSERT_EQ(openBook(&book, "book"), 0);
        ASSERT_EQ(createEmptyBook(&book), 0);
    }
    Book book{};
};

TEST_F(BookFile, OpenCreatesEmptyFilesAndEmptyBookWritesTheSlots) {
    ASSERT_EQ(openBook(&book, "book"), 0);
    EXPECT_EQ(book.readOnly, 0);
    EXPECT_EQ(book.numberOfIndexEntries, 0u);
    EXPECT_EQ(book.numberOfMoveEntries, 0u);
    const Movelist legal = legalMovesAfter({});
    // The index has no records yet, not even the slots, so the lookup has to cope with a slot that
    // lies behind the end of the file.
    EXPECT_EQ(getBookmove(&book, positionAfter({}).hashValue, &legal), NO_MOVE);
    ASSERT_EQ(createEmptyBook(&book), 0);
    EXPECT_EQ(book.numberOfIndexEntries, BOOK_HASH_SLOTS);
    ASSERT_EQ(closeBook(&book), 0);
    // The null pointers are what tells the second closeBook below that nothing is left to close.
    EXPECT_EQ(book.indexFile, nullptr);
    EXPECT_EQ(book.moveFile, nullptr);
    EXPECT_EQ(closeBook(&book), 0) << "closing twice closes nothing";

    const std::string index = readBytes("book.bki");
    ASSERT_EQ(index.size(), 160112u);
    EXPECT_EQ(hex(index.substr(0, 16)), "00 00 00 00 00 00 00 00 ff ff ff ff ff ff ff ff");
    EXPECT_EQ(index, emptyIndex());
    EXPECT_EQ(readBytes("book.bkm"), "");
}

TEST_F(BookFile, FirstMoveOfTheStartPositionIsStoredInItsSlot) {
    openEmpty();
    const Position start = positionAfter({});
    ASSERT_EQ(addBookmove(&book, &start, moveFromText("e2e4"), BOOK_RESULT_WHITE_WINS, false), 0);
    ASSERT_EQ(closeBook(&book), 0);

    // Replacing 16 bytes of an otherwise empty index also checks that no other slot was touched.
    std::string expected = emptyIndex();
    const std::uint64_t slot = start.hashValue % 10007;
    expected.replace(slot * 16, 16, indexRecord(start.hashValue, 0xFFFFFFFF, 0));
    EXPECT_EQ(readBytes("book.bki"), expected);
    const std::string moves = readBytes("book.bkm");
    // After the two bytes of the move come count 1, score 1 because White moved and won, six zero
    // bytes, and all ones for no next move.
    EXPECT_EQ(hex(moves), "0c 07 01 00 01 00 00 00 00 00 00 00 ff ff ff ff");
}

TEST_F(BookFile, CollidingKeysChainBehindTheHashArea) {
    openEmpty();
    // Four keys of slot 100; each new one is linked from the chain's last.
    const std::uint64_t key = 10107;
    const BookMoveEntry entry = {17, 1, 0, 0, 0, 0, BOOK_NO_OFFSET};
    for (std::uint64_t k = 0; k < 3; k++) {
        ASSERT_EQ(appendBookmove(&book, key + k * 10007, &entry), 0);
    }
    ASSERT_EQ(closeBook(&book), 0);
    const std::string index = readBytes("book.bki");
    ASSERT_EQ(index.size(), 160112u + 2 * 16);
    // The keys 10107, 20114 and 30121 all leave 100 modulo 10007. The first takes the slot, the
    // second goes to 160112, and the third to 160128, linked from the second. Each append adds one
    // 16-byte move record, hence the move offsets 0, 16 and 32.
    EXPECT_EQ(index.substr(100 * 16, 16), indexRecord(key, 160112, 0));
    EXPECT_EQ(index.substr(160112, 16), indexRecord(key + 10007, 160128, 16));
    EXPECT_EQ(index.substr(160128, 16), indexRecord(key + 20014, 0xFFFFFFFF, 32));
}

TEST_F(BookFile, KeyEntryWithoutMovesEndsTheSearchAndAppendsKeepTheChain) {
    // Three keys of slot 100. The key's first entry has no moves (a damaged
    // or hand-made file) and an entry of the same key with moves follows.
    const std::uint64_t other = 100, key = 100 + 10007, behind = 100 + 2 * 10007;
    const std::uint32_t none = 0xFFFFFFFF;
    struct Case {
        const char* what;
        std::string slot, overflow;            // record 100 and the records from 160112
        std::string slotAfter, overflowAfter;  // once a move of the key is appended
        std::uint64_t stillFound;              // a key behind it that must stay reachable
    };
    const Case cases[] = {
        {"in its slot", indexRecord(key, 160112, none),
         indexRecord(key, 160128, 0) + indexRecord(behind, none, 16),
         // A free slot takes the new position and keeps leading its chain.
         indexRecord(key, 160112, 32), indexRecord(key, 160128, 0) + indexRecord(behind, none, 16),
         behind},
        {"in the chain", indexRecord(other, 160112, 0),
         indexRecord(key, 160128, none) + indexRecord(key, none, 16),
         // The new entry is linked from the chain's end, not from the entry
         // where the search stopped.
         indexRecord(other, 160112, 0),
         indexRecord(key, 160128, none) + indexRecord(key, 160144, 16) + indexRecord(key, none, 32),
         other},
    };
    // Two moves already fill bytes 0 to 31, so the appended move lands at offset 32, which the
    // refilled slot or the new index record carries afterwards.
    const std::string moves = moveRecord(17, 1, 0, none) + moveRecord(19, 1, 0, none);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string index = emptyIndex();
        index.replace(100 * 16, 16, c.slot);
        writeBytes("book.bki", index + c.overflow);
        writeBytes("book.bkm", moves);
        ASSERT_EQ(openBook(&book, "book"), 0);
        IndexSearch search;
        // The search stops at the key's first entry although a later one has moves, and it hands
        // that entry back with found unset.
        ASSERT_EQ(findBookPosition(&book, key, &search), 0);
        EXPECT_FALSE(search.found);
        EXPECT_EQ(search.entry.firstMoveOffset, none);

        const BookMoveEntry entry = {23, 1, 0, 0, 0, 0, BOOK_NO_OFFSET};
        ASSERT_EQ(appendBookmove(&book, key, &entry), 0);
        // Rewriting a slot or a link must not cut off the other keys of the chain.
        ASSERT_EQ(findBookPosition(&book, c.stillFound, &search), 0);
        EXPECT_TRUE(search.found);
        ASSERT_EQ(closeBook(&book), 0);
        const std::string after = readBytes("book.bki");
        ASSERT_EQ(after.size(), 160112 + c.overflowAfter.size());
        EXPECT_EQ(hex(after.substr(100 * 16, 16)), hex(c.slotAfter));
        EXPECT_EQ(hex(after.substr(160112)), hex(c.overflowAfter));
        EXPECT_EQ(readBytes("book.bkm"), moves + moveRecord(23, 1, 0, none));
    }
}

TEST_F(BookFile, KnownMovesCountInPlaceAndNewOnesAppend) {
    openEmpty();
    const Position start = positionAfter({});
    const Position afterE4 = positionAfter({"e2e4"});
    ASSERT_EQ(addBookmove(&book, &start, moveFromText("e2e4"), BOOK_RESULT_WHITE_WINS, false), 0);
    ASSERT_EQ(addBookmove(&book, &afterE4, moveFromText("c7c5"), BOOK_RESULT_BLACK_WINS, false), 0);
    ASSERT_EQ(addBookmove(&book, &start, moveFromText("d2d4"), BOOK_RESULT_DRAW, false), 0);
    // Results are scored from the mover's side: White's e2e4 falls from 1 back to 0 with this
    // loss, while c7c5 gained 1 when Black won.
    ASSERT_EQ(addBookmove(&book, &start, moveFromText("e2e4"), BOOK_RESULT_BLACK_WINS, false), 0);
    // The last argument picks the second set of counters, so this draw sets the second count to 1
    // and leaves the first at 2.
    ASSERT_EQ(addBookmove(&book, &start, moveFromText("e2e4"), BOOK_RESULT_DRAW, true), 0);
    // Any other result counts the game without scoring it.
    ASSERT_EQ(addBookmove(&book, &afterE4, moveFromText("c7c5"), 0, false), 0);
    ASSERT_EQ(closeBook(&book), 0);

    // The next link of e2e4 is 32 and not 16, because c7c5, a move of another position, was
    // appended before d2d4.
    const std::string e2e4 = littleEndian(moveFromText("e2e4"), 2) + littleEndian(2, 2) +
                             littleEndian(0, 2) + littleEndian(1, 2) + littleEndian(0, 2) +
                             littleEndian(0, 2) + littleEndian(32, 4);
    EXPECT_EQ(hex(readBytes("book.bkm")),
              hex(e2e4 + moveRecord(moveFromText("c7c5"), 2, 1, 0xFFFFFFFF) +
                  moveRecord(moveFromText("d2d4"), 1, 0, 0xFFFFFFFF)));
}

TEST_F(BookFile, RebuildLeavesFilesOfTheNewLength) {
    openEmpty();
    const BookMoveEntry entry = {17, 1, 0, 0, 0, 0, BOOK_NO_OFFSET};
    // The five keys share slot 3: one fills it and the other four become overflow records.
    for (std::uint64_t k = 0; k < 5; k++)
        ASSERT_EQ(appendBookmove(&book, 3 + k * 10007, &entry), 0);
    ASSERT_EQ(closeBook(&book), 0);
    ASSERT_EQ(openBook(&book, "book"), 0);
    EXPECT_EQ(book.numberOfIndexEntries, BOOK_HASH_SLOTS + 4);
    EXPECT_EQ(book.numberOfMoveEntries, 5u);
    // The old files have to be cut and not merely overwritten from the start, or the overflow
    // records and surplus moves would remain behind the new contents.
    ASSERT_EQ(createEmptyBook(&book), 0);
    ASSERT_EQ(appendBookmove(&book, 3, &entry), 0);
    ASSERT_EQ(closeBook(&book), 0);
    EXPECT_EQ(readBytes("book.bki").size(), 160112u);
    EXPECT_EQ(readBytes("book.bkm").size(), 16u);
}

TEST_F(BookFile, SelfTestBuildsItsCollisionAndItsMoveLists) {
    ASSERT_EQ(testModuleBook(), 0);
    std::string expected = emptyIndex();
    expected.replace(4711 * 16, 16, indexRecord(4711, 0xFFFFFFFF, 0));
    // 165650 % 10007 is 5538, so this key has a slot of its own, at byte 88608. Its list starts
    // with the third move record, at offset 32.
    expected.replace(165650 % 10007 * 16, 16, indexRecord(165650, 0xFFFFFFFF, 32));
    EXPECT_EQ(readBytes("moduletest.bki"), expected);
    EXPECT_EQ(readBytes("moduletest.bkm"), moveRecord(17, 1, 0, 16) +
                                               moveRecord(19, 1, 0, 0xFFFFFFFF) +
                                               moveRecord(19, 1, 0, 0xFFFFFFFF));
    // Without its files it fails instead of writing into nothing.
    std::filesystem::remove("moduletest.bki");
    // A directory under this name cannot be opened for writing, which leaves the self-test without
    // an index file.
    std::filesystem::create_directory("moduletest.bki");
    EXPECT_NE(testModuleBook(), 0);
}

TEST_F(BookFile, CountersFreezeOnlyWhenAFieldWouldLeaveItsRange) {
    struct Case {
        int count, score, result, mover;
        int newCount, newScore;
    };
    // A game adds 1 to the score if the mover's side won, takes 1 away if it lost, and leaves it
    // alone otherwise. Count and score move together or not at all: at 40001 and 32767 a win
    // changes neither, while a loss gives 40002 and 32766.
    const Case cases[] = {
        {0, 0, BOOK_RESULT_WHITE_WINS, WHITE, 1, 1},
        {0, 0, BOOK_RESULT_WHITE_WINS, BLACK, 1, -1},
        {4, 2, BOOK_RESULT_BLACK_WINS, BLACK, 5, 3},
        {4, 2, BOOK_RESULT_BLACK_WINS, WHITE, 5, 1},
        {4, 2, BOOK_RESULT_DRAW, WHITE, 5, 2},
        {4, 2, 7, WHITE, 5, 2},
        // A full count freezes the set whatever the game's result.
        {65534, 3, BOOK_RESULT_WHITE_WINS, WHITE, 65535, 4},
        {65535, 4, BOOK_RESULT_WHITE_WINS, BLACK, 65535, 4},
        {65535, 4, BOOK_RESULT_DRAW, WHITE, 65535, 4},
        {65535, 32767, BOOK_RESULT_BLACK_WINS, WHITE, 65535, 32767},
        // A score at an end of its range freezes the set only for a game
        // that would take it further; the count stays with it.
        {40000, 32766, BOOK_RESULT_WHITE_WINS, WHITE, 40001, 32767},
        {40001, 32767, BOOK_RESULT_WHITE_WINS, WHITE, 40001, 32767},
        {40001, 32767, BOOK_RESULT_BLACK_WINS, BLACK, 40001, 32767},
        {40001, 32767, BOOK_RESULT_DRAW, WHITE, 40002, 32767},
        {40001, 32767, 7, WHITE, 40002, 32767},
        {40001, 32767, BOOK_RESULT_BLACK_WINS, WHITE, 40002, 32766},
        {40000, -32767, BOOK_RESULT_WHITE_WINS, WHITE, 40001, -32766},
        {40000, -32767, BOOK_RESULT_BLACK_WINS, WHITE, 40001, -32768},
        {40001, -32768, BOOK_RESULT_BLACK_WINS, WHITE, 40001, -32768},
        {40001, -32768, BOOK_RESULT_DRAW, BLACK, 40002, -32768},
        {40001, -32768, BOOK_RESULT_BLACK_WINS, BLACK, 40002, -32767},
    };
    for (const Case& c : cases) {
        std::uint16_t count = static_cast<std::uint16_t>(c.count);
        std::int16_t score = static_cast<std::int16_t>(c.score);
        countGame(&count, &score, c.result, c.mover);
        EXPECT_EQ(count, c.newCount) << c.count << " " << c.score << " " << c.result;
        EXPECT_EQ(score, c.newScore) << c.count << " " << c.score << " " << c.result;
    }
}

TEST_F(BookFile, AppendsStopAtTheReachOfThirtyTwoBitLinks) {
    openEmpty();
    const BookMoveEntry entry = {17, 1, 0, 0, 0, 0, BOOK_NO_OFFSET};
    ASSERT_EQ(appendBookmove(&book, 5, &entry), 0);
    const Book before = book;
    // Raising the count makes the move file look full without writing 2^28 records. Key 6 has a
    // free slot, so the move limit alone has to refuse it.
    book.numberOfMoveEntries = BOOK_MAX_RECORDS;
    EXPECT_NE(appendBookmove(&book, 6, &entry), 0);
    EXPECT_EQ(book.numberOfMoveEntries, BOOK_MAX_RECORDS);
    book.numberOfMoveEntries = before.numberOfMoveEntries;
    // A new position that needs an overflow record past the reach.
    book.numberOfIndexEntries = BOOK_MAX_RECORDS;
    EXPECT_NE(appendBookmove(&book, 5 + 10007, &entry), 0);
    book.numberOfIndexEntries = before.numberOfIndexEntries;
    ASSERT_EQ(closeBook(&book), 0);
    // The size is still the bare hash area, so the refused position left no overflow record.
    EXPECT_EQ(readBytes("book.bki").size(), 160112u);

    // A file longer than 2^28 records cannot be a book. The file is sparse;
    // on i386 this also takes offsets past 32 bits.
    {
        // truncate needs an existing file. Each stream is a temporary that closes its file at the
        // end of the statement.
        std::ofstream("huge.bki");
        std::ofstream("huge.bkm");
    }
    // 2^32 + 16 bytes are 2^28 + 1 records, one more than BOOK_MAX_RECORDS.
    ASSERT_EQ(truncate("huge.bki", (static_cast<off_t>(1) << 32) + 16), 0);
    EXPECT_NE(openBook(&book, "huge"), 0);
    EXPECT_EQ(book.indexFile, nullptr);
    EXPECT_EQ(book.moveFile, nullptr);
    ASSERT_EQ(truncate("huge.bki", (static_cast<off_t>(1) << 32) - 16), 0);
    ASSERT_EQ(openBook(&book, "huge"), 0);
    EXPECT_EQ(book.numberOfIndexEntries, BOOK_MAX_RECORDS - 1);
    BookIndexEntry last;
    // The file ends 16 bytes before 2^32, so its last record starts 32 bytes before it. Holes in a
    // sparse file read as zeros, hence key 0.
    EXPECT_EQ(readIndexEntry(&book, (static_cast<std::uint64_t>(1) << 32) - 32, &last), 0);
    EXPECT_EQ(last.key, 0u);
    ASSERT_EQ(closeBook(&book), 0);
}

TEST_F(BookFile, FilesThatCannotBeOpenedOrWritten) {
    // A book opened for reading only is never written.
    openEmpty();
    // The files themselves are open for writing, so the flag alone has to stop both calls.
    book.readOnly = 1;
    EXPECT_NE(createEmptyBook(&book), 0);
    const Position start = positionAfter({});
    EXPECT_NE(addBookmove(&book, &start, moveFromText("e2e4"), BOOK_RESULT_DRAW, false), 0);
    ASSERT_EQ(closeBook(&book), 0);
    EXPECT_EQ(readBytes("book.bki"), emptyIndex());
    EXPECT_EQ(readBytes("book.bkm"), "");

    // A directory opens for reading only or not at all, and is never written.
    std::filesystem::create_directory("dir.bki");
    // Whether a directory opens is left to the platform, so both outcomes pass and the checks
    // inside apply only if it did.
    if (openBook(&book, "dir") == 0) {
        EXPECT_EQ(book.readOnly, 1);
        EXPECT_NE(createEmptyBook(&book), 0);
        closeBook(&book);
    }
    // Names that open in no mode: in a missing directory, too long.
    for (const std::string& name : {std::string("missing/book"), std::string(300, 'x')}) {
        EXPECT_NE(openBook(&book, name.c_str()), 0) << name;
        EXPECT_EQ(book.indexFile, nullptr);
        EXPECT_EQ(book.moveFile, nullptr);
    }
}

}  // namespace
