/*
 * Keeps a book in two files of fixed-size records that link to each other by byte offset. The
 * index file begins with hash slots; a key's slot leads a chain of index entries, and the key's
 * entry points to the first record of a linked list in the move file. A lookup leaves the place
 * where it stopped in IndexSearch or MoveSearch, and the append code links new records from there.
 * Record offsets are checked against the counts in Book, so an append must raise the count once
 * its record is written, before that record can be read back.
 */
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "board/io.h"
#include "frontend/book.h"
#include "frontend/bookfile.h"

// Book files reach 4 GiB; offsets past 2 GiB need a 64-bit off_t on i386 too.
static_assert(sizeof(off_t) == 8, "book files need 64-bit file offsets");

// Null handles mean closed, so closeBook on a book that was never opened does nothing and returns
// 0.
Book globalBook = {nullptr, nullptr, 0, 0, 0, {0}, {0}};

// ---------------------------------------------------------------- layout

namespace {

// Lowest byte first whatever the host's byte order, so the files can move between machines: 0x1234
// in two bytes becomes 0x34, 0x12. Bits above the given size are dropped.
void putLittleEndian(std::uint8_t* bytes, std::uint64_t value, int size) {
    for (int i = 0; i < size; i++) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint64_t getLittleEndian(const std::uint8_t* bytes, int size) {
    std::uint64_t value = 0;
    // Widened before the shift: a byte would otherwise be promoted to int, and shifting that by 32
    // or more is undefined.
    for (int i = 0; i < size; i++) value |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
    return value;
}

}  // namespace

// Bytes 0-7 hold the key, 8-11 the link to the next entry of the chain, 12-15 the link to the
// first move. The fields are placed one by one, so struct padding never reaches the file;
// decodeIndexEntry must use the same places.
void encodeIndexEntry(const BookIndexEntry* entry, std::uint8_t bytes[BOOK_RECORD_SIZE]) {
    putLittleEndian(bytes, entry->key, 8);
    putLittleEndian(bytes + 8, entry->nextEntryOffset, 4);
    putLittleEndian(bytes + 12, entry->firstMoveOffset, 4);
}

void decodeIndexEntry(const std::uint8_t bytes[BOOK_RECORD_SIZE], BookIndexEntry* entry) {
    entry->key = getLittleEndian(bytes, 8);
    entry->nextEntryOffset = static_cast<std::uint32_t>(getLittleEndian(bytes + 8, 4));
    entry->firstMoveOffset = static_cast<std::uint32_t>(getLittleEndian(bytes + 12, 4));
}

// Bytes 0-1 hold the move, 2-5 the first count and score, 6-9 the second pair, 10-11 the reserved
// field and 12-15 the link. decodeMoveEntry must use the same places.
void encodeMoveEntry(const BookMoveEntry* entry, std::uint8_t bytes[BOOK_RECORD_SIZE]) {
    putLittleEndian(bytes, entry->move, 2);
    putLittleEndian(bytes + 2, entry->gameCount, 2);
    // A negative score is stored in two's complement: -2 becomes 0xFFFE, written as 0xFE, 0xFF,
    // and the cast to a signed 16-bit value on reading gives -2 again.
    putLittleEndian(bytes + 4, static_cast<std::uint16_t>(entry->score), 2);
    putLittleEndian(bytes + 6, entry->gameCount2, 2);
    putLittleEndian(bytes + 8, static_cast<std::uint16_t>(entry->score2), 2);
    putLittleEndian(bytes + 10, entry->reserved, 2);
    putLittleEndian(bytes + 12, entry->nextMoveOffset, 4);
}

void decodeMoveEntry(const std::uint8_t bytes[BOOK_RECORD_SIZE], BookMoveEntry* entry) {
    entry->move = static_cast<std::uint16_t>(getLittleEndian(bytes, 2));
    entry->gameCount = static_cast<std::uint16_t>(getLittleEndian(bytes + 2, 2));
    entry->score = static_cast<std::int16_t>(getLittleEndian(bytes + 4, 2));
    entry->gameCount2 = static_cast<std::uint16_t>(getLittleEndian(bytes + 6, 2));
    entry->score2 = static_cast<std::int16_t>(getLittleEndian(bytes + 8, 2));
    // Carried along although nothing here uses it, so that rewriting a record keeps these bytes.
    entry->reserved = static_cast<std::uint16_t>(getLittleEndian(bytes + 10, 2));
    entry->nextMoveOffset = static_cast<std::uint32_t>(getLittleEndian(bytes + 12, 4));
}

// ---------------------------------------------------------------- records

namespace {

// One file of the book with what the record functions need, so that the same checks and messages
// serve both files. It borrows the handle and the name and owns neither.
struct BookFile {
    std::FILE* file;
    const char* name;
    // A copy of the count at the time of the call. It does not follow later appends, so each read
    // or write makes a new BookFile.
    std::uint32_t records;
};

BookFile indexFileOf(const Book* book) {
    return {book->indexFile, book->indexFileName, book->numberOfIndexEntries};
}

BookFile moveFileOf(const Book* book) {
    return {book->moveFile, book->moveFileName, book->numberOfMoveEntries};
}

// Every link must name a whole record that the file holds.
bool offsetIsValid(const BookFile& file, std::uint64_t offset) {
    // With 3 records of 16 bytes, offsets 0, 16 and 32 pass, while 8 and 48 fail. The product is
    // taken in 64 bits because 0x10000000 such records would wrap to 0 in 32.
    return offset % BOOK_RECORD_SIZE == 0 &&
           offset < static_cast<std::uint64_t>(file.records) * BOOK_RECORD_SIZE;
}

int seekRecord(const BookFile& file, std::uint64_t offset) {
    // Seeking before every access does more than find the record: C requires a repositioning or a
    // flush between reading and writing on the same update stream.
    if (file.file == nullptr || fseeko(file.file, static_cast<off_t>(offset), SEEK_SET) != 0) {
        logReport("Could not reach byte %" PRIu64 " of book file '%s': %s.\n", offset, file.name,
                  std::strerror(errno));
        return -1;
    }
    return 0;
}

int readRecord(const BookFile& file, std::uint64_t offset, std::uint8_t bytes[BOOK_RECORD_SIZE]) {
    // Links come from the file, so they are tested before they are followed; a bad one ends the
    // lookup with a report.
    if (!offsetIsValid(file, offset)) {
        logReport("Damaged book file '%s': no record at byte %" PRIu64 ".\n", file.name, offset);
        return -1;
    }
    if (seekRecord(file, offset) != 0) return -1;
    // A short read at the end of the file need not set errno, so feof decides which reason is
    // reported.
    if (std::fread(bytes, 1, BOOK_RECORD_SIZE, file.file) != BOOK_RECORD_SIZE) {
        logReport("Could not read byte %" PRIu64 " of book file '%s': %s.\n", offset, file.name,
                  std::feof(file.file) ? "the file ends early" : std::strerror(errno));
        return -1;
    }
    return 0;
}

// Writes in place or appends right behind the last record.
int writeRecord(const BookFile& file, std::uint64_t offset,
                const std::uint8_t bytes[BOOK_RECORD_SIZE]) {
    // Unlike a read, a write may also go to the offset just past the last record: with 3 records
    // of 16 bytes, 48 appends. Anything farther would leave a gap. The count is not raised here;
    // that is up to the appending caller.
    if (offset % BOOK_RECORD_SIZE != 0 ||
        offset > static_cast<std::uint64_t>(file.records) * BOOK_RECORD_SIZE) {
        logReport("Damaged book file '%s': no record at byte %" PRIu64 ".\n", file.name, offset);
        return -1;
    }
    if (seekRecord(file, offset) != 0) return -1;
    if (std::fwrite(bytes, 1, BOOK_RECORD_SIZE, file.file) != BOOK_RECORD_SIZE) {
        logReport("Could not write byte %" PRIu64 " of book file '%s': %s.\n", offset, file.name,
                  std::strerror(errno));
        return -1;
    }
    return 0;
}

}  // namespace

// After -1 the entry is unchanged, because decoding starts only once the whole record has been
// read.
int readIndexEntry(Book* book, std::uint64_t offset, BookIndexEntry* entry) {
    std::uint8_t bytes[BOOK_RECORD_SIZE];
    if (readRecord(indexFileOf(book), offset, bytes) != 0) return -1;
    decodeIndexEntry(bytes, entry);
    return 0;
}

int writeIndexEntry(Book* book, std::uint64_t offset, const BookIndexEntry* entry) {
    std::uint8_t bytes[BOOK_RECORD_SIZE];
    encodeIndexEntry(entry, bytes);
    return writeRecord(indexFileOf(book), offset, bytes);
}

int readMoveEntry(Book* book, std::uint64_t offset, BookMoveEntry* entry) {
    std::uint8_t bytes[BOOK_RECORD_SIZE];
    if (readRecord(moveFileOf(book), offset, bytes) != 0) return -1;
    decodeMoveEntry(bytes, entry);
    return 0;
}

int writeMoveEntry(Book* book, std::uint64_t offset, const BookMoveEntry* entry) {
    std::uint8_t bytes[BOOK_RECORD_SIZE];
    encodeMoveEntry(entry, bytes);
    return writeRecord(moveFileOf(book), offset, bytes);
}

// ---------------------------------------------------------------- walks

namespace {

// Reads the entry that the search's entry links to; 1 at the end of the
// chain, 0 after the step, -1 after a failed read or when more entries have
// been read than the file has records: the walk went round a cycle.
int stepAlongChain(Book* book, IndexSearch* search, std::uint32_t* entriesRead) {
    const std::uint32_t next = search->entry.nextEntryOffset;
    if (next == BOOK_NO_OFFSET) return 1;
    // The count includes the entry the walk began with. In a file of 3 entries two steps are
    // allowed, and a third, which would read a fourth entry, proves a cycle.
    if ((*entriesRead)++ >= book->numberOfIndexEntries) {
        logReport("Damaged book file '%s': a chain runs in a circle.\n", book->indexFileName);
        return -1;
    }
    // Offset and entry move together, so a caller can change the entry and write it back to where
    // it came from.
    search->offset = next;
    return readIndexEntry(book, next, &search->entry) == 0 ? 0 : -1;
}

int walkToChainEnd(Book* book, IndexSearch* search) {
    // Starts at 1 because the caller has already read the entry in the search. On success the
    // search holds the last entry of the chain, the one whose link can take a new entry.
    std::uint32_t entriesRead = 1;
    while (true) {
        const int step = stepAlongChain(book, search, &entriesRead);
        if (step != 0) return step < 0 ? -1 : 0;
    }
}

}  // namespace

// A return of 0 says only that the files could be read; whether the key has moves is in
// search->found. After a miss the entry is the one where the walk stopped, which appendBookmoveAt
// takes as its start.
int findBookPosition(Book* book, std::uint64_t key, IndexSearch* search) {
    search->found = false;
    search->offset = bookSlotOffset(key);
    if (readIndexEntry(book, search->offset, &search->entry) != 0) return -1;
    std::uint32_t entriesRead = 1;
    // Different keys can share a slot, so the whole 64-bit key is compared at each entry.
    while (search->entry.key != key) {
        const int step = stepAlongChain(book, search, &entriesRead);
        if (step != 0) return step < 0 ? -1 : 0;
    }
    // The key's entry without moves (a free slot when the key is 0) holds no
    // position, and no entry behind it may answer for the key instead.
    search->found = search->entry.firstMoveOffset != BOOK_NO_OFFSET;
    return 0;
}

namespace {

// Whether a list of which length records have been read may go on: one
// longer than the file has records went round a cycle, and one longer than
// a move list holds cannot belong to a position.
bool moveListMayGoOn(const Book* book, int length) {
    // Asked only when another link follows: with 3 records in the file, a list of which 3 have
    // been read cannot have a fourth.
    if (length < BOOK_MAX_MOVES_PER_POSITION &&
        static_cast<std::uint32_t>(length) < book->numberOfMoveEntries) {
        return true;
    }
    logReport("Damaged book file '%s': a move list runs longer than the file allows.\n",
              book->moveFileName);
    return false;
}

}  // namespace

// Needs the offset of a real first record, so callers test the position's found flag beforehand.
// If the move is missing, the search ends with the last record, its offset and the length of the
// list, which is what an append needs to link a new record.
int findBookMoveEntry(Book* book, std::uint32_t firstOffset, int move, MoveSearch* search) {
    search->found = false;
    search->offset = firstOffset;
    search->length = 0;
    while (true) {
        if (readMoveEntry(book, search->offset, &search->entry) != 0) return -1;
        search->length++;
        if (search->entry.move == move) {
            search->found = true;
            return 0;
        }
        // The end is tested before the limit, so a list of exactly the longest permitted length
        // still reads without error.
        if (search->entry.nextMoveOffset == BOOK_NO_OFFSET) return 0;
        if (!moveListMayGoOn(book, search->length)) return -1;
        search->offset = search->entry.nextMoveOffset;
    }
}

// Fills the list in link order. Any failure sets the length to 0, so a caller never takes the
// first part of a damaged list for the whole, even though the array may already hold records.
int readBookMoveList(Book* book, std::uint32_t firstOffset,
                     BookMoveEntry list[BOOK_MAX_MOVES_PER_POSITION], int* length) {
    *length = 0;
    std::uint32_t offset = firstOffset;
    while (true) {
        if (readMoveEntry(book, offset, &list[*length]) != 0) break;
        // The link is taken from the record just stored, and the length then counts it. The test
        // below keeps the length under the array size before the next record is read into it.
        offset = list[(*length)++].nextMoveOffset;
        if (offset == BOOK_NO_OFFSET) return 0;
        if (!moveListMayGoOn(book, *length)) break;
    }
    *length = 0;
    return -1;
}

// ---------------------------------------------------------------- appends

namespace {

// The offset at which the next record of a file goes, if the format's
// 32-bit links can still reach it.
int nextRecordOffset(std::uint32_t records, const char* name, std::uint64_t* offset) {
    if (records >= BOOK_MAX_RECORDS) {
        logReport("Book file '%s' is full: its links cannot reach past 4 GiB.\n", name);
        return -1;
    }
    *offset = static_cast<std::uint64_t>(records) * BOOK_RECORD_SIZE;
    // Callers narrow this offset to a 32-bit link, which the limit above makes possible.
    return 0;
}

}  // namespace

// Appends a move record and links it in: behind the last move of a found position, or else from a
// new index entry. The searches must be fresh results for this key, and for a found position the
// move search must have run to the end of the list without a match.
int appendBookmoveAt(Book* book, std::uint64_t key, const BookMoveEntry* entry,
                     const IndexSearch* position, const MoveSearch* moves) {
    std::uint64_t moveOffset;
    if (nextRecordOffset(book->numberOfMoveEntries, book->moveFileName, &moveOffset) != 0) {
        return -1;
    }
    // Both refusals come before the first write, so a full file or a full position leaves the book
    // unchanged.
    if (position->found && moves->length >= BOOK_MAX_MOVES_PER_POSITION) {
        logReport("Book file '%s': too many moves in one position.\n", book->moveFileName);
        return -1;
    }
    BookMoveEntry newEntry = *entry;
    // The new record becomes the end of its list, whatever link the caller's entry carried.
    newEntry.nextMoveOffset = BOOK_NO_OFFSET;
    if (writeMoveEntry(book, moveOffset, &newEntry) != 0) return -1;
    // Raised as soon as the record is written, or the next append would overwrite it. The record
    // is linked only afterwards, so a failure in between leaves an unreferenced record and no link
    // to a missing one.
    book->numberOfMoveEntries++;
    const std::uint32_t link = static_cast<std::uint32_t>(moveOffset);

    if (position->found) {
        // A copy of the old last record; only its link changes, and its counters go back as they
        // were read.
        BookMoveEntry last = moves->entry;
        last.nextMoveOffset = link;
        return writeMoveEntry(book, moves->offset, &last);
    }
    const BookIndexEntry newPosition = {key, BOOK_NO_OFFSET, link};
    const std::uint64_t slotOffset = bookSlotOffset(key);
    BookIndexEntry slot;
    // Read again because the search may have walked on from the slot to a later entry of the
    // chain.
    if (readIndexEntry(book, slotOffset, &slot) != 0) return -1;
    if (slot.firstMoveOffset == BOOK_NO_OFFSET) {
        // A free slot of a damaged or hand-made file may still lead a chain;
        // the entries behind it stay reachable.
        const BookIndexEntry inSlot = {key, slot.nextEntryOffset, link};
        return writeIndexEntry(book, slotOffset, &inSlot);
    }
    // The search may have stopped short of the chain's end, at the key's
    // entry without moves.
    IndexSearch last = *position;
    std::uint64_t indexOffset;
    if (walkToChainEnd(book, &last) != 0 ||
        nextRecordOffset(book->numberOfIndexEntries, book->indexFileName, &indexOffset) != 0 ||
        writeIndexEntry(book, indexOffset, &newPosition) != 0) {
        return -1;
    }
    // The new entry is written and counted before the old end of the chain links to it, the same
    // order as for the move record.
    book->numberOfIndexEntries++;
    last.entry.nextEntryOffset = static_cast<std::uint32_t>(indexOffset);
    return writeIndexEntry(book, last.offset, &last.entry);
}

// Does not check whether the move is already listed; the caller must know that it is new.
// findBookMoveEntry stops at the first match, so a second record of the same move would not be
// found.
int appendBookmove(Book* book, std::uint64_t key, const BookMoveEntry* entry) {
    IndexSearch position;
    MoveSearch moves = {false, 0, {}, 0};
    if (findBookPosition(book, key, &position) != 0) return -1;
    // This search is wanted for its end, not for a match: appendBookmoveAt must get the last
    // record, and a match would stop the walk early.
    if (position.found &&
        findBookMoveEntry(book, position.entry.firstMoveOffset, BOOK_LIST_END, &moves) != 0) {
        return -1;
    }
    return appendBookmoveAt(book, key, entry, &position, &moves);
}

// ---------------------------------------------------------------- files

int makeBookFileNames(const char* baseName, const char* suffix, char indexName[BOOK_FILE_NAME_SIZE],
                      char moveName[BOOK_FILE_NAME_SIZE]) {
    // The limit is 256 - 9 = 247 characters, which leaves 4 for the extension, 4 for a suffix such
    // as ".tmp" and 1 for the terminating null.
    if (std::strlen(baseName) > static_cast<std::size_t>(BOOK_MAX_BASE_NAME_LENGTH)) {
        logReport("Book name '%s' is too long.\n", baseName);
        return -1;
    }
    std::snprintf(indexName, BOOK_FILE_NAME_SIZE, "%s.bki%s", baseName, suffix);
    std::snprintf(moveName, BOOK_FILE_NAME_SIZE, "%s.bkm%s", baseName, suffix);
    return 0;
}

namespace {

// For paths that have already failed, where a close error would add nothing.
void closeQuietly(std::FILE** file) {
    if (*file != nullptr) std::fclose(*file);
    *file = nullptr;
}

void closeBothQuietly(Book* book) {
    closeQuietly(&book->indexFile);
    closeQuietly(&book->moveFile);
}

std::FILE* openForUpdate(const char* name, std::uint8_t* readOnly) {
    // "r+" must come first because "w+" empties an existing file. Read-only access is the last
    // resort, and it marks the book so that the writing functions refuse it.
    std::FILE* file = std::fopen(name, "r+");
    if (file == nullptr) file = std::fopen(name, "w+");
    if (file == nullptr) {
        file = std::fopen(name, "r");
        if (file != nullptr) *readOnly = 1;
    }
    return file;
}

// A partial record at the end counts as a record, as the format has it.
int countRecords(std::FILE* file, const char* name, std::uint32_t* records) {
    // Stays -1 if either the seek or the tell fails, so one test covers both.
    off_t length = -1;
    if (fseeko(file, 0, SEEK_END) == 0) length = ftello(file);
    if (length < 0) {
        logReport("Could not find the end of book file '%s': %s.\n", name, std::strerror(errno));
        return -1;
    }
    const std::uint64_t count = (static_cast<std::uint64_t>(length) + 1) / BOOK_RECORD_SIZE;
    // A file of exactly the maximum still opens for lookups; nextRecordOffset then refuses to add
    // to it.
    if (count > BOOK_MAX_RECORDS) {
        logReport("Book file '%s' is longer than its links can reach.\n", name);
        return -1;
    }
    *records = static_cast<std::uint32_t>(count);
    return 0;
}

// Writes out and closes one file; a failure is reported with its name.
int closeBookFile(std::FILE** file, const char* name) {
    if (*file == nullptr) return 0;
    const bool flushed = std::fflush(*file) == 0;
    const int error = errno;
    // Closed even if the flush failed, because fclose releases the stream either way. The handle
    // is cleared too, so a second call does nothing.
    const bool closed = std::fclose(*file) == 0;
    *file = nullptr;
    if (flushed && closed) return 0;
    logReport("Could not write book file '%s': %s.\n", name, std::strerror(error));
    return -1;
}

}  // namespace

int openBook(Book* book, const char* baseName) {
    // Set before anything can fail, so that an early return leaves null handles.
    book->indexFile = nullptr;
    book->moveFile = nullptr;
    book->readOnly = 0;
    book->numberOfIndexEntries = 0;
    book->numberOfMoveEntries = 0;
    if (makeBookFileNames(baseName, "", book->indexFileName, book->moveFileName) != 0) {
        return -1;
    }
    // Both calls share one flag: if either file opens only for reading, the whole book is
    // read-only. A newly created index file has no records, and lookups in it fail until
    // createEmptyBook has written the slots.
    book->indexFile = openForUpdate(book->indexFileName, &book->readOnly);
    book->moveFile = openForUpdate(book->moveFileName, &book->readOnly);
    if (book->indexFile == nullptr || book->moveFile == nullptr ||
        countRecords(book->indexFile, book->indexFileName, &book->numberOfIndexEntries) != 0 ||
        countRecords(book->moveFile, book->moveFileName, &book->numberOfMoveEntries) != 0) {
        closeBothQuietly(book);
        return -1;
    }
    return 0;
}

int createBookFiles(Book* book, const char* baseName) {
    book->indexFile = nullptr;
    book->moveFile = nullptr;
    book->readOnly = 0;
    book->numberOfIndexEntries = 0;
    book->numberOfMoveEntries = 0;
    if (makeBookFileNames(baseName, ".tmp", book->indexFileName, book->moveFileName) != 0) {
        return -1;
    }
    // "w+" also empties a temporary file left over from an earlier run, so the record counts of 0
    // are right.
    book->indexFile = std::fopen(book->indexFileName, "w+");
    // Tried only if the index file opened, so the message below names the file that failed and
    // errno still belongs to it.
    if (book->indexFile != nullptr) book->moveFile = std::fopen(book->moveFileName, "w+");
    if (book->indexFile == nullptr || book->moveFile == nullptr) {
        logReport("Could not create book file '%s': %s.\n",
                  book->indexFile == nullptr ? book->indexFileName : book->moveFileName,
                  std::strerror(errno));
        // Only the file opened here goes: what blocked the other name, a
        // directory say, is not the build's to remove.
        const bool indexOpened = book->indexFile != nullptr;
        closeBothQuietly(book);
        if (indexOpened) std::remove(book->indexFileName);
        return -1;
    }
    return 0;
}

int createEmptyBook(Book* book) {
    if (book->indexFile == nullptr || book->moveFile == nullptr) return -1;
    if (book->readOnly) {
        logReport("Book files '%s' and '%s' cannot be written.\n", book->indexFileName,
                  book->moveFileName);
        return -1;
    }
    // Static storage keeps the whole slot area off the stack. It is filled again on each call, and
    // two threads must not run this at once.
    static std::uint8_t slots[BOOK_HASH_AREA_SIZE];
    for (std::uint32_t slot = 0; slot < BOOK_HASH_SLOTS; slot++) {
        encodeIndexEntry(&EMPTY_BOOK_SLOT, slots + slot * BOOK_RECORD_SIZE);
    }
    // Records left behind by an earlier, longer book would only be garbage.
    if (book->numberOfMoveEntries > 0 &&
        (std::fflush(book->moveFile) != 0 || ftruncate(fileno(book->moveFile), 0) != 0)) {
        logReport("Could not write book file '%s': %s.\n", book->moveFileName,
                  std::strerror(errno));
        return -1;
    }
    // Only a longer index needs cutting; a shorter one grows as the slots are written. Each cut is
    // preceded by a flush, since buffered bytes written out later could lengthen the file again.
    const bool longer = book->numberOfIndexEntries > BOOK_HASH_SLOTS;
    if ((longer &&
         (std::fflush(book->indexFile) != 0 ||
          ftruncate(fileno(book->indexFile), static_cast<off_t>(BOOK_HASH_AREA_SIZE)) != 0)) ||
        fseeko(book->indexFile, 0, SEEK_SET) != 0 ||
        std::fwrite(slots, 1, sizeof slots, book->indexFile) != sizeof slots) {
        logReport("Could not write book file '%s': %s.\n", book->indexFileName,
                  std::strerror(errno));
        return -1;
    }
    // Set only after both files were handled. Appended index entries now start right behind the
    // slots, and the first move record goes to offset 0.
    book->numberOfIndexEntries = BOOK_HASH_SLOTS;
    book->numberOfMoveEntries = 0;
    return 0;
}

int closeBook(Book* book) {
    // Both files are closed before the results are combined, so a failure on the index file does
    // not leave the move file open.
    const int indexResult = closeBookFile(&book->indexFile, book->indexFileName);
    const int moveResult = closeBookFile(&book->moveFile, book->moveFileName);
    return indexResult == 0 && moveResult == 0 ? 0 : -1;
}

int initializeModuleBook() {
    if (openBook(&globalBook, BOOK_BASE_NAME) == 0) {
        // The index count includes the free hash slots, so a newly emptied book reports
        // BOOK_HASH_SLOTS positions and 0 moves.
        logDebug("Opening book found. %" PRIu32 " positions, %" PRIu32 " moves\n",
                 globalBook.numberOfIndexEntries, globalBook.numberOfMoveEntries);
    } else {
        logDebug("No opening book available.\n");
    }
    return 0;
}
