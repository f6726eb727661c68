// Evaluations per second over a fixed set of positions from seeded random
// games (from the start position and from a few endgames), with cold and
// with warm pawn and king-safety caches.
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "bench/bench_support.h"
#include "board/bitboard.h"
#include "board/movegeneration.h"
#include "board/position.h"
#include "board/types.h"
#include "evaluation/evaluation.h"
#include "frontend/corvane.h"

namespace {

// Plays a seeded random game and keeps every fourth position.
void collectGame(const char* fen, std::mt19937* random, int plies, std::vector<Position>* out) {
    auto variation = std::make_unique<Variation>();
    initializeVariation(variation.get(), fen);
    // No move is taken back here, so the ply number keeps growing; the second condition keeps long
    // games within the depth the Variation allows.
    for (int ply = 0; ply < plies && variation->ply < MAX_DEPTH; ply++) {
        Movelist legal;
        getLegalMoves(variation.get(), &legal);
        if (legal.numberOfMoves == 0) break;
        // The generator is shared by all games and advances once per move. Changing a ply count or
        // the order of the calls therefore changes every later game, and with it the checksums.
        makeMove(variation.get(), legal.moves[(*random)() % legal.numberOfMoves]);
        // Keeps the positions after 4, 8, 12 and so on moves; a game of 16 plies gives at most
        // four.
        if (ply % 4 == 3) out->push_back(variation->singlePosition);
    }
}

// The evaluation gets bare pointers to these tables and no lengths, so the vectors must be created
// with the evaluation's own size constants.
struct Caches {
    std::vector<PawnHashEntry> pawns = std::vector<PawnHashEntry>(PAWN_HASHTABLE_SIZE);
    std::vector<KingSafetyHashEntry> kingSafety =
        std::vector<KingSafetyHashEntry>(KINGSAFETY_HASHTABLE_SIZE);
    // Overwrites the entries in place, without reallocating, so the cost is only the writing.
    void clear() {
        std::fill(pawns.begin(), pawns.end(), PawnHashEntry{});
        std::fill(kingSafety.begin(), kingSafety.end(), KingSafetyHashEntry{});
    }
};

// Evaluates every position once per round; cold clears the caches before
// each round (outside the timing).
void measure(const char* name, std::vector<Position>& positions, Caches* caches, int rounds,
             bool cold, int alpha, int beta) {
    std::int64_t checksum = 0;
    double seconds = 0;
    // Every measurement starts from empty caches and owes nothing to the one before it. In a warm
    // run the first round fills them, and that round is timed too.
    caches->clear();
    for (int round = 0; round < rounds; round++) {
        if (cold) caches->clear();
        // The clock is read anew for each round and the spans are added up; one span over the
        // whole loop would include the clearing.
        const Clock::time_point start = Clock::now();
        for (Position& position : positions) {
            checksum +=
                getValue(&position, alpha, beta, caches->pawns.data(), caches->kingSafety.data());
        }
        seconds += secondsSince(start);
    }
    const double evaluations = static_cast<double>(positions.size()) * rounds;
    std::printf("%-34s %10.0f evaluations/s  %6.0f ns each  (checksum %" PRId64 ")\n", name,
                evaluations / seconds, seconds * 1e9 / evaluations, checksum);
}

}  // namespace

int main() {
    // Move generation and evaluation both rely on these tables, so they are filled before any game
    // is played.
    initializeGeometryTables();
    initializeModules();

    std::mt19937 random(20261227);
    std::vector<Position> opening, middlegame, endgame;
    const char* const start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
    // Random games shed material quickly: the first plies serve as
    // openings, later plies as middlegames.
    for (int game = 0; game < 40; game++) collectGame(start, &random, 16, &opening);
    for (int game = 0; game < 20; game++) {
        std::vector<Position> line;
        collectGame(start, &random, 60, &line);
        // Skips the first four kept positions, those after 4 to 16 moves, so the set begins after
        // move 20. A 60-ply game keeps at most 15 positions and adds 11; one that ends early may
        // add none.
        for (size_t i = 4; i < line.size(); i++) middlegame.push_back(line[i]);
    }
    const char* const endings[] = {
        "8/5pk1/6p1/7p/7P/6P1/5PK1/8 w - - 0 40",
        "8/1p3k2/p1p5/P1P2p2/1P3P2/8/6K1/8 w - - 0 45",
        "4r1k1/pp3ppp/8/3N4/8/1B6/PP3PPP/6K1 b - - 0 25",
        "8/5pk1/8/3R4/8/8/r4PPP/6K1 w - - 0 30",
        "2b3k1/6p1/8/5P2/8/8/6PP/2B3K1 w - - 0 1",
        "8/8/4k3/8/2P5/8/8/4K3 w - - 0 1",
    };
    for (int game = 0; game < 30; game++) {
        // Thirty games over six endings play each ending five times, with different moves since
        // the generator runs on. The divisor must match the length of the list.
        collectGame(endings[game % 6], &random, 40, &endgame);
    }
    std::vector<Position> all;
    for (auto* set : {&opening, &middlegame, &endgame})
        all.insert(all.end(), set->begin(), set->end());
    std::printf("positions: %zu opening, %zu middlegame, %zu endgame, %zu in all\n", opening.size(),
                middlegame.size(), endgame.size(), all.size());

    auto caches = std::make_unique<Caches>();
    const int rounds = 2000;
    // Cold runs use 100 rounds instead of 2000, because each round also has to wipe both tables,
    // which takes time though it is not measured.
    measure("all, cold caches, full window", all, caches.get(), rounds / 20, true, -30000, 30000);
    measure("all, warm caches, full window", all, caches.get(), rounds, false, -30000, 30000);
    // Same positions and rounds as the line before; only the window differs, so the two speeds
    // show what a narrow window saves.
    measure("all, warm caches, null window 0", all, caches.get(), rounds, false, 0, 1);
    measure("opening, warm caches", opening, caches.get(), rounds, false, -30000, 30000);
    measure("middlegame, warm caches", middlegame, caches.get(), rounds, false, -30000, 30000);
    measure("endgame, warm caches", endgame, caches.get(), rounds, false, -30000, 30000);
    return 0;
}
