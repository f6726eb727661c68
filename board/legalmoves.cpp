// Legal move lists and the game result: mate, stalemate, the draw rules.
#include "board/movegeneration.h"

#include <cstdio>

#include "board/movegeneration_internal.h"

namespace {

// Runs the standard scheme over the working position and keeps the legal
// moves; out may be null to count them only.
int collectLegalMoves(Variation* variation, Movelist* out) {
    Position* position = &variation->singlePosition;
    PlyInfo* plyInfo = &variation->plyInfo[variation->ply];
    // Empties the killers kept at this ply, so a caller in the middle of a search loses them. No
    // move goes missing: the quiet stage leaves out only killers that were really offered.
    plyInfo->killerMove[0] = NO_MOVE;
    plyInfo->killerMove[1] = NO_MOVE;

    Movelist list;
    initSearchMovelist(&list, position, plyInfo, variation->historyValue, NO_MOVE, 0,
                       MG_SCHEME_STANDARD);
    int count = 0;
    for (Move move = getNextMove(&list); move != NO_MOVE; move = getNextMove(&list)) {
        if (!moveIsLegal(position, move)) continue;
        // The count runs on when out is full, so the result may exceed the number of stored moves.
        if (out != nullptr && out->numberOfMoves < MAX_MOVES) {
            out->moves[out->numberOfMoves++] = move;
        }
        count++;
    }
    return count;
}

Gameresult makeGameresult(const char* result, const char* reason) {
    Gameresult gameresult;
    std::snprintf(gameresult.result, sizeof gameresult.result, "%s", result);
    std::snprintf(gameresult.reason, sizeof gameresult.reason, "%s", reason);
    return gameresult;
}

// The side to move is the one mated, so Black to move gives "1-0".
Gameresult mateResult(const Position* position) {
    return position->activeColor == BLACK ? makeGameresult("1-0", "White mates")
                                          : makeGameresult("0-1", "Black mates");
}

}  // namespace

void getLegalMoves(Variation* variation, Movelist* out) {
    initMovelist(out, &variation->singlePosition);
    collectLegalMoves(variation, out);
    sortMoves(out);
}

Gameresult getGameresult(Variation* variation) {
    const Position* position = &variation->singlePosition;
    const int clock = position->halfMoveClock;

    if (clock >= 4) {
        // Steps of two keep to one side to move. Clock 8 gives earlier = 3 and reads entries 96,
        // 94 and 92; the cap of 49 makes 96 - 2 * 48 = 0 the lowest index.
        int earlier = (clock - 2) / 2;
        if (earlier > 49) earlier = 49;
        int repetitions = 0;
        for (int k = 0; k < earlier; k++) {
            if (variation->positionHistory[96 - 2 * k] == position->hashValue) repetitions++;
        }
        if (repetitions >= 2) return makeGameresult("1/2-1/2", "Draw by repetion");
    }

    if (clock >= 100) {
        // A mate given on the move that reaches the count still wins.
        if (collectLegalMoves(variation, nullptr) == 0 && !activeKingIsSafe(position)) {
            return mateResult(position);
        }
        return makeGameresult("1/2-1/2", "Draw by 50 move rule");
    }

    // The counts include the king, so this holds for two bare kings alone.
    if (position->numberOfPieces[WHITE] <= 1 && position->numberOfPieces[BLACK] <= 1) {
        return makeGameresult("1/2-1/2", "Insufficient material");
    }

    if (collectLegalMoves(variation, nullptr) > 0) return makeGameresult("*", "");
    // No legal move is left here; check alone tells mate from stalemate.
    if (!activeKingIsSafe(position)) return mateResult(position);
    return makeGameresult("1/2-1/2", "Stalemate");
}
