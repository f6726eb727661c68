// The steps that every search node shares: counting the node with the clock
// and limit checks, the stop tests, the repetition scan and making a move
// with its legality and check test. Inside the search module.
#ifndef CORVANE_SEARCH_NODESTEPS_H
#define CORVANE_SEARCH_NODESTEPS_H

#include <atomic>
#include <cstdint>

#include "board/position.h"
#include "board/types.h"
#include "search/coordination.h"

// The clock is read every this many nodes at most.
constexpr std::uint64_t CLOCK_CHECK_INTERVAL = 65536;

// Iteration 1 runs to its end within this many nodes, whatever stops the
// search meanwhile, so that an ordinary search always has a best move found
// over all root moves. Past them a stop ends it too: some positions (many
// promotions) have a first iteration that would take minutes.
constexpr std::uint64_t FIRST_ITERATION_NODES = 65536;

// Nodes of all threads of the running search, as far as they have been
// reported at clock checks (a node limit is tested against it).
extern std::atomic<std::uint64_t> searchNodesOfAllThreads;

// The clock check interval for a time and a node limit (0: none): short
// limits are checked more often than every CLOCK_CHECK_INTERVAL nodes.
std::uint64_t getCheckTimeMask(std::int64_t timeLimit, std::uint64_t nodeLimit);

// Reads the clock, applies the time and node limits and raises the
// statistics event now and then.
void checkClock(Variation* variation, std::uint64_t nodes);

// Counts the node; the thread is the counter's only writer.
inline void countNode(Variation* variation) {
    const std::uint64_t nodes = variation->nodeCount.load() + 1;
    variation->nodeCount.store(nodes);
    if ((nodes & variation->checkTimeMask) == 0) checkClock(variation, nodes);
}

// Iteration 1 is past the nodes within which it always completes.
inline bool firstIterationIsLong(const Variation* variation) {
    return variation->nodeCount.load() >= FIRST_ITERATION_NODES;
}

// An outside stop request counts once a root move is known, or once
// iteration 1 has run long.
inline void checkTermination(Variation* variation) {
    if (variation->terminateSearch.load() != 0 &&
        ((variation->bestMove.load() & 0xFFFF) != NO_MOVE || firstIterationIsLong(variation))) {
        variation->searchStatus = SEARCH_STATUS_STOP;
    }
}

// During a short iteration 1 a stop only marks the search, and the
// iteration runs to its end; otherwise every node returns at once.
inline bool searchIsStopping(const Variation* variation) {
    return variation->searchStatus.load() != SEARCH_STATUS_RUNNING &&
           (variation->iteration.load() > 1 || firstIterationIsLong(variation));
}

// A node's entry: counts it, takes in a stop request, and is true when the
// node must return at once.
inline bool enterNode(Variation* variation) {
    countNode(variation);
    checkTermination(variation);
    return searchIsStopping(variation);
}

// The position occurred an even number of plies, at least 4, back since
// the last irreversible move.
inline bool positionRepeats(const Variation* variation, int ply) {
    const Position* position = &variation->singlePosition;
    int farthest = position->halfMoveClock;
    if (farthest < 4) return false;
    if (farthest > POSITION_HISTORY_OFFSET + ply) farthest = POSITION_HISTORY_OFFSET + ply;
    const std::uint64_t* keys = &variation->positionHistory[POSITION_HISTORY_OFFSET + ply];
    for (int distance = 4; distance <= farthest; distance += 2) {
        if (*(keys - distance) == position->hashValue) return true;
    }
    return false;
}

// Makes the move; false (and the move taken back) when it leaves the
// mover's king attacked or castles over an attacked square. Otherwise
// records in the ply entry whether it gives check. The line-only king test
// needs a node that is not in check or a move from its escape list; any
// other move made in check needs the full attack test.
inline bool makeLegalMove(Variation* variation, Move move, bool fullKingTest = false) {
    Position* position = &variation->singlePosition;
    const int ply = variation->ply;
    if (makeMoveFast(variation, move) != 0 ||
        !(fullKingTest ? passiveKingIsSafe(position) : kingIsSafeAfterMove(variation))) {
        unmakeLastMove(variation);
        return false;
    }
    variation->plyInfo[ply].moveGivesCheck = activeKingIsSafe(position) ? 0 : 1;
    return true;
}

// The score of a position without a legal move: mated, or the draw score of
// a stalemate.
inline int valueWithoutLegalMove(const Variation* variation) {
    const Position* position = &variation->singlePosition;
    return activeKingIsSafe(position) ? variation->drawScore[position->activeColor] : -30000;
}

// A move that neither captures nor promotes (en passant counts as a capture).
inline bool moveIsQuiet(const Position* position, Move move) {
    const int to = getToSquare(move);
    return position->piece[to] == NO_PIECE && getNewPiece(move) == 0 &&
           !(to == position->enPassantSquare && pieceIsPawn(position->piece[getFromSquare(move)]));
}

#endif
