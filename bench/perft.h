// The perft walk: counts the leaves of the legal move tree, visiting every
// node the way the search does (in-check test, saved ply state, a staged
// move list, make, legality test, unmake), with no shortcut at the last ply.
#ifndef CORVANE_BENCH_PERFT_H
#define CORVANE_BENCH_PERFT_H

#include <cstdint>

#include "board/fen.h"
#include "board/movegeneration.h"
#include "board/position.h"
#include "board/types.h"

// Deepest walk the Variation's ply stack allows.
constexpr int PERFT_MAX_DEPTH = MAX_DEPTH - 1;

// The history table of the walk: all zero, so quiet moves keep their
// order of generation.
inline std::uint16_t perftHistory[HISTORY_SIZE];

// Sets the variation up from FEN text with empty killer slots everywhere;
// -1 (and the variation untouched) for a position that cannot be played.
inline int preparePerft(Variation* variation, const char* fen) {
    Position position;
    if (readPlayableFen(fen, &position) != 0) return -1;
    setBasePosition(variation, &position);
    variation->historyValue = perftHistory;
    for (PlyInfo& info : variation->plyInfo) {
        info.killerMove[0] = info.killerMove[1] = NO_MOVE;
        info.ancestorKillerMove[0] = info.ancestorKillerMove[1] = NO_MOVE;
    }
    return 0;
}

// Calls visit(move, leaves below it) for every legal move of the working
// position and returns the sum; depth is at least 1.
template <typename Visit>
inline std::uint64_t perftChildren(Variation* variation, int depth, Visit visit);

inline std::uint64_t perft(Variation* variation, int depth) {
    if (depth <= 0) return 1;
    return perftChildren(variation, depth, [](Move, std::uint64_t) {});
}

template <typename Visit>
inline std::uint64_t perftChildren(Variation* variation, int depth, Visit visit) {
    Position* position = &variation->singlePosition;
    const std::uint8_t inCheck = activeKingIsSafe(position) ? 0 : 1;
    initializePlyInfo(variation);
    Movelist list;
    initStandardMovelist(&list, position, &variation->plyInfo[variation->ply],
                         variation->historyValue, NO_MOVE, inCheck);
    std::uint64_t leaves = 0;
    for (Move move = getNextMove(&list); move != NO_MOVE; move = getNextMove(&list)) {
        if (makeMoveFast(variation, move) == 0 && kingIsSafeAfterMove(variation)) {
            const std::uint64_t below = depth == 1 ? 1 : perft(variation, depth - 1);
            visit(move, below);
            leaves += below;
        }
        unmakeLastMove(variation);
    }
    return leaves;
}

#endif
