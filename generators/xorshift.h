// xorshift64*: a small, fast pseudo-random generator fully determined by its
// seed, for the developer programs (the magic generator, the benchmarks).
#ifndef CORVANE_GENERATORS_XORSHIFT_H
#define CORVANE_GENERATORS_XORSHIFT_H

#include <cstdint>

struct Xorshift64 {
    std::uint64_t state;  // never 0
};

inline std::uint64_t nextRandom(Xorshift64* generator) {
    std::uint64_t x = generator->state;
    x ^= x >> 12;
    x ^= x << 25;
    x ^= x >> 27;
    generator->state = x;
    return x * 0x2545F4914F6CDD1DULL;
}

#endif
