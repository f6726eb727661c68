// Times the start-up of the bitboard tables and the hot lookups over a
// fixed pseudo-random sample of occupancies.
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "bench/bench_support.h"
#include "board/bitboard.h"
#include "board/types.h"
#include "generators/xorshift.h"

namespace {

// The fixed, nonzero seed gives every run the same sample, so checksums can be compared between
// runs. An xorshift state of zero would stay zero and yield only empty occupancies.
Xorshift64 generator{0x2545F4914F6CDD1DULL};

// The operation is a template parameter, so each lambda can be inlined and the loop need not pay
// for an indirect call.
template <typename Operation>
void measure(const char* name, const std::vector<Bitboard>& sample, int rounds,
             Operation operation) {
    // Adding up the results and printing the sum keeps the compiler from dropping the calls.
    // Wrap-around is harmless in an unsigned sum.
    std::uint64_t checksum = 0;
    const Clock::time_point start = Clock::now();
    for (int round = 0; round < rounds; round++) {
        for (std::size_t i = 0; i < sample.size(); i++) {
            // The square cycles with the index: entry 63 gets square 63, entry 64 gets square 0
            // again. With 65536 entries each square comes up 1024 times a round.
            checksum += operation(sample[i], static_cast<int>(i & 63));
        }
    }
    const double nanoseconds =
        secondsSince(start) * 1e9 / (static_cast<double>(rounds) * sample.size());
    std::printf("%-24s %7.2f ns/call   (checksum %016" PRIx64 ")\n", name, nanoseconds, checksum);
}

}  // namespace

int main() {
    initializeGeometryTables();
    const Clock::time_point start = Clock::now();
    initializeModuleBitboard();
    std::printf("%-24s %7.2f ms\n", "initializeModuleBitboard", secondsSince(start) * 1e3);

    // Board-like occupancies: about a quarter of the squares set.
    std::vector<Bitboard> sample(1 << 16);
    // A bit survives the AND with chance 1/2 * 1/2, so about 16 of 64 squares are occupied.
    for (Bitboard& occupancy : sample) occupancy = nextRandom(&generator) & nextRandom(&generator);

    const int rounds = 200;
    measure("getMagicRookMoves", sample, rounds,
            [](Bitboard occupancy, int square) { return getMagicRookMoves(square, occupancy); });
    measure("getMagicBishopMoves", sample, rounds,
            [](Bitboard occupancy, int square) { return getMagicBishopMoves(square, occupancy); });
    measure("getMagicQueenMoves", sample, rounds,
            [](Bitboard occupancy, int square) { return getMagicQueenMoves(square, occupancy); });
    measure("getNumberOfSetSquares", sample, rounds, [](Bitboard occupancy, int) {
        return static_cast<Bitboard>(getNumberOfSetSquares(occupancy));
    });
    // One call here empties a whole bitboard, so the time is per occupancy, not per square, and a
    // tenth of the rounds is enough. The lambda owns its copy of the occupancy, which
    // getNextSquare consumes.
    measure("getNextSquare (all)", sample, rounds / 10, [](Bitboard occupancy, int) {
        Bitboard sum = 0;
        int square;
        while ((square = getNextSquare(&occupancy)) != NO_SQUARE)
            sum += static_cast<Bitboard>(square);
        return sum;
    });
    measure("getSetSquares", sample, rounds / 10, [](Bitboard occupancy, int) {
        std::uint8_t squares[64];
        const int count = getSetSquares(occupancy, squares);
        return static_cast<Bitboard>(count + squares[count / 2]);
    });
    measure("getWidth", sample, rounds,
            [](Bitboard occupancy, int) { return static_cast<Bitboard>(getWidth(occupancy)); });
    return 0;
}
