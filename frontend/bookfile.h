// Inside the book module: the 16-byte records of the two files, their byte
// layout, reading and writing them, and the bounded walks over chains and
// move lists. Only the book's own sources and their tests include this.
#ifndef CORVANE_FRONTEND_BOOKFILE_H
#define CORVANE_FRONTEND_BOOKFILE_H

#include <cstdint>

#include "frontend/book.h"

constexpr int BOOK_RECORD_SIZE = 16;
// Records 0 to BOOK_HASH_SLOTS - 1 of the index file are the hash slots.
constexpr std::uint32_t BOOK_HASH_SLOTS = 10007;
constexpr std::uint64_t BOOK_HASH_AREA_SIZE = BOOK_HASH_SLOTS * BOOK_RECORD_SIZE;
// A link that points nowhere.
constexpr std::uint32_t BOOK_NO_OFFSET = 0xFFFFFFFF;
// Links are 32-bit byte offsets, so a file holds at most 2^28 records.
constexpr std::uint32_t BOOK_MAX_RECORDS = 1u << 28;
// A position never has more moves than a move list holds.
constexpr int BOOK_MAX_MOVES_PER_POSITION = MAX_MOVES;

struct BookIndexEntry {
    std::uint64_t key;
    std::uint32_t nextEntryOffset;
    std::uint32_t firstMoveOffset;
};

struct BookMoveEntry {
    std::uint16_t move;
    std::uint16_t gameCount;
    std::int16_t score;
    std::uint16_t gameCount2;
    std::int16_t score2;
    std::uint16_t reserved;
    std::uint32_t nextMoveOffset;
};

constexpr BookIndexEntry EMPTY_BOOK_SLOT = {0, BOOK_NO_OFFSET, BOOK_NO_OFFSET};

// Little-endian byte images, field by field, the same on every machine.
void encodeIndexEntry(const BookIndexEntry* entry, std::uint8_t bytes[BOOK_RECORD_SIZE]);
void decodeIndexEntry(const std::uint8_t bytes[BOOK_RECORD_SIZE], BookIndexEntry* entry);
void encodeMoveEntry(const BookMoveEntry* entry, std::uint8_t bytes[BOOK_RECORD_SIZE]);
void decodeMoveEntry(const std::uint8_t bytes[BOOK_RECORD_SIZE], BookMoveEntry* entry);

// Record access at a byte offset; 0, or -1 for an offset outside the file's
// records or a failed seek, read or write (reported).
int readIndexEntry(Book* book, std::uint64_t offset, BookIndexEntry* entry);
int writeIndexEntry(Book* book, std::uint64_t offset, const BookIndexEntry* entry);
int readMoveEntry(Book* book, std::uint64_t offset, BookMoveEntry* entry);
int writeMoveEntry(Book* book, std::uint64_t offset, const BookMoveEntry* entry);

inline std::uint64_t bookSlotOffset(std::uint64_t key) {
    return (key % BOOK_HASH_SLOTS) * BOOK_RECORD_SIZE;
}

// Where a key stands in the index: found, with its entry; or not found, with
// the entry where the walk stopped: the last entry of the slot's chain, or
// an entry of the key that has no moves (firstMoveOffset none).
struct IndexSearch {
    bool found;
    std::uint64_t offset;
    BookIndexEntry entry;
};

// Where a move stands in a position's list: found, with its entry; or not
// found, with the list's last entry and its length.
struct MoveSearch {
    bool found;
    std::uint64_t offset;
    BookMoveEntry entry;
    int length;
};

// Walks the key's chain up to the key's first entry or the chain's end; 0,
// or -1 when the walk leaves the file's records, runs longer than the file
// has records, or a read fails (reported).
int findBookPosition(Book* book, std::uint64_t key, IndexSearch* search);

// Walks the move list that starts at firstOffset looking for the move's 16
// bits, or to its end for BOOK_LIST_END; 0, or -1 as findBookPosition, and
// for a list longer than BOOK_MAX_MOVES_PER_POSITION.
constexpr int BOOK_LIST_END = -1;
int findBookMoveEntry(Book* book, std::uint32_t firstOffset, int move, MoveSearch* search);

// Reads the whole move list that starts at firstOffset, in its order; 0, or
// -1 as findBookMoveEntry.
int readBookMoveList(Book* book, std::uint32_t firstOffset,
                     BookMoveEntry list[BOOK_MAX_MOVES_PER_POSITION], int* length);

// Appends a move entry (its nextMoveOffset none) to the key's position,
// creating the position when it is not in the index: in its slot when the
// slot is free, else in a new entry linked from the end of the slot's
// chain; 0 or -1 (reported).
int appendBookmove(Book* book, std::uint64_t key, const BookMoveEntry* entry);

// Appends with the results of findBookPosition and, for a found position,
// findBookMoveEntry already at hand.
int appendBookmoveAt(Book* book, std::uint64_t key, const BookMoveEntry* entry,
                     const IndexSearch* position, const MoveSearch* moves);

// Adds one game to a counter set: +1 to the count, the score +1 for a won
// and -1 for a lost game of the side that made the move. A game that would
// take the count or the score out of its 16-bit range leaves the whole set
// as it is, so that the ratio of the two keeps its meaning.
void countGame(std::uint16_t* gameCount, std::int16_t* score, int result, int mover);

// The weight of an accepted book move: share of the games times the blended
// result percentage, at least 1; totalGames may be 0.
int bookMoveWeight(const BookMoveEntry* entry, std::uint32_t totalGames);

// The first move at which the running sum of the weights exceeds r
// (r below the sum of the weights).
Move chooseWeightedMove(const Movelist* moves, std::uint32_t r);

// Opens both temporary files of the base name (the names with ".tmp")
// freshly emptied ("w+"), for a build; 0, or -1 with neither open and
// neither left behind (reported).
int createBookFiles(Book* book, const char* baseName);

struct PGNFile;

// buildBook's steps behind the indexing of the database, on a PGN file
// indexed already, which stays open.
int buildBookFromIndexedDatabase(Book* book, const char* baseName, PGNFile* pgnFile,
                                 const char* pgnFileName, int maxPlies);

// Writes the two file names of the base name with the suffix behind the
// extension; -1 when they do not fit.
int makeBookFileNames(const char* baseName, const char* suffix, char indexName[BOOK_FILE_NAME_SIZE],
                      char moveName[BOOK_FILE_NAME_SIZE]);

#endif
