// Search speed over a fixed mix of positions: each searched on one thread
// with a fixed table size, the table and caches cleared before each, until
// a fixed iteration has completed. Prints the total node count as the
// search's signature ("Bench: N") and the nodes per second overall and by
// game phase. With --signature it prints the node count alone.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "bench/bench_support.h"
#include "board/fen.h"
#include "board/position.h"
#include "board/types.h"
#include "evaluation/evaluation.h"
#include "frontend/corvane.h"
#include "search/coordination.h"
#include "search/hash.h"
#include "search/search.h"

namespace {

// The last iteration each search completes.
constexpr int BENCH_ITERATION = 8;
// Part of the signature: the table size decides which entries get overwritten, and so how many
// nodes are searched. Node counts are comparable only between runs with the same value.
constexpr int BENCH_HASHTABLE_EXPONENT = 18;

// PHASES comes last and so equals the number of phases, which sizes the name, node and time
// arrays. A new phase goes before it, with its name at the same index in phaseName.
enum Phase { OPENING, MIDDLEGAME, ENDGAME, TACTICS, PHASES };
const char* const phaseName[PHASES] = {"opening", "middlegame", "endgame", "tactics and mates"};

struct BenchPosition {
    Phase phase;
    const char* fen;
};

// The signature is the sum of the nodes over this list, so adding, removing or changing an entry
// changes it.
const BenchPosition positions[] = {
    {OPENING, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
    {OPENING, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"},
    {OPENING, "rnbqkbnr/pp1ppppp/8/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2"},
    {OPENING, "r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3"},
    {OPENING, "rnbqkb1r/ppp2ppp/4pn2/3p4/2PP4/2N5/PP2PPPP/R1BQKBNR w KQkq - 2 4"},
    {OPENING, "rnbq1rk1/ppp1ppbp/3p1np1/8/2PPP3/2N2N2/PP3PPP/R1BQKB1R w KQ - 1 6"},
    {OPENING, "rnbqkbnr/ppp2ppp/4p3/3p4/3PP3/8/PPP2PPP/RNBQKBNR w KQkq d6 0 3"},
    {OPENING, "rnbqkbnr/pp2pppp/2p5/3p4/3PP3/8/PPP2PPP/RNBQKBNR w KQkq d6 0 3"},
    {OPENING, "rnbqkbnr/pppp1ppp/8/4p3/2P5/2N5/PP1PPPPP/R1BQKBNR b KQkq - 1 2"},
    {OPENING, "r1bqk1nr/pppp1ppp/2n5/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4"},

    {MIDDLEGAME, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"},
    {MIDDLEGAME, "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10"},
    {MIDDLEGAME, "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8"},
    {MIDDLEGAME, "1k1r4/pp1b1R2/3q2pp/4p3/2B5/4Q3/PPP2B2/2K5 b - - 0 1"},
    {MIDDLEGAME, "3r1k2/4npp1/1ppr3p/p6P/P2PPPP1/1NR5/5K2/2R5 w - - 0 1"},
    {MIDDLEGAME, "2q1rr1k/3bbnnp/p2p1pp1/2pPp3/PpP1P1P1/1P2BNNP/2BQ1PRK/7R b - - 0 1"},
    {MIDDLEGAME, "rnbqkb1r/p3pppp/1p6/2ppP3/3N4/2P5/PPP1QPPP/R1B1KB1R w KQkq - 0 1"},
    {MIDDLEGAME, "r1b2rk1/2q1b1pp/p2ppn2/1p6/3QP3/1BN1B3/PPP3PP/R4RK1 w - - 0 1"},
    {MIDDLEGAME, "1nk1r1r1/pp2n1pp/4p3/q2pPp1N/b1pP1P2/B1P2R2/2P1B1PP/R2Q2K1 w - - 0 1"},
    {MIDDLEGAME, "2kr1bnr/pbpq4/2n1pp2/3p3p/3P1P1B/2N2N1Q/PPP3PP/2KR1B1R w - - 0 1"},
    {MIDDLEGAME, "3rr1k1/pp3pp1/1qn2np1/8/3p4/PP1R1P2/2P1NQPP/R1B3K1 b - - 0 1"},
    {MIDDLEGAME, "2r1nrk1/p2q1ppp/bp1p4/n1pPp3/P1P1P3/2PBB1N1/4QPPP/R4RK1 w - - 0 1"},
    {MIDDLEGAME, "r3r1k1/ppqb1ppp/8/4p1NQ/8/2P5/PP3PPP/R3R1K1 b - - 0 1"},
    {MIDDLEGAME, "r2q1rk1/4bppp/p2p4/2pP4/3pP3/3Q4/PP1B1PPP/R3R1K1 w - - 0 1"},
    {MIDDLEGAME, "r1bqk2r/pp2bppp/2p5/3pP3/P2Q1P2/2N1B3/1PP3PP/R4RK1 b kq - 0 1"},

    {ENDGAME, "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"},
    {ENDGAME, "8/5pk1/6p1/7p/7P/6P1/5PK1/8 w - - 0 40"},
    {ENDGAME, "8/1p3k2/p1p5/P1P2p2/1P3P2/8/6K1/8 w - - 0 45"},
    {ENDGAME, "4r1k1/pp3ppp/8/3N4/8/1B6/PP3PPP/5K2 b - - 0 25"},
    {ENDGAME, "8/5pk1/8/3R4/8/8/r4PPP/6K1 w - - 0 30"},
    {ENDGAME, "2r3k1/pppR1pp1/4p3/4P1P1/5P2/1P4K1/P1P5/8 w - - 0 1"},
    {ENDGAME, "4b3/p3kp2/6p1/3pP2p/2pP1P2/4K1P1/P3N2P/8 w - - 0 1"},
    {ENDGAME, "8/k7/3p4/p2P1p2/P2P1P2/8/8/K7 w - - 0 1"},
    {ENDGAME, "8/8/1KP5/3r4/8/8/8/k7 w - - 0 1"},

    {TACTICS, "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4"},
    {TACTICS, "r5rk/5p1p/5R2/4B3/8/8/7P/7K w - - 0 1"},
    {TACTICS, "8/8/8/3k4/8/8/8/KQ2R3 w - - 0 1"},
    {TACTICS, "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1"},
    {TACTICS, "5rk1/1ppb3p/p1pb4/6q1/3P1p1r/2P1R2P/PP1BQ1P1/5RKN w - - 0 1"},
    {TACTICS, "r1bq2rk/pp3pbp/2p1p1pQ/7P/3P4/2PB1N2/PP3PPR/2KR4 w - - 0 1"},
};

// The storage behind every search of the program. prepareThread only hands its addresses to the
// Variation, so it must outlive the last search.
struct Tables {
    Hashtable hashtable;
    PawnHashEntry pawns[PAWN_HASHTABLE_SIZE];
    KingSafetyHashEntry kingSafety[KINGSAFETY_HASHTABLE_SIZE];
    std::uint16_t historyValue[HISTORY_SIZE];
    std::uint16_t historyTotalCount[HISTORY_SIZE];
    std::uint16_t historyHitCount[HISTORY_SIZE];
};

// Silent, but present: a search with a handler builds its lines. Stops the
// search as the first root move after the last iteration begins.
void stopAfterBenchIteration(int event, Variation* variation) {
    // Iteration 8 is still below the bar; the first root move of iteration 9 raises the flag, so
    // iteration 8 is always complete by then. The few nodes counted before the search reacts
    // belong to the signature too.
    if (event == SEARCH_EVENT_CURRENT_MOVE && variation->iteration > BENCH_ITERATION) {
        variation->terminateSearch = 1;
    }
}

// Brings the one Variation, which all positions share, into the same state before each search.
// Anything left from the previous position could change the move order and thereby the node count.
void prepareThread(Variation* v, Tables* tables, const Position* position) {
    setBasePosition(v, position);
    // Runs before the assignments below, so that the table pointers and limits set there are the
    // ones that stand.
    prepareSearch(v);
    resetSearchNodesOfAllThreads();
    std::memset(v->positionHistory, 0, sizeof v->positionHistory);
    // Every ply is cleared, not just the first, since a killer move from the previous position
    // could be tried early at any depth.
    for (PlyInfo& info : v->plyInfo) {
        info.killerMove[0] = info.killerMove[1] = NO_MOVE;
        info.ancestorKillerMove[0] = info.ancestorKillerMove[1] = NO_MOVE;
    }
    v->hashtable = &tables->hashtable;
    v->pawnHashtable = tables->pawns;
    v->kingSafetyHashtable = tables->kingSafety;
    v->historyValue = tables->historyValue;
    v->historyTotalCount = tables->historyTotalCount;
    v->historyHitCount = tables->historyHitCount;
    // No time, depth or node limit is set; the event handler ends the search instead. A time limit
    // would make the node count depend on the speed of the machine.
    v->timeTarget = 0;
    v->timeLimit = 0;
    v->depthLimit = 0;
    v->nodeLimit = 0;
    v->ponderMode = 0;
    v->terminateSearch = 0;
    v->expectedScore = 0;
    v->threadNumber = 0;
    v->searchEventHandler = stopAfterBenchIteration;
    v->searchStatus = SEARCH_STATUS_RUNNING;
    // Cleared here rather than by the search's reset request, so that the
    // clearing stays out of the timing.
    resetHashtable(&tables->hashtable);
    // Only the keys of the two evaluation caches are reset, which spares writing the other fields;
    // those keep their old contents.
    for (PawnHashEntry& entry : tables->pawns) entry.key = 0;
    for (KingSafetyHashEntry& entry : tables->kingSafety) entry.key = 0;
    resetGlobalHashtable = 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Only an exact match in first place counts; any other argument is ignored and the full report
    // is printed.
    const bool signatureOnly = argc > 1 && std::strcmp(argv[1], "--signature") == 0;
    initializeGeometryTables();
    initializeModules();

    // Static like a search thread's storage; the table lives to the end.
    static Tables tables;
    // The table is initialized, then sized, then cleared. If sizing fails, the program stops
    // before anything uses the table.
    initializeHashtable(&tables.hashtable);
    if (setHashtableExponent(&tables.hashtable, BENCH_HASHTABLE_EXPONENT) != 0) return 1;
    resetHashtable(&tables.hashtable);
    auto variation = std::make_unique<Variation>();

    // Both arrays must start at zero, because the loop adds to them position by position.
    std::uint64_t phaseNodes[PHASES] = {};
    double phaseSeconds[PHASES] = {};
    for (const BenchPosition& entry : positions) {
        Position position;
        // The message goes to the error stream, so a script reading the signature from standard
        // output never takes it for a number.
        if (readPlayableFen(entry.fen, &position) != 0) {
            std::fprintf(stderr, "not a playable position: %s\n", entry.fen);
            return 1;
        }
        prepareThread(variation.get(), &tables, &position);
        const Clock::time_point start = Clock::now();
        search(variation.get(), nullptr);
        const double seconds = secondsSince(start);
        // Adds the whole counter, not a difference, so each search has to start counting from
        // zero.
        phaseNodes[entry.phase] += variation->nodeCount;
        phaseSeconds[entry.phase] += seconds;
        if (!signatureOnly) {
            // The counters are atomic objects, which cannot be passed to printf directly; load()
            // takes out the plain values.
            std::printf("%-70s %2d %10" PRIu64 " nodes %7.3f s\n", entry.fen,
                        variation->iteration.load(), variation->nodeCount.load(), seconds);
        }
    }

    std::uint64_t nodes = 0;
    double seconds = 0;
    for (int phase = 0; phase < PHASES; phase++) {
        nodes += phaseNodes[phase];
        seconds += phaseSeconds[phase];
    }
    // Leaves before any time is printed: the times vary from run to run, while the node count is
    // meant to be repeatable.
    if (signatureOnly) {
        std::printf("%" PRIu64 "\n", nodes);
        return 0;
    }
    // A phase without measured time shows a rate of 0 instead of dividing by zero.
    for (int phase = 0; phase < PHASES; phase++) {
        std::printf("%-18s %12" PRIu64 " nodes %8.3f s %10.0f nodes/s\n", phaseName[phase],
                    phaseNodes[phase], phaseSeconds[phase],
                    phaseSeconds[phase] > 0 ? phaseNodes[phase] / phaseSeconds[phase] : 0.0);
    }
    std::printf("%-18s %12" PRIu64 " nodes %8.3f s %10.0f nodes/s\n", "all", nodes, seconds,
                seconds > 0 ? nodes / seconds : 0.0);
    // The same sum that --signature prints alone, so either form of output can be compared with
    // the other.
    std::printf("Bench: %" PRIu64 "\n", nodes);
    return 0;
}
