// Opening-book build and lookup speed: writes a PGN database of seeded
// random legal games with results, builds a book from it the way "-b" does,
// then looks up positions of those games.
//
//     bench_book [GAMES [PGN_FILE]]
//
// The database (default 3000 games, "bench_book.pgn") and the book files
// "bench_book.bki" and "bench_book.bkm" stay in the working directory, so
// the same database can be fed to "corvane -m -b". Progress lines go to
// corvane.log.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "board/io.h"
#include "board/movegeneration.h"
#include "board/position.h"
#include "board/types.h"
#include "frontend/book.h"
#include "frontend/corvane.h"
#include "frontend/san.h"

namespace {

constexpr const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
constexpr const char* RESULTS[] = {"1-0", "0-1", "1/2-1/2"};

struct Lookup {
    std::uint64_t key;
    Movelist legal;
};

// One game of 20 to 119 random legal plies as PGN text; keeps a few of its
// positions with their legal moves for the lookups.
std::string randomGame(int number, std::mt19937* random, std::vector<Lookup>* lookups) {
    auto variation = std::make_unique<Variation>();
    static std::uint16_t history[HISTORY_SIZE];
    initializeVariation(variation.get(), START);
    variation->historyValue = history;
    std::string text = "[Event \"bench\"]\n[White \"W" + std::to_string(number) +
                       "\"]\n[Black \"B" + std::to_string(number) + "\"]\n[Result \"" +
                       RESULTS[(*random)() % 3] + "\"]\n\n";
    const int plies = 20 + static_cast<int>((*random)() % 100);
    for (int ply = 0; ply < plies; ply++) {
        Movelist legal;
        getLegalMoves(variation.get(), &legal);
        if (legal.numberOfMoves == 0) break;
        if (ply < 50 && ply % 10 == 0) {
            lookups->push_back({variation->singlePosition.hashValue, legal});
        }
        const Move move = legal.moves[(*random)() % legal.numberOfMoves] & 0xFFFF;
        char san[SAN_TEXT_SIZE];
        generateMoveText(variation.get(), move, san);
        if (ply % 2 == 0) text += std::to_string(ply / 2 + 1) + ". ";
        text += std::string(san) + (ply % 10 == 9 ? "\n" : " ");
        makeMove(variation.get(), move);
        setBasePosition(variation.get(), &variation->singlePosition);
    }
    // The Result tag of the header is the game's result.
    const std::size_t tag = text.find("[Result \"") + 9;
    return text + text.substr(tag, text.find('"', tag) - tag) + "\n\n";
}

}  // namespace

int main(int argc, char** argv) {
    const int games = argc > 1 ? std::atoi(argv[1]) : 3000;
    const char* pgnFile = argc > 2 ? argv[2] : "bench_book.pgn";
    setGuiMode(true);
    initializeGeometryTables();
    initializeModules();

    std::mt19937 random(20261227);
    std::vector<Lookup> lookups;
    Clock::time_point start = Clock::now();
    std::FILE* out = std::fopen(pgnFile, "w");
    if (out == nullptr) {
        std::printf("Could not write %s\n", pgnFile);
        return 1;
    }
    for (int n = 1; n <= games; n++) std::fputs(randomGame(n, &random, &lookups).c_str(), out);
    std::fclose(out);
    std::printf("database: %d games written to %s in %.2f s\n", games, pgnFile,
                secondsSince(start));

    start = Clock::now();
    const int built = buildBook(&globalBook, "bench_book", pgnFile, BOOK_MAX_PLIES);
    const double buildSeconds = secondsSince(start);
    if (built != 0 || openBook(&globalBook, "bench_book") != 0) {
        std::printf("book build failed\n");
        return 1;
    }
    std::printf("build: %.2f s, %" PRIu32 " index records, %" PRIu32 " move records\n",
                buildSeconds, globalBook.numberOfIndexEntries, globalBook.numberOfMoveEntries);

    start = Clock::now();
    int found = 0;
    for (const Lookup& lookup : lookups) {
        Movelist moves;
        initMovelist(&moves, nullptr);
        getBookmoves(&globalBook, lookup.key, &lookup.legal, &moves);
        found += moves.numberOfMoves > 0 ? 1 : 0;
    }
    const double lookupSeconds = secondsSince(start);
    std::printf("lookup: %zu positions, %d with book moves, %.1f us each\n", lookups.size(), found,
                lookupSeconds * 1e6 / static_cast<double>(lookups.size()));
    closeBook(&globalBook);
    return 0;
}
