#include <cstdint>

#include "frontend/book.h"
#include "frontend/bookfile.h"

namespace {

constexpr const char* SELF_TEST_BASE_NAME = "moduletest";

// The 16-bit moves of the key's position, in list order, as one number
// with a decimal digit group per move: 17 then 19 gives 17019.
std::uint64_t listedMoves(Book* book, std::uint64_t key) {
    IndexSearch position;
    if (findBookPosition(book, key, &position) != 0 || !position.found) return 0;
    BookMoveEntry list[BOOK_MAX_MOVES_PER_POSITION];
    int length;
    if (readBookMoveList(book, position.entry.firstMoveOffset, list, &length) != 0) return 0;
    std::uint64_t moves = 0;
    for (int i = 0; i < length; i++) moves = moves * 1000 + list[i].move;
    return moves;
}

BookMoveEntry newEntry(std::uint16_t move) {
    return BookMoveEntry{move, 1, 0, 0, 0, 0, BOOK_NO_OFFSET};
}

// Two keys of one slot: the second goes behind the hash area and is linked
// from the slot.
int testSlotCollision(Book* book) {
    const std::uint64_t first = 10107, second = 10107 + BOOK_HASH_SLOTS;
    const BookMoveEntry entry = newEntry(17);
    if (createEmptyBook(book) != 0 || appendBookmove(book, first, &entry) != 0 ||
        appendBookmove(book, second, &entry) != 0) {
        return -1;
    }
    BookIndexEntry slot, overflow;
    if (readIndexEntry(book, bookSlotOffset(first), &slot) != 0 ||
        readIndexEntry(book, BOOK_HASH_AREA_SIZE, &overflow) != 0) {
        return -1;
    }
    const bool linked = bookSlotOffset(first) == 100 * BOOK_RECORD_SIZE && slot.key == first &&
                        slot.nextEntryOffset == BOOK_HASH_AREA_SIZE && overflow.key == second &&
                        overflow.nextEntryOffset == BOOK_NO_OFFSET;
    return linked && book->numberOfIndexEntries == BOOK_HASH_SLOTS + 1 ? 0 : -1;
}

// Moves of one position keep the order in which they came.
int testMoveLists(Book* book) {
    const BookMoveEntry m17 = newEntry(17), m19 = newEntry(19);
    if (createEmptyBook(book) != 0 || appendBookmove(book, 4711, &m17) != 0 ||
        appendBookmove(book, 4711, &m19) != 0 || appendBookmove(book, 165650, &m19) != 0) {
        return -1;
    }
    const bool listed = listedMoves(book, 4711) == 17019 && listedMoves(book, 165650) == 19 &&
                        listedMoves(book, 4712) == 0;
    return listed && book->numberOfMoveEntries == 3 ? 0 : -1;
}

}  // namespace

int testModuleBook() {
    Book book;
    if (openBook(&book, SELF_TEST_BASE_NAME) != 0) return -1;
    int result = testSlotCollision(&book);
    if (closeBook(&book) != 0) result = -1;
    if (result != 0 || openBook(&book, SELF_TEST_BASE_NAME) != 0) return -1;
    // The reopened files count the records the first pass left.
    if (book.numberOfIndexEntries != BOOK_HASH_SLOTS + 1 || book.numberOfMoveEntries != 2) {
        result = -1;
    }
    if (result == 0) result = testMoveLists(&book);
    if (closeBook(&book) != 0) result = -1;
    return result;
}
