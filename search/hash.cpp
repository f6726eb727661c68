#include "search/hash.h"

#include <cinttypes>
#include <cstddef>
#include <limits>
#include <new>

#include "board/io.h"
#include "board/position.h"

Hashtable globalHashtable;

namespace {

constexpr int WINDOW_SIZE = 4;
constexpr int GLOBAL_HASHTABLE_EXPONENT = 14;

// value 30000, importance and move depth 0x80 (above every real depth),
// NO_MOVE, date 0, upper bound
constexpr std::uint64_t EMPTY_DATA = 0x0000064080807530ULL;
static_assert(EMPTY_DATA == (30000 | 0x80ULL << 16 | 0x80ULL << 24 | std::uint64_t{NO_MOVE} << 32),
              "empty entry layout");

// Other threads read and write the same words; no ordering is needed because
// the key test rejects any mix of old and new words.
inline std::uint64_t loadWord(const std::atomic<std::uint64_t>& word) {
    return word.load(std::memory_order_relaxed);
}
inline void storeWord(std::atomic<std::uint64_t>& word, std::uint64_t value) {
    word.store(value, std::memory_order_relaxed);
}

inline Hashentry* windowOf(const Hashtable* hashtable, std::uint64_t key) {
    return hashtable->table + static_cast<std::size_t>(key & hashtable->hashMask);
}

inline std::uint64_t withDate(std::uint64_t data, int date) {
    return (data & ~(0xFFULL << 48)) | static_cast<std::uint64_t>(date) << 48;
}

// A lost increment between threads only blurs the hashfull report.
inline void countUsedEntry(Hashtable* hashtable) {
    hashtable->entriesUsed = hashtable->entriesUsed + 1;
}

inline void writeEntry(Hashentry* entry, std::uint64_t key, std::uint64_t data) {
    storeWord(entry->keyXorData, key ^ data);
    storeWord(entry->data, data);
}

// A deeper bound of the same kind that is at least as tight stays.
bool oldEntryStays(std::uint64_t oldData, int value, int importance, int flag) {
    if (importance >= getHashentryImportance(oldData) || flag != getHashentryFlag(oldData)) {
        return false;
    }
    const int oldValue = getHashentryValue(oldData);
    if (flag == HASH_FLAG_UPPER_BOUND) return oldValue < value;
    if (flag == HASH_FLAG_LOWER_BOUND) return value < oldValue;
    return true;
}

// Older entries go first, among equally old ones the shallowest; entries of
// the current date score 0 or less.
inline int replacementScore(std::uint64_t data, int date) {
    return ((date - getHashentryDate(data)) & 15) * 256 - getHashentryImportance(data);
}

Hashentry* allocateEntries(std::uint64_t count) {
    constexpr std::uint64_t maxCount =
        static_cast<std::uint64_t>(std::numeric_limits<std::ptrdiff_t>::max()) / sizeof(Hashentry);
    if (count > maxCount) return nullptr;
    return new (std::nothrow) Hashentry[static_cast<std::size_t>(count)];
}

}  // namespace

void initializeHashtable(Hashtable* hashtable) {
    hashtable->table = nullptr;
    hashtable->tableSize = 0;
    hashtable->entriesUsed = 0;
}

int setHashtableExponent(Hashtable* hashtable, int exponent) {
    if (exponent > HASHTABLE_MAX_EXPONENT) exponent = HASHTABLE_MAX_EXPONENT;
    if (exponent < 0) exponent = 0;
    const std::uint64_t windowStarts = std::uint64_t{1} << exponent;
    const std::uint64_t tableSize = windowStarts + WINDOW_SIZE - 1;

    // The same size keeps its entries: no second array needs to fit beside it.
    if (hashtable->table == nullptr || tableSize != hashtable->tableSize) {
        Hashentry* entries = allocateEntries(tableSize);
        if (entries == nullptr) {
            logDebug("### Hashtable of %" PRIu64
                     " entries could not be allocated; it keeps its %" PRIu64 " entries. ###\n",
                     tableSize, hashtable->tableSize);
            return -1;
        }
        delete[] hashtable->table;
        hashtable->table = entries;
        hashtable->tableSize = tableSize;
    }
    hashtable->exponent = exponent;
    hashtable->hashMask = windowStarts - 1;
    return 0;
}

