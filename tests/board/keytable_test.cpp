#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "board/keytable.h"

namespace {

// The generator's sequence: the table must stay exactly what it produced,
// since book files hold keys made from it.
std::uint64_t splitmix64(std::uint64_t* state) {
    std::uint64_t z = (*state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

TEST(KeyTable, DistinctAndAsGenerated) {
    std::set<std::uint64_t> seen(GENERATED_KEYTABLE, GENERATED_KEYTABLE + KEYTABLE_SIZE);
    EXPECT_EQ(seen.size(), static_cast<size_t>(KEYTABLE_SIZE));
    EXPECT_EQ(seen.count(0), 0u);
    EXPECT_EQ(seen.count(~std::uint64_t{0}), 0u);

    std::uint64_t state = 0x436F7276616E6521ULL;
    for (int i = 0; i < KEYTABLE_SIZE; i++) {
        ASSERT_EQ(GENERATED_KEYTABLE[i], splitmix64(&state)) << i;
    }
    EXPECT_EQ(pieceKey(12, 12), GENERATED_KEYTABLE[12 * 64 + 12]);
}

}  // namespace
