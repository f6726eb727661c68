// Transposition table: per position key a bounded score, the depth it was
// searched to, the best move and a date, shared by all search threads
// without a lock.
#ifndef CORVANE_SEARCH_HASH_H
#define CORVANE_SEARCH_HASH_H

#include <atomic>
#include <cstdint>

#include "board/types.h"

constexpr std::uint8_t HASH_FLAG_UPPER_BOUND = 0;  // the node failed low
constexpr std::uint8_t HASH_FLAG_EXACT = 1;
constexpr std::uint8_t HASH_FLAG_LOWER_BOUND = 2;  // the node failed high

// The move depth of an entry that holds no move.
constexpr int DEPTH_NONE = -128;

// Larger exponents are cut to this one.
constexpr int HASHTABLE_MAX_EXPONENT = 56;

// One entry: the key XOR the data word, then the data word. Each word is read
// and written on its own as a relaxed atomic, so an entry that two threads
// write at once may hold one word of each; it then fails the key test.
struct Hashentry {
    std::atomic<std::uint64_t> keyXorData;
    std::atomic<std::uint64_t> data;
};

struct Hashtable {
    Hashentry* table;                    // tableSize entries, or none
    std::uint64_t tableSize;             // 2^exponent + 3
    Relaxed<std::uint64_t> entriesUsed;  // entries given the current date
    std::uint64_t hashMask;              // 2^exponent - 1
    int exponent;
    Relaxed<std::uint8_t> date;  // 0 to 15
};

// Table of the Variations set up outside a search; no search uses it.
extern Hashtable globalHashtable;

// ---------------------------------------------------------------- data word
// bits 0-15 value, 16-23 importance, 24-31 move depth, 32-47 move,
// 48-55 date, 56-63 flag.

inline std::uint64_t _getHashData(int value, int importance, int moveDepth, int move, int date,
                                  int flag) {
    return static_cast<std::uint64_t>(static_cast<std::uint16_t>(value)) |
           static_cast<std::uint64_t>(static_cast<std::uint8_t>(importance)) << 16 |
           static_cast<std::uint64_t>(static_cast<std::uint8_t>(moveDepth)) << 24 |
           static_cast<std::uint64_t>(static_cast<std::uint16_t>(move)) << 32 |
           static_cast<std::uint64_t>(static_cast<std::uint8_t>(date)) << 48 |
           static_cast<std::uint64_t>(static_cast<std::uint8_t>(flag)) << 56;
}

inline int getHashentryValue(std::uint64_t data) {
    return static_cast<std::int16_t>(data & 0xFFFF);
}
inline int getHashentryImportance(std::uint64_t data) {
    return static_cast<int>((data >> 16) & 0xFF);
}
inline int getHashentryMoveDepth(std::uint64_t data) {
    return static_cast<std::int8_t>((data >> 24) & 0xFF);
}
inline std::uint16_t getHashentryMove(std::uint64_t data) {
    return static_cast<std::uint16_t>((data >> 32) & 0xFFFF);
}
inline int getHashentryDate(std::uint64_t data) { return static_cast<int>((data >> 48) & 0xFF); }
inline int getHashentryFlag(std::uint64_t data) { return static_cast<int>(data >> 56); }

// ---------------------------------------------------------------- mate scores
// A mate score counts plies from the root; in the table it counts them from
// the node that stored it, so it stays right wherever the position recurs.

constexpr int HASH_MATE_THRESHOLD = 29900;

inline int calcHashtableValue(int value, int ply) {
    if (value >= HASH_MATE_THRESHOLD) return value + ply;
    if (value <= -HASH_MATE_THRESHOLD) return value - ply;
    return value;
}

inline int calcEffectiveValue(int value, int ply) {
    if (value >= HASH_MATE_THRESHOLD) return value - ply;
    if (value <= -HASH_MATE_THRESHOLD) return value + ply;
    return value;
}

// ---------------------------------------------------------------- operations

// No entries yet; exponent, mask and date are left alone.
void initializeHashtable(Hashtable* hashtable);

// Gives the table 2^exponent + 3 entries of undefined contents (the exponent
// is cut to 0..HASHTABLE_MAX_EXPONENT); follow it with resetHashtable. When
// the entries cannot be allocated the table keeps its old entries and size,
// the failure is logged and the result is -1; otherwise 0.
int setHashtableExponent(Hashtable* hashtable, int exponent);

// Empties every entry and sets the date and the used count to 0. Other
// threads may probe meanwhile; they see misses.
void resetHashtable(Hashtable* hashtable);

void incrementDate(Hashtable* hashtable);

// Looks the key up in its window of four entries. On a hit the entry is
// brought to the current date, *data receives its verified data word (decode
// it with the getHashentry accessors) and the result is true.
bool getDatedEntry(Hashtable* hashtable, std::uint64_t key, std::uint64_t* data);

// Stores a result (value already converted with calcHashtableValue): over the
// key's own entry unless that holds a deeper bound of the same kind that is
// at least as tight, else over the oldest and shallowest entry of the window.
// A move of NO_MOVE keeps the move of the key's old entry.
void setDatedEntry(Hashtable* hashtable, std::uint64_t key, int value, std::int8_t importance,
                   std::uint16_t move, std::uint8_t flag);

int initializeModuleHash();
int testModuleHash();

#endif
