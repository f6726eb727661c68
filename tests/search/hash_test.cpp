/*
 * Exercises the transposition table: packing of the data word, choice of the entry to replace,
 * dating, mate score conversion, resizing and concurrent use. A key's low bits select a window of
 * four consecutive entries, and each entry holds a data word and the key XORed with that word, so
 * a key is recognised when both words belong together. Stores go through setDatedEntry and probes
 * through getDatedEntry, while some tests write or read the entries directly to build or inspect
 * exact states. The fixture gives its tests a small emptied table at date 0; a size change has to
 * be followed by a reset, because resizing leaves date and used count alone.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "search/hash.h"
#include "tests/test_support.h"

namespace {

// The three extra entries let the window that starts at 15 reach entry 18 without wrapping.
constexpr int SMALL_EXPONENT = 4;  // 16 window starts, 19 entries

// One table for all tests here, so that resizing frees the earlier array.
Hashtable hashtable;

// A key whose window starts at `start`; n tells keys of one window apart.
std::uint64_t keyAt(std::uint64_t start, std::uint64_t n) { return n << 32 | start; }

class HashTest : public ::testing::Test {
protected:
    // Runs before each TEST_F, so a size left behind by one test does not reach the next. A failed
    // ASSERT here keeps the test body from running on a table of the wrong size.
    void SetUp() override {
        ASSERT_EQ(setHashtableExponent(&hashtable, SMALL_EXPONENT), 0);
        resetHashtable(&hashtable);
    }

    // The reference points into the current array, so it must not be kept across a resize.
    static Hashentry& entry(std::uint64_t index) { return hashtable.table[index]; }

    // Index of the entry of the window that holds the key, -1 for none.
    static int slotOf(std::uint64_t key) {
        // The low bits of the key give the window start. The result is the position inside the
        // window, 0 to 3, not the index in the table.
        const std::uint64_t start = key & hashtable.hashMask;
        for (int i = 0; i < 4; i++) {
            const Hashentry& e = entry(start + i);
            // XORing the two words gives back the key they were stored under. Words from different
            // stores give some other value and do not match.
            if ((e.keyXorData.load() ^ e.data.load()) == key) return i;
        }
        return -1;
    }

    // Writes an entry directly, as an earlier search would have left it.
    static void plant(std::uint64_t index, std::uint64_t key, int importance, int date) {
        // Importance doubles as move depth here. Writing past setDatedEntry leaves entriesUsed
        // unchanged and allows a date other than the table's own. The data word has to exist first
        // because the key word is derived from it.
        const std::uint64_t data = _getHashData(10, importance, importance, getOrdinaryMove(E2, E4),
                                                date, HASH_FLAG_EXACT);
        entry(index).keyXorData.store(key ^ data);
        entry(index).data.store(data);
    }

    static void advanceDate(int steps) {
        for (int i = 0; i < steps; i++) incrementDate(&hashtable);
    }

    // A probe is not read-only: a hit brings the entry to the current date, which can change the
    // next victim. The zero start value keeps the result defined if the expected hit does not
    // come.
    static std::uint64_t probe(std::uint64_t key) {
        std::uint64_t data = 0;
        EXPECT_TRUE(getDatedEntry(&hashtable, key, &data)) << std::hex << key;
        return data;
    }

    static bool hit(std::uint64_t key) {
        std::uint64_t data;
        return getDatedEntry(&hashtable, key, &data);
    }
};

// From the low end the word holds 16 bits of value, 8 of importance, 8 of move depth, 16 of move,
// 8 of date and 8 of flag. In the overflow example below, value 0x12345 is cut to 0x2345,
// importance 0x1AB to 0xAB and move 0x1EF01 to 0xEF01.
TEST_F(HashTest, DataWordPacking) {
    const std::uint64_t data =
        _getHashData(-30066, 64, DEPTH_NONE, 0xFFFF, 15, HASH_FLAG_LOWER_BOUND);
    EXPECT_EQ(getHashentryValue(data), -30066);
    EXPECT_EQ(getHashentryImportance(data), 64);
    EXPECT_EQ(getHashentryMoveDepth(data), DEPTH_NONE);
    EXPECT_EQ(getHashentryMove(data), 0xFFFF);
    EXPECT_EQ(getHashentryDate(data), 15);
    EXPECT_EQ(getHashentryFlag(data), HASH_FLAG_LOWER_BOUND);
    // Fields are cut to their widths and do not spill into their neighbours.
    EXPECT_EQ(_getHashData(0x12345, 0x1AB, 0x1CD, 0x1EF01, 0x123, 0x145), 0x4523EF01CDAB2345ULL);
    // A negative int has all its high bits set; without the cut to 16 bits, -1 would fill the
    // other fields as well.
    EXPECT_EQ(_getHashData(-1, 0, 0, 0, 0, 0), 0xFFFFULL);

    // An emptied entry: key word 0, importance 128 above every real depth.
    const Hashentry& empty = entry(7);
    EXPECT_EQ(empty.keyXorData.load(), 0u);
    // Split by field this is value 0x7530, importance 0x80, move depth 0x80, move 0x0640, and date
    // and flag 0.
    EXPECT_EQ(empty.data.load(), 0x0000064080807530ULL);
    // The importance byte is read back unsigned, so 0x80 is 128 and not -128. Stores take a signed
    // 8-bit importance, which ends at 127.
    EXPECT_EQ(getHashentryImportance(empty.data.load()), 128);
    EXPECT_EQ(getHashentryMove(empty.data.load()), NO_MOVE);
}

TEST_F(HashTest, StoreAndProbe) {
    const std::uint64_t key = keyAt(5, 77);
    EXPECT_FALSE(hit(key));
    setDatedEntry(&hashtable, key, -123, 7, static_cast<std::uint16_t>(getOrdinaryMove(G1, F3)),
                  HASH_FLAG_LOWER_BOUND);
    const std::uint64_t data = probe(key);
    EXPECT_EQ(getHashentryValue(data), -123);
    EXPECT_EQ(getHashentryImportance(data), 7);
    // The store came with a move, so the move depth equals the importance of the same store.
    EXPECT_EQ(getHashentryMoveDepth(data), 7);
    EXPECT_EQ(getHashentryMove(data), getOrdinaryMove(G1, F3));
    EXPECT_EQ(getHashentryDate(data), 0);
    EXPECT_EQ(getHashentryFlag(data), HASH_FLAG_LOWER_BOUND);
    EXPECT_EQ(hashtable.entriesUsed.load(), 1u);
    // Same window start, other key; and the key's neighbour window.
    EXPECT_FALSE(hit(keyAt(5, 78)));
    EXPECT_FALSE(hit(keyAt(6, 77)));
}

TEST_F(HashTest, FreshTableStoresIntoTheFirstEntryOfTheWindow) {
    const std::uint64_t first = keyAt(3, 1), second = keyAt(3, 2);
    setDatedEntry(&hashtable, first, 11, 2, NO_MOVE, HASH_FLAG_EXACT);
    setDatedEntry(&hashtable, second, 22, 2, NO_MOVE, HASH_FLAG_EXACT);
    // Empty entries carry date 0, which is also the date of a fresh table, so nothing in the
    // window is older. The first entry is then taken again, although the three behind it are
    // empty.
    EXPECT_EQ(slotOf(second), 0);
    EXPECT_FALSE(hit(first));
    // The second store replaced an entry of the current date: not counted.
    EXPECT_EQ(hashtable.entriesUsed.load(), 1u);
    // A neighbouring window overlaps: its first entry is this window's second.
    setDatedEntry(&hashtable, keyAt(2, 9), 33, 2, NO_MOVE, HASH_FLAG_EXACT);
    EXPECT_EQ(getHashentryValue(probe(second)), 22);
}

// Each case fills one window, stores a new key and checks which entry gave way. In these cases the
// greatest age decides, then the lowest importance, then the lowest position; entries of the
// current date are not compared by importance.
TEST_F(HashTest, VictimIsTheOldestAndShallowestEntry) {
    constexpr int EMPTY = -1;
    struct Planted {
        int date, importance;  // date EMPTY: the entry stays empty
    };
    struct Case {
        const char* name;
        int tableDate;
        Planted window[4];
        // The victim is a position inside the window. The store is counted when it replaces an
        // empty entry or one of an older date.
        int victim;
        bool counted;
    };
    // Age is taken modulo 16. In the wrap case the table is at date 0, so date 15 is one step old
    // and date 14 two steps, and position 2 goes even though both have importance 10.
    const std::vector<Case> cases = {
        {"old entries, shallowest goes", 1, {{0, 3}, {0, 1}, {0, 5}, {0, 2}}, 1, true},
        {"old empty entry scores 128", 1, {{0, 3}, {EMPTY, 0}, {0, 5}, {0, 2}}, 3, true},
        {"empty beats current ones", 1, {{1, 3}, {1, 1}, {EMPTY, 0}, {1, 2}}, 2, true},
        {"all current: first entry", 1, {{1, 3}, {1, 0}, {1, 5}, {1, 2}}, 0, false},
        {"fresh table: first entry", 0, {{EMPTY, 0}, {EMPTY, 0}, {EMPTY, 0}, {EMPTY, 0}}, 0, true},
        {"older date first, ties keep first", 2, {{1, 0}, {0, 5}, {0, 5}, {2, 0}}, 1, true},
        {"dates wrap around", 0, {{0, 0}, {15, 10}, {14, 10}, {0, 1}}, 2, true},
    };
    const std::uint64_t start = 8;
    for (const Case& c : cases) {
        resetHashtable(&hashtable);
        // The reset puts the date back to 0, so advancing has to come after it.
        advanceDate(c.tableDate);
        std::uint64_t before[4][2];
        for (int i = 0; i < 4; i++) {
            if (c.window[i].date != EMPTY) {
                // The planted keys differ from the key stored below, so that store cannot find an
                // entry of its own and has to choose a victim.
                plant(start + i, keyAt(start + i, 100 + i), c.window[i].importance,
                      c.window[i].date);
            }
            // Taken after planting, so that the three surviving entries can be compared bit for
            // bit in both words.
            before[i][0] = entry(start + i).keyXorData.load();
            before[i][1] = entry(start + i).data.load();
        }
        const std::uint64_t key = keyAt(start, 1);
        setDatedEntry(&hashtable, key, 5, 4, NO_MOVE, HASH_FLAG_EXACT);
        EXPECT_EQ(slotOf(key), c.victim) << c.name;
        EXPECT_EQ(hashtable.entriesUsed.load(), c.counted ? 1u : 0u) << c.name;
        for (int i = 0; i < 4; i++) {
            if (i == c.victim) continue;
            EXPECT_EQ(entry(start + i).keyXorData.load(), before[i][0]) << c.name << " " << i;
            EXPECT_EQ(entry(start + i).data.load(), before[i][1]) << c.name << " " << i;
        }
    }
}

TEST_F(HashTest, HitIsBroughtToTheCurrentDate) {
    const std::uint64_t start = 4, key = keyAt(start, 1);
    setDatedEntry(&hashtable, key, 40, 2, static_cast<std::uint16_t>(getOrdinaryMove(D2, D4)),
                  HASH_FLAG_EXACT);
    // The other three entries are made deeper (10 against 2) but equally old, so before the probe
    // entry 0 would be the first to go.
    for (int i = 1; i < 4; i++) plant(start + i, keyAt(start + i, 50 + i), 10, 0);
    advanceDate(3);
    const std::uint64_t usedBefore = hashtable.entriesUsed;

    const std::uint64_t data = probe(key);
    EXPECT_EQ(getHashentryDate(data), 3);
    // Value, depths, move and flag are unchanged; the date alone moved from 0 to 3.
    EXPECT_EQ(data, _getHashData(40, 2, 2, getOrdinaryMove(D2, D4), 3, HASH_FLAG_EXACT));
    // The refreshed word must also be in the table, not just in the caller's copy. Since the data
    // word changed, the key word has to change with it, or the slotOf check for this key below
    // would fail.
    EXPECT_EQ(entry(start).data.load(), data);
    EXPECT_EQ(hashtable.entriesUsed.load(), usedBefore);

    // Without the refresh the shallow entry 0 would be the victim now.
    const std::uint64_t other = keyAt(start, 2);
    setDatedEntry(&hashtable, other, 1, 1, NO_MOVE, HASH_FLAG_EXACT);
    // Entries 1 to 3 are now the older ones and tie on importance, so the first of them is
    // replaced.
    EXPECT_EQ(slotOf(other), 1);
    EXPECT_EQ(slotOf(key), 0);
}

TEST_F(HashTest, MoveAndMoveDepth) {
    // A promotion move is used so that more than the two squares has to survive the 16-bit move
    // field.
    const std::uint16_t move = static_cast<std::uint16_t>(getPackedMove(A7, A8, QUEEN));
    const std::uint64_t key = keyAt(9, 3);
    setDatedEntry(&hashtable, key, 0, 4, move, HASH_FLAG_LOWER_BOUND);

    // Without a move the old move and the depth it was found at stay.
    setDatedEntry(&hashtable, key, 12, 6, NO_MOVE, HASH_FLAG_EXACT);
    std::uint64_t data = probe(key);
    EXPECT_EQ(getHashentryMove(data), move);
    // The move still carries depth 4 from the store that supplied it, while the importance belongs
    // to the newer bound at 6.
    EXPECT_EQ(getHashentryMoveDepth(data), 4);
    EXPECT_EQ(getHashentryImportance(data), 6);
    EXPECT_EQ(getHashentryValue(data), 12);

    // A new move brings its own depth.
    const std::uint16_t other = static_cast<std::uint16_t>(getOrdinaryMove(B1, C3));
    setDatedEntry(&hashtable, key, 12, 8, other, HASH_FLAG_EXACT);
    data = probe(key);
    EXPECT_EQ(getHashentryMove(data), other);
    EXPECT_EQ(getHashentryMoveDepth(data), 8);

    // A new key without a move has none.
    const std::uint64_t fresh = keyAt(12, 3);
    setDatedEntry(&hashtable, fresh, 0, 3, NO_MOVE, HASH_FLAG_UPPER_BOUND);
    data = probe(fresh);
    EXPECT_EQ(getHashentryMove(data), NO_MOVE);
    EXPECT_EQ(getHashentryMoveDepth(data), DEPTH_NONE);
}

// In the rows below, a store is dropped when the key's entry has the same flag, is strictly
// deeper, and the new bound is looser: an upper bound of 150 after 100, or a lower bound of 50
// after 100. An equal value or equal depth is written, and so is a different flag. A shallower
// exact score does not replace a deeper one.
TEST_F(HashTest, DeeperTighterBoundOfTheSameKindStays) {
    struct Bound {
        std::uint8_t flag;
        int value, importance;
    };
    struct Case {
        Bound old, next;
        bool written;
    };
    const Bound upper{HASH_FLAG_UPPER_BOUND, 100, 5};
    const Bound lower{HASH_FLAG_LOWER_BOUND, 100, 5};
    const Bound exact{HASH_FLAG_EXACT, 100, 5};
    const std::vector<Case> cases = {
        {upper, {HASH_FLAG_UPPER_BOUND, 150, 3}, false},
        {upper, {HASH_FLAG_UPPER_BOUND, 50, 3}, true},
        {upper, {HASH_FLAG_UPPER_BOUND, 100, 3}, true},
        {upper, {HASH_FLAG_UPPER_BOUND, 150, 5}, true},
        {upper, {HASH_FLAG_UPPER_BOUND, 150, 7}, true},
        {upper, {HASH_FLAG_LOWER_BOUND, 150, 3}, true},
        {upper, {HASH_FLAG_LOWER_BOUND, 50, 3}, true},
        {upper, {HASH_FLAG_EXACT, 150, 3}, true},
        {lower, {HASH_FLAG_LOWER_BOUND, 50, 3}, false},
        {lower, {HASH_FLAG_LOWER_BOUND, 150, 3}, true},
        {lower, {HASH_FLAG_LOWER_BOUND, 100, 3}, true},
        {exact, {HASH_FLAG_EXACT, -7, 3}, false},
        {exact, {HASH_FLAG_EXACT, -7, 5}, true},
        {exact, {HASH_FLAG_UPPER_BOUND, 150, 3}, true},
    };
    const std::uint64_t key = keyAt(1, 42);
    for (const Case& c : cases) {
        resetHashtable(&hashtable);
        setDatedEntry(&hashtable, key, c.old.value, static_cast<std::int8_t>(c.old.importance),
                      NO_MOVE, c.old.flag);
        // With the date moved on, a rewritten entry shows date 1 and a kept one still shows 0, so
        // the data word reveals which happened.
        incrementDate(&hashtable);
        // Clears the count from the first store, so the checks below see the second store alone.
        hashtable.entriesUsed = 0;
        const std::uint64_t oldData = entry(1).data.load();

        setDatedEntry(&hashtable, key, c.next.value, static_cast<std::int8_t>(c.next.importance),
                      NO_MOVE, c.next.flag);
        const std::uint64_t data = entry(1).data.load();
        const std::string name = std::to_string(c.old.flag) + "/" + std::to_string(c.next.flag) +
                                 " " + std::to_string(c.next.value) + " " +
                                 std::to_string(c.next.importance);
        EXPECT_EQ(slotOf(key), 0) << name;
        if (c.written) {
            // Neither store had a move, so the expected word carries NO_MOVE with DEPTH_NONE.
            EXPECT_EQ(data, _getHashData(c.next.value, c.next.importance, DEPTH_NONE, NO_MOVE, 1,
                                         c.next.flag))
                << name;
            // Overwriting an entry of an older date counts it as used.
            EXPECT_EQ(hashtable.entriesUsed.load(), 1u) << name;
        } else {
            // A dropped store leaves the whole word as it was, including its old date.
            EXPECT_EQ(data, oldData) << name;
            EXPECT_EQ(hashtable.entriesUsed.load(), 0u) << name;
        }
    }
}

TEST_F(HashTest, OverwriteOfACurrentEntryIsNotCountedAgain) {
    const std::uint64_t key = keyAt(2, 5);
    setDatedEntry(&hashtable, key, 1, 1, NO_MOVE, HASH_FLAG_EXACT);
    setDatedEntry(&hashtable, key, 2, 2, NO_MOVE, HASH_FLAG_EXACT);
    EXPECT_EQ(hashtable.entriesUsed.load(), 1u);
    EXPECT_EQ(getHashentryValue(probe(key)), 2);
}

// From 29900 upwards in magnitude, a score is moved away from zero by the ply when stored and back
// when read. 29900 at ply 3 is stored as 29903, while 29899 stays as it is.
TEST(HashValue, MateScoresCountFromTheStoringNode) {
    struct Case {
        int value, ply, stored;
    };
    const std::vector<Case> cases = {
        {29990, 4, 29994},   {-29990, 4, -29994}, {29900, 3, 29903},
        {-29900, 3, -29903}, {29899, 4, 29899},   {-29899, 4, -29899},
        {0, 9, 0},           {30001, 65, 30066},  {-30001, 65, -30066},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(calcHashtableValue(c.value, c.ply), c.stored) << c.value << " " << c.ply;
        EXPECT_EQ(calcEffectiveValue(c.stored, c.ply), c.value) << c.value << " " << c.ply;
    }
    // Storing 29990 at ply 4 gives 29994; read at ply 6 that becomes 29988, two less than the
    // original because the reader is two plies further from the root.
    EXPECT_EQ(calcEffectiveValue(29994, 6), 29988);
    EXPECT_EQ(calcEffectiveValue(-29994, 6), -29988);
    EXPECT_EQ(calcEffectiveValue(29899, 6), 29899);
}

TEST_F(HashTest, MateScoreSurvivesTheTable) {
    const std::uint64_t key = keyAt(0, 8);
    // All four stores use the same key, flag and importance, so each replaces the one before. The
    // largest stored magnitude is 30001 + 65 = 30066, which still fits the signed 16-bit value
    // field.
    for (const int value : {29990, -29990, 30001, -30001}) {
        setDatedEntry(&hashtable, key, calcHashtableValue(value, 65), 1, NO_MOVE, HASH_FLAG_EXACT);
        EXPECT_EQ(calcEffectiveValue(getHashentryValue(probe(key)), 65), value);
    }
    setDatedEntry(&hashtable, key, calcHashtableValue(29990, 4), 1, NO_MOVE, HASH_FLAG_EXACT);
    EXPECT_EQ(getHashentryValue(probe(key)), 29994);
    EXPECT_EQ(calcEffectiveValue(getHashentryValue(probe(key)), 6), 29988);
}

// The two words of an entry are written separately, so a reader can meet one word from each of two
// stores. Both mixtures are built by hand here; their XOR yields neither key, so each probe must
// miss.
TEST_F(HashTest, TornEntryIsAMiss) {
    const std::uint64_t key = keyAt(6, 1), other = keyAt(6, 2);
    const std::uint64_t data = _getHashData(1, 3, 3, 0, 0, HASH_FLAG_EXACT);
    const std::uint64_t otherData = _getHashData(2, 5, 5, 0, 0, HASH_FLAG_LOWER_BOUND);
    struct Case {
        const char* name;
        std::uint64_t keyWord, dataWord;
    };
    const std::vector<Case> cases = {
        {"new key word, old data word", other ^ otherData, data},
        {"old key word, new data word", key ^ data, otherData},
    };
    for (const Case& c : cases) {
        resetHashtable(&hashtable);
        entry(6).keyXorData.store(c.keyWord);
        entry(6).data.store(c.dataWord);
        EXPECT_FALSE(hit(key)) << c.name;
        EXPECT_FALSE(hit(other)) << c.name;
        // A store does not take the torn entry for the key's own one.
        setDatedEntry(&hashtable, key, 9, 1, NO_MOVE, HASH_FLAG_EXACT);
        EXPECT_EQ(getHashentryValue(probe(key)), 9) << c.name;
    }
}

// Threads store and probe keys of the same few windows; every hit must hand
// out the data word that was stored with its key.
TEST_F(HashTest, HitsUnderConcurrentWritesAreConsistent) {
    // Exponent 1 leaves two window starts and five entries, so sixteen keys keep evicting each
    // other.
    ASSERT_EQ(setHashtableExponent(&hashtable, 1), 0);
    resetHashtable(&hashtable);
    // Sixteen keys over both window starts; value and importance tell them apart.
    auto keyOf = [](std::uint64_t n) { return (n + 1) << 40 | (n & 1); };
    // The value and importance follow from the key alone: key >> 40 runs from 1 to 16, giving
    // values 100 to 1600. A reader can check a hit without knowing which thread stored it.
    auto valueOf = [](std::uint64_t key) { return static_cast<int>(key >> 40) * 100; };
    auto importanceOf = [](std::uint64_t key) { return static_cast<int>(key >> 40); };
    // Each thread gets its own counters and random state, so the table is the one thing written by
    // several threads.
    auto worker = [&](unsigned seed, int* hits, int* mismatches) {
        // The state must not be zero, because the shift and XOR steps below would then stay at
        // zero and pick the same key each time. The caller passes seeds from 1.
        std::uint64_t state = seed * 0x9E3779B97F4A7C15ULL;
        for (int i = 0; i < 40000; i++) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            const std::uint64_t key = keyOf(state % 16);
            if (i % 2 == 0) {
                setDatedEntry(&hashtable, key, valueOf(key),
                              static_cast<std::int8_t>(importanceOf(key)), NO_MOVE,
                              HASH_FLAG_EXACT);
            } else {
                std::uint64_t data;
                if (getDatedEntry(&hashtable, key, &data)) {
                    ++*hits;
                    if (getHashentryValue(data) != valueOf(key) ||
                        getHashentryImportance(data) != importanceOf(key)) {
                        ++*mismatches;
                    }
                }
            }
            // Fires at i = 0 and every 4096 steps after that, ten times per thread, so dates also
            // move on while other threads store and probe.
            if (i % 4096 == 0) incrementDate(&hashtable);
        }
    };
    int hits[4] = {}, mismatches[4] = {};
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < 4; t++) threads.emplace_back(worker, t + 1, &hits[t], &mismatches[t]);
    // The counters are plain ints, so they may be read only after the threads have been joined.
    for (std::thread& thread : threads) thread.join();
    // Without any hits the mismatch check below would pass without having tested anything.
    for (int h : hits) EXPECT_GT(h, 0);
    for (int m : mismatches) EXPECT_EQ(m, 0);
}

TEST_F(HashTest, SizeFollowsTheExponent) {
    // Sets a used count and a date that differ from their reset values, so the checks after the
    // resize can tell whether they were kept.
    hashtable.entriesUsed = 17;
    incrementDate(&hashtable);
    ASSERT_EQ(setHashtableExponent(&hashtable, 18), 0);
    EXPECT_EQ(hashtable.exponent, 18);
    EXPECT_EQ(hashtable.tableSize, (1u << 18) + 3u);
    EXPECT_EQ(hashtable.hashMask, (1u << 18) - 1u);
    // Date and used count belong to the caller's reset.
    EXPECT_EQ(hashtable.date.load(), 1);
    EXPECT_EQ(hashtable.entriesUsed.load(), 17u);
    resetHashtable(&hashtable);
    EXPECT_EQ(hashtable.date.load(), 0);
    EXPECT_EQ(hashtable.entriesUsed.load(), 0u);

    // The last window ends at the last entry.
    const std::uint64_t last = keyAt(hashtable.hashMask, 1);
    // The window starts at 262143 and ends at entry 262146, the last of 262147. Without the three
    // extra entries it would run past the array.
    setDatedEntry(&hashtable, last, 3, 1, NO_MOVE, HASH_FLAG_EXACT);
    EXPECT_EQ(getHashentryValue(probe(last)), 3);
    // One used entry in 262147 rounds down to 0 per mille.
    EXPECT_EQ(hashtable.entriesUsed * 1000 / hashtable.tableSize, 0u);

    // A negative exponent is raised to 0, which leaves one window of four entries. With a mask of
    // 0, each key starts at entry 0.
    ASSERT_EQ(setHashtableExponent(&hashtable, -3), 0);
    EXPECT_EQ(hashtable.exponent, 0);
    EXPECT_EQ(hashtable.tableSize, 4u);
    EXPECT_EQ(hashtable.hashMask, 0u);
    resetHashtable(&hashtable);
    setDatedEntry(&hashtable, 0xABCDEF, 6, 1, NO_MOVE, HASH_FLAG_EXACT);
    EXPECT_EQ(getHashentryValue(probe(0xABCDEF)), 6);
}

// A refused size must leave the array, exponent, size and mask as they were. A larger mask over
// the old 19 entries would send lookups past the end of the array.
TEST_F(HashTest, TooLargeSizeKeepsTheOldTable) {
    const std::uint64_t key = keyAt(11, 4);
    setDatedEntry(&hashtable, key, 77, 2, NO_MOVE, HASH_FLAG_EXACT);
    const Hashentry* entries = hashtable.table;
    std::vector<int> tooLarge = {60, HASHTABLE_MAX_EXPONENT};
    // 2^28 entries of 16 bytes do not fit a 32-bit address space.
    if (sizeof(std::size_t) == 4) tooLarge.push_back(28);
    for (const int exponent : tooLarge) {
        EXPECT_EQ(setHashtableExponent(&hashtable, exponent), -1) << exponent;
        EXPECT_EQ(hashtable.table, entries) << exponent;
        EXPECT_EQ(hashtable.exponent, SMALL_EXPONENT) << exponent;
        EXPECT_EQ(hashtable.tableSize, 19u) << exponent;
        EXPECT_EQ(hashtable.hashMask, 15u) << exponent;
        EXPECT_EQ(getHashentryValue(probe(key)), 77) << exponent;
    }
}

// Checks the engine's own table instead of the one used above: exponent 14 gives 16384 window
// starts plus three entries. The date and used count must still be 0, so these checks depend on
// the global table not having been used since start-up.
TEST(HashModule, GlobalTableAfterStartUp) {
    initializeEngineForTests();
    EXPECT_NE(globalHashtable.table, nullptr);
    EXPECT_EQ(globalHashtable.exponent, 14);
    EXPECT_EQ(globalHashtable.tableSize, 16387u);
    EXPECT_EQ(globalHashtable.hashMask, 16383u);
    EXPECT_EQ(globalHashtable.date.load(), 0);
    EXPECT_EQ(globalHashtable.entriesUsed.load(), 0u);
    EXPECT_EQ(testModuleHash(), 0);
}

}  // namespace