void resetHashtable(Hashtable* hashtable) {
    const std::size_t count = static_cast<std::size_t>(hashtable->tableSize);
    for (std::size_t i = 0; i < count; i++) {
        storeWord(hashtable->table[i].keyXorData, 0);
        storeWord(hashtable->table[i].data, EMPTY_DATA);
    }
    hashtable->date = 0;
    hashtable->entriesUsed = 0;
}

void incrementDate(Hashtable* hashtable) {
    hashtable->date = static_cast<std::uint8_t>((hashtable->date + 1) & 15);
}

bool getDatedEntry(Hashtable* hashtable, std::uint64_t key, std::uint64_t* data) {
    Hashentry* window = windowOf(hashtable, key);
    for (int i = 0; i < WINDOW_SIZE; i++) {
        // Both words are tested and handed out as loaded: a second read of
        // the data word could already belong to another thread's entry.
        const std::uint64_t keyWord = loadWord(window[i].keyXorData);
        std::uint64_t dataWord = loadWord(window[i].data);
        if ((keyWord ^ dataWord) != key) continue;

        const int date = hashtable->date;
        if (getHashentryDate(dataWord) != date) {
            dataWord = withDate(dataWord, date);
            storeWord(window[i].data, dataWord);
            storeWord(window[i].keyXorData, key ^ dataWord);
        }
        *data = dataWord;
        return true;
    }
    return false;
}

void setDatedEntry(Hashtable* hashtable, std::uint64_t key, int value, std::int8_t importance,
                   std::uint16_t move, std::uint8_t flag) {
    Hashentry* window = windowOf(hashtable, key);
    const int date = hashtable->date;
    int victim = 0;
    int victimScore = 0;
    std::uint64_t keyWords[WINDOW_SIZE];
    std::uint64_t dataWords[WINDOW_SIZE];

    for (int i = 0; i < WINDOW_SIZE; i++) {
        keyWords[i] = loadWord(window[i].keyXorData);
        dataWords[i] = loadWord(window[i].data);
        const std::uint64_t oldData = dataWords[i];

        if ((keyWords[i] ^ oldData) == key) {
            if (oldEntryStays(oldData, value, importance, flag)) return;
            if (getHashentryDate(oldData) != date) countUsedEntry(hashtable);
            const bool keepMove = move == NO_MOVE;
            const int moveDepth = keepMove ? getHashentryMoveDepth(oldData) : importance;
            const int storedMove = keepMove ? getHashentryMove(oldData) : move;
            writeEntry(&window[i], key,
                       _getHashData(value, importance, moveDepth, storedMove, date, flag));
            return;
        }

        const int score = replacementScore(oldData, date);
        if (score > victimScore) {
            victimScore = score;
            victim = i;
        }
    }

    if (keyWords[victim] == 0 || getHashentryDate(dataWords[victim]) != date) {
        countUsedEntry(hashtable);
    }
    const int moveDepth = move == NO_MOVE ? DEPTH_NONE : importance;
    writeEntry(&window[victim], key, _getHashData(value, importance, moveDepth, move, date, flag));
}

int initializeModuleHash() {
    // Idempotent: a second call keeps the array and empties it again.
    if (globalHashtable.table == nullptr) initializeHashtable(&globalHashtable);
    defaultHashtable = &globalHashtable;
    setHashtableExponent(&globalHashtable, GLOBAL_HASHTABLE_EXPONENT);
    resetHashtable(&globalHashtable);
    return 0;
}

int testModuleHash() { return 0; }
