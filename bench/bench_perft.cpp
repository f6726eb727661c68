// Perft speed of the staged move generation on two standard positions.
#include <cinttypes>
#include <cstdio>
#include <memory>

#include "bench/bench_support.h"
#include "bench/perft.h"
#include "frontend/corvane.h"

namespace {

// The expected leaf count makes the benchmark a correctness test as well: a fast but wrong
// generator is reported as a failure.
struct Benchmark {
    const char* name;
    const char* fen;
    int depth;
    std::uint64_t expected;
};

const Benchmark benchmarks[] = {
    {"start position", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 6, 119060324},
    {"kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 5,
     193690690},
};

}  // namespace

int main() {
    initializeGeometryTables();
    initializeModules();
    const auto variation = std::make_unique<Variation>();
    int failures = 0;
    for (const Benchmark& benchmark : benchmarks) {
        // An unusable position ends the program at once, whereas a wrong count is only noted, so
        // that the remaining positions still run. The same Variation serves them all, as
        // preparePerft sets it up afresh.
        if (preparePerft(variation.get(), benchmark.fen) != 0) return 1;
        const Clock::time_point start = Clock::now();
        const std::uint64_t leaves = perft(variation.get(), benchmark.depth);
        const double seconds = secondsSince(start);
        const bool correct = leaves == benchmark.expected;
        if (!correct) failures++;
        // The rate is based on leaves alone; the inner nodes are walked and timed but not counted.
        std::printf("%-15s depth %d: %" PRIu64
                    " leaves%s in %.3f s, %.2f million nodes per second\n",
                    benchmark.name, benchmark.depth, leaves, correct ? "" : " (WRONG)", seconds,
                    static_cast<double>(leaves) / seconds / 1e6);
    }
    return failures == 0 ? 0 : 1;
}
