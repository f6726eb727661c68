// The evaluation driver: the pawn cache, the fast layer with its lazy exit,
// the winning chances and the positional layer.
#include "evaluation/evaluation_internal.h"

#include <algorithm>
#include <cinttypes>

#include "board/io.h"

std::uint64_t numEvals = 0;
std::uint64_t sumDiff = 0;
std::uint64_t sumDiffSquare = 0;

namespace {

// How far the positional layer is taken to move the fast layer at most.
constexpr int LAZY_MARGIN = 200;
// The more men stand in the enemy half, the more each of them is worth.
constexpr int SPACE_BONUS_WEIGHT[16] = {0, 2, 5, 8, 11, 14, 17, 20, 20, 20, 20, 20, 20, 20, 20, 20};

}  // namespace

int getPositionalValue(Position* position, EvaluationState* state) {
    for (int color = 0; color < 2; color++) {
        state->openingPoints[color] = state->endgamePoints[color] = 0;
        state->kingAttackers[color] = state->kingAttackPoints[color] = 0;
        state->spacePoints[color] = 0;
    }
    for (int color = 0; color < 2; color++) {
        const int other = opponent(color);
        state->mobilityArea[color] =
            (~position->piecesOfColor[color] & ~state->pawnAttacks[other]) |
            (position->piecesOfColor[other] & ~position->piecesOfType[PAWN | other] &
             ~position->piecesOfType[KING | other]);
        state->unprotectedMen[color] = position->piecesOfColor[color] & ~state->pawnAttacks[color];
        state->evaluateKingSafety[color] = numberOfNonPawnPieces(position, other) >= 3 &&
                                           position->piecesOfType[QUEEN | other] != 0;
        state->kingZone[color] = getKingMoves(position->king[color]);
    }

    evaluatePieces(position, state);
    evaluatePassedPawns(position, state);
    for (int color = 0; color < 2; color++) {
        if (state->evaluateKingSafety[color]) evaluateKingDanger(position, state, color);
    }
    // Only one side can be the chased one.
    for (int color = 0; color < 2; color++) {
        if (evaluateKingChase(position, color)) {
            const int malus = getKingChaseMalus(position, color);
            state->openingPoints[color] -= malus;
            state->endgamePoints[color] -= malus;
            break;
        }
    }

    for (int color = 0; color < 2; color++) {
        const int inRealm = popCount(position->piecesOfColor[color] & attackingRealm[color]);
        // All sixteen men in the realm weigh like fifteen.
        const int weight = SPACE_BONUS_WEIGHT[std::min(inRealm, 15)];
        state->openingPoints[color] += (state->spacePoints[color] + inRealm) * weight;
    }

    return blend(state->openingPoints[WHITE] - state->openingPoints[BLACK],
                 state->endgamePoints[WHITE] - state->endgamePoints[BLACK], position->phaseIndex);
}

namespace {

inline int strongerSide(const Position* position, int value) {
    return value > 0 ? position->activeColor : opponent(position->activeColor);
}

// Drawish material exists only with few pieces left.
inline int chancesOf(const Position* position, int color) {
    return numberOfNonPawnPieces(position, color) <= 4 ? getWinningChances(position, color) : 16;
}

}  // namespace

int getValue(Position* position, int alpha, int beta, PawnHashEntry* pawnHashtable,
             KingSafetyHashEntry* kingSafetyHashtable) {
    EvaluationState state;
    const std::uint64_t pawnKey = position->pawnHashValue;
    PawnHashEntry* entry = &pawnHashtable[pawnKey & (PAWN_HASHTABLE_SIZE - 1)];
    int pawnOpening, pawnEndgame;
    const bool cached = entry->key == pawnKey && pawnKey != 0;
    if (cached) {
        pawnOpening = entry->openingPoints[WHITE] - entry->openingPoints[BLACK];
        pawnEndgame = entry->endgamePoints[WHITE] - entry->endgamePoints[BLACK];
    } else {
        getPawnInfo(position, &state);
        evaluatePawnStructure(position, &state);
        storePawnEntry(entry, pawnKey, &state);
        pawnOpening = state.openingPoints[WHITE] - state.openingPoints[BLACK];
        pawnEndgame = state.endgamePoints[WHITE] - state.endgamePoints[BLACK];
    }

    int value = getBalance(position, materialOpening(position) + pawnOpening,
                           materialEndgame(position) + pawnEndgame);
    const int stronger = strongerSide(position, value);
    const int chances = chancesOf(position, stronger);
    const int scaled = value * chances / 16;

    // Lazy exit: far outside the window, and with pieces enough that king
    // chase and passers against a bare king cannot bring the value back.
    if (numberOfNonPawnPieces(position, WHITE) >= 4 &&
        numberOfNonPawnPieces(position, BLACK) >= 4 &&
        (scaled < alpha - LAZY_MARGIN || scaled > beta + LAZY_MARGIN)) {
        return scaled;
    }

    if (cached) loadPawnEntry(entry, &state);
    state.kingSafetyTable = kingSafetyHashtable;
    const int positional = getPositionalValue(position, &state);
    value += position->activeColor == WHITE ? positional : -positional;

    // The positional terms may hand the advantage to the other side.
    const int newStronger = strongerSide(position, value);
    if (newStronger == stronger) return value * chances / 16;
    return value * chancesOf(position, newStronger) / 16;
}

void dumpEvalStats() {
    logReport("numEvals: %" PRIu64 " sumDiff: %" PRIu64 " sumDiffSquare: %" PRIu64, numEvals,
              sumDiff, sumDiffSquare);
}
