// perft FEN DEPTH [--divide]: counts the leaves of the legal move tree.
// The first output line is the count alone; then the time and the speed;
// with --divide each root move follows with the leaves below it.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "bench/bench_support.h"
#include "bench/perft.h"
#include "frontend/corvane.h"

namespace {

// Filled while the tree is walked and printed only afterwards, so that output does not slow the
// timed part.
struct RootCount {
    Move move;
    std::uint64_t leaves;
};

// Returns the exit status for bad arguments, so main can print the text and leave in one
// statement.
int usage() {
    std::fprintf(stderr, "usage: perft FEN DEPTH [--divide]\n");
    return 2;
}

// Coordinate notation: e2e4, e7e8q.
void writeCoordinateMove(Move move, char out[6]) {
    // Indexed by the code of the new piece: 6 gives r, 8 n, 10 b and 14 q. Zero means no letter,
    // so an ordinary move ends after four characters, while code 14 turns e7e8 into e7e8q. With
    // the closing zero that is at most six characters, the size of the buffer.
    static const char promotionLetter[16] = {0,   0, 0,   0, 0, 0, 'r', 0,
                                             'n', 0, 'b', 0, 0, 0, 'q', 0};
    const int from = getFromSquare(move);
    const int to = getToSquare(move);
    int end = 0;
    out[end++] = static_cast<char>('a' + file(from));
    out[end++] = static_cast<char>('1' + rank(from));
    out[end++] = static_cast<char>('a' + file(to));
    out[end++] = static_cast<char>('1' + rank(to));
    if (promotionLetter[getNewPiece(move)] != 0) out[end++] = promotionLetter[getNewPiece(move)];
    out[end] = '\0';
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) return usage();
    const bool divide = argc == 4 && std::strcmp(argv[3], "--divide") == 0;
    if (argc == 4 && !divide) return usage();
    char* end = nullptr;
    const long depth = std::strtol(argv[2], &end, 10);
    // The first test catches text without digits, the second trailing characters as in "5x". A
    // number too large for long comes back as its limit and fails the range test.
    if (end == argv[2] || *end != '\0' || depth < 0 || depth > PERFT_MAX_DEPTH) {
        std::fprintf(stderr, "perft: DEPTH must be a number from 0 to %d\n", PERFT_MAX_DEPTH);
        return 2;
    }

    initializeGeometryTables();
    initializeModules();
    const auto variation = std::make_unique<Variation>();
    if (preparePerft(variation.get(), argv[1]) != 0) {
        std::fprintf(stderr, "perft: not a playable position: '%s'\n", argv[1]);
        return 2;
    }
    // Filled even without --divide, so the walk does the same work with and without the option.
    RootCount roots[MAX_MOVES];
    int numberOfRoots = 0;

    const Clock::time_point start = Clock::now();
    // At depth 0 the position itself is the single leaf. perftChildren needs a depth of at least
    // 1, so it is not called then, and --divide lists no moves.
    std::uint64_t leaves = 1;
    if (depth > 0) {
        // Calls perftChildren directly because perft discards the count of each root move. The
        // bound inside the visitor protects only the list; the returned sum includes every move
        // regardless.
        leaves = perftChildren(variation.get(), static_cast<int>(depth),
                               [&](Move move, std::uint64_t below) {
                                   if (numberOfRoots < MAX_MOVES) {
                                       roots[numberOfRoots++] = RootCount{move, below};
                                   }
                               });
    }
    const double seconds = secondsSince(start);

    std::printf("%" PRIu64 "\n", leaves);
    std::printf("time %.3f s, %.0f nodes per second\n", seconds,
                seconds > 0 ? static_cast<double>(leaves) / seconds : 0.0);
    if (divide) {
        // The moves appear in the order they were generated, and their counts add up to the total
        // on the first line.
        for (int i = 0; i < numberOfRoots; i++) {
            char text[6];
            writeCoordinateMove(roots[i].move, text);
            std::printf("%s %" PRIu64 "\n", text, roots[i].leaves);
        }
    }
    return 0;
}
