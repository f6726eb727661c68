// The module self-test of the evaluation.
#include "evaluation/evaluation_internal.h"

#include <initializer_list>
#include <utility>
#include <vector>

#include "board/io.h"

namespace {

// Hands the condition back unchanged, so each caller folds it into ok with &=. That operator does
// not short-circuit, so later checks still run and log after a failure.
bool selfTestCheck(bool condition, const char* what) {
    if (!condition) logDebug("Evaluation self-test failed: %s\n", what);
    return condition;
}

// Each pair is piece code first, square second. The men go straight into the piece array, so
// initializePosition has to run last, once the board is complete.
void placeMen(Position* position, std::initializer_list<std::pair<int, int>> men) {
    clearPosition(position);
    for (const auto& man : men) position->piece[man.second] = man.first;
    initializePosition(position);
}

}  // namespace

int testModuleEvaluation() {
    // The lambda passes the same two caches to every evaluation, so whatever one position stores
    // is still there for the next.
    std::vector<PawnHashEntry> pawnCache(PAWN_HASHTABLE_SIZE);
    std::vector<KingSafetyHashEntry> kingSafetyCache(KINGSAFETY_HASHTABLE_SIZE);
    auto evaluate = [&](Position* position) {
        return getValue(position, -30000, 30000, pawnCache.data(), kingSafetyCache.data());
    };
    bool ok = true;

    // Whole positions: a colour-mirrored copy must evaluate the same.
    static const char* const fens[] = {
        "8/7p/5k2/5p2/p1p2P2/Pr1pPK2/1P1R3P/8 b - - 0 1",
        "4k3/2p5/p2p4/P2P4/1PP3p1/7p/7P/4K3 w - - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    };
    Variation variation;
    for (const char* fen : fens) {
        initializeVariation(&variation, fen);
        // The copy is taken before evaluate receives a non-const pointer to the original.
        Position mirrored = variation.singlePosition;
        flipPosition(&mirrored);
        initializePosition(&mirrored);
        const int value = evaluate(&variation.singlePosition);
        // The FEN doubles as the label, so the log names the position that failed.
        ok &= selfTestCheck(value == evaluate(&mirrored), fen);
    }
    // After the loop the variation still holds the last FEN, so the initial position must stay at
    // the end of the array.
    ok &= selfTestCheck(evaluate(&variation.singlePosition) == 20, "initial position");

    // Hand-placed pawns: e2 behind e3 is doubled, e3 passed, both isolated.
    Position position;
    placeMen(&position, {{WHITE_KING, E1}, {BLACK_KING, E8}, {WHITE_PAWN, E2}, {WHITE_PAWN, E3}});
    EvaluationState state;
    getPawnInfo(&position, &state);
    // The rear span of e3 covers e2 and e1, which marks e2 but not e3.
    ok &= selfTestCheck(state.doubledPawns[WHITE] == minValue[E2], "doubled pawn");
    // Without black pawns, only the own rear span can disqualify a pawn, and it removes just e2.
    ok &= selfTestCheck(state.passedPawns[WHITE] == minValue[E3], "passed pawn");
    ok &= selfTestCheck(state.weakPawns[WHITE] == (minValue[E2] | minValue[E3]), "isolated pawns");

    // Bishops: a pair needs both square colours.
    placeMen(&position,
             {{WHITE_KING, E1}, {BLACK_KING, E8}, {WHITE_BISHOP, C1}, {WHITE_BISHOP, F1}});
    // c1 is dark and f1 is light; in the next placement a3 is dark like c1.
    ok &= selfTestCheck(hasBishopPair(&position, WHITE), "bishop pair");
    placeMen(&position,
             {{WHITE_KING, E1}, {BLACK_KING, E8}, {WHITE_BISHOP, C1}, {WHITE_BISHOP, A3}});
    ok &= selfTestCheck(!hasBishopPair(&position, WHITE), "bishops of one colour");

    // King: an intact shelter on g1 is worth the minimum 11.
    placeMen(
        &position,
        {{WHITE_KING, G1}, {BLACK_KING, G8}, {WHITE_PAWN, F2}, {WHITE_PAWN, G2}, {WHITE_PAWN, H2}});
    getPawnInfo(&position, &state);
    ok &= selfTestCheck(getSafetyMalusOfKingSquare(&position, G1, WHITE) == 11, "king shelter");

    return ok ? 0 : -1;
}
