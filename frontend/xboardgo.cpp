// The arguments of "go": the search type, the clocks, the limits and the
// ponder mode of the next search.
#include <algorithm>
#include <climits>
#include <cstdint>

#include "board/position.h"
#include "frontend/pgn.h"
#include "frontend/xboard.h"
#include "frontend/xboardstate.h"

namespace {

bool hasWord(const char* command, const char* keyword) {
    return getUciToken(command, keyword) != nullptr;
}

int clampToInt(std::int64_t value) {
    return static_cast<int>(
        std::min<std::int64_t>(std::max<std::int64_t>(value, INT_MIN), INT_MAX));
}

void readClocks(const char* command, int moveNumber) {
    using namespace xboard;
    const int movesToGo = getUciNumber(command, "movestogo", 0);
    const int controlMove =
        movesToGo >= 1 ? clampToInt(static_cast<std::int64_t>(movesToGo) + moveNumber - 1) : 0;
    // A clock that has run out counts as empty; the increment cannot be spent
    // before it arrives.
    ClockData& white = status.clocks[WHITE];
    ClockData& black = status.clocks[BLACK];
    white.timeLeft = std::max(0, getUciNumber(command, "wtime", 1000));
    white.increment = std::max(0, getUciNumber(command, "winc", 0));
    black.timeLeft = std::max(0, getUciNumber(command, "btime", 1000));
    black.increment = std::max(0, getUciNumber(command, "binc", 0));
    white.timeControlMoveNumber = black.timeControlMoveNumber = controlMove;
}

}  // namespace

namespace xboard {

void prepareSearchFromGo(const char* command) {
    task.type = TASK_SEARCH;
    initializeVariationFromGame(&variation, &game);
    status.ownColor = variation.singlePosition.activeColor;
    const int moveNumber = variation.singlePosition.moveNumber;

    // A depth or node limit ends the search by itself; 0 would mean none.
    const bool depthGiven = hasWord(command, "depth");
    const bool nodesGiven = hasWord(command, "nodes");
    variation.depthLimit = depthGiven ? std::max(1, getUciNumber(command, "depth", 0)) : 0;
    variation.nodeLimit =
        nodesGiven ? static_cast<std::uint64_t>(std::max(1, getUciNumber(command, "nodes", 0))) : 0;
    const bool infinite = hasWord(command, "infinite");
    const bool clockGiven = hasWord(command, "wtime") || hasWord(command, "btime");

    // A mate search, like a depth or node limit, is timed only by the clock
    // values that come with it.
    const bool mate = hasWord(command, "mate");
    if (mate) {
        task.type = TASK_MATE_SEARCH;
        task.mateInMoves = std::max(0, getUciNumber(command, "mate", 0));
    }
    if (hasWord(command, "movetime")) {
        status.timeMode = TIME_MODE_TIMED;
        status.clocks[WHITE].timeLeft = status.clocks[BLACK].timeLeft = -1;
        status.clocks[WHITE].increment = status.clocks[BLACK].increment =
            getUciNumber(command, "movetime", 0);
    } else if (infinite || ((depthGiven || nodesGiven || mate) && !clockGiven)) {
        status.timeMode = TIME_MODE_UNTIMED;
    } else {
        status.timeMode = TIME_MODE_TIMED;
        readClocks(command, moveNumber);
    }

    const bool ponder = hasWord(command, "ponder");
    variation.ponderMode = ponder ? 1 : 0;
    // An infinite search holds its answer back until "stop" as a ponder
    // search does, also when it ends by itself: the interface waits for
    // "stop" before it reads one. A "ponderhit" during it (out of protocol)
    // releases the hold without a reply; the "bestmove" then comes when the
    // search ends.
    status.pondering = ponder || infinite ? 1 : 0;

    variation.timeTarget = determineCalculationTime(1);
    variation.timeLimit = determineCalculationTime(0);
    setDrawScore(&variation, 0, status.ownColor);
    // A mate search that finds nothing leaves these as they are.
    variation.bestMove = NO_MOVE;
    variation.principalVariation.length = 0;
}

}  // namespace xboard
