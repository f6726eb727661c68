// PGN reading speed on games whose move text is one long run of glyphs:
// blank-free "$" runs, "$1 $1 ..." and one "$" token with a long tail of
// digits, each at growing lengths. The time per character should stay flat
// as the text grows. Debug lines go to corvane.log.
//
//     bench_pgnreader
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "board/io.h"
#include "board/types.h"
#include "frontend/corvane.h"
#include "frontend/pgn.h"

namespace {

struct Kind {
    const char* name;
    std::string (*glyphs)(std::size_t length);
};

std::string dollars(std::size_t length) { return std::string(length, '$'); }

std::string ones(std::size_t length) {
    std::string text;
    while (text.size() + 3 <= length) text += "$1 ";
    return text;
}

std::string digits(std::size_t length) { return "$" + std::string(length - 1, '7'); }

// Seconds per read of the game, over as many reads as fill a fifth of a
// second.
double secondsPerRead(const std::string& text) {
    int reads = 0;
    const Clock::time_point start = Clock::now();
    do {
        std::string copy = text;
        PGNGame* game = static_cast<PGNGame*>(std::calloc(1, sizeof(PGNGame)));
        if (game == nullptr) return 0.0;
        initializePGNGame(game);
        parseRoasterValues(&copy[0], game);
        freePgnGame(game);
        reads++;
    } while (secondsSince(start) < 0.2);
    return secondsSince(start) / reads;
}

}  // namespace

int main() {
    setGuiMode(true);
    initializeGeometryTables();
    initializeModules();

    const std::vector<Kind> kinds = {
        {"\"$$$...\"", dollars}, {"\"$1 $1 ...\"", ones}, {"\"$777...\"", digits}};
    for (const Kind& kind : kinds) {
        for (std::size_t length : {10000, 100000, 1000000}) {
            const std::string text = "[Event \"bench\"]\n\n1. e4 " + kind.glyphs(length) + " e5 *";
            const double seconds = secondsPerRead(text);
            std::printf("%-14s %8zu characters: %8.3f ms, %6.2f ns per character\n", kind.name,
                        length, seconds * 1e3, seconds * 1e9 / static_cast<double>(text.size()));
        }
    }
    return 0;
}
