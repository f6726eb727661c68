// The staged move picker: hands out the moves of a scheme stage by stage,
// defers losing captures and offers the killer moves.
#include "board/movegeneration.h"

#include <cstring>

#include "board/movegeneration_internal.h"

namespace {

// Decides whether a killer, remembered from another position, fits this one as a quiet move.
bool killerCanBeOffered(const Movelist* list, Move killer) {
    const Position* position = list->position;
    const int from = getFromSquare(killer);
    const int to = getToSquare(killer);
    const int piece = position->piece[from];
    // The cheap tests first: an empty slot (NO_MOVE) fails the piece test
    // unless a1 is empty, and then fails the pseudo-legality test.
    if (position->piece[to] != NO_PIECE) return false;
    // A stored killer carries the code of its moving piece in the value half. If another piece now
    // stands on the origin square, the from-to pair means a different move.
    if (piece != getSignedMoveValue(killer)) return false;
    // An en passant capture lands on an empty square and so passes the target test above, yet it
    // is not a quiet move.
    if (pieceIsPawn(piece) && to == position->enPassantSquare) return false;
    // The hash move was already handed out from the PRESET entry.
    if (movesAreEqual(killer, list->hashMove)) return false;
    return moveIsPseudoLegal(position, killer) != 0;
}

// Replaces the piece code in the value half with the ordering value and flags the slot as used. It
// appends without sorting, so the calls must come in descending value.
void offerKiller(Movelist* list, int slot, Move killer, int value) {
    if (killerCanBeOffered(list, killer)) {
        list->moves[list->numberOfMoves++] = (killer & 0xFFFF) | (static_cast<Move>(value) << 16);
        list->killerOffered[slot] = 1;
    }
}

void enterKillerStage(Movelist* list) {
    // Cleared before the null test, so that flags from earlier use do not survive when there is no
    // plyInfo and the stage stays empty.
    std::memset(list->killerOffered, 0, sizeof list->killerOffered);
    list->nextMove = 0;
    list->numberOfMoves = 0;
    const PlyInfo* info = list->plyInfo;
    if (info == nullptr) return;
    offerKiller(list, 0, info->killerMove[0], 4);
    offerKiller(list, 1, info->killerMove[1], 3);
    // The ancestor killers are a fallback for when both own killers fail; one accepted own killer
    // is enough to skip them. The stage therefore holds at most two moves.
    if (list->killerOffered[0] == 0 && list->killerOffered[1] == 0) {
        offerKiller(list, 2, info->ancestorKillerMove[0], 2);
        offerKiller(list, 3, info->ancestorKillerMove[1], 1);
    }
}

// Replaces the list with the deferred captures in the order the capture stage rejected them,
// without a new sort. Schemes lacking this stage, such as both quiescence schemes, never hand them
// out.
void enterBadCaptureStage(Movelist* list) {
    list->numberOfMoves = list->numberOfBadCaptures;
    list->nextMove = 0;
    std::memcpy(list->moves, list->badCaptures,
                sizeof(Move) * static_cast<std::size_t>(list->numberOfBadCaptures));
}

void enterStage(Movelist* list, int kind) {
    switch (kind) {
        case MG_STAGE_CAPTURES: generateSpecialMoves(list); break;
        case MG_STAGE_CAPTURES_PURE: generateSpecialMovesPure(list); break;
        case MG_STAGE_KILLERS: enterKillerStage(list); break;
        case MG_STAGE_QUIET: generateRestMoves(list); break;
        case MG_STAGE_BAD_CAPTURES: enterBadCaptureStage(list); break;
        case MG_STAGE_ESCAPES: generateEscapes(list); break;
        case MG_STAGE_CHECKS: generateChecks(list, 1); break;
        case MG_STAGE_SAFE_CHECKS: generateChecks(list, 0); break;
        case MG_STAGE_PAWN_ADVANCES: generateDangerousPawnAdvances(list); break;
        // The picker reaches neither: it steps past PRESET before its first call here and returns
        // on END.
        default: break;  // PRESET and END
    }
}

}  // namespace

Move getNextMoveStaged(Movelist* list) {
    for (;;) {
        while (list->nextMove < list->numberOfMoves) {
            // nextMove advances before the test, so a rejected move is not looked at again.
            const Move move = list->moves[list->nextMove++];
            const int kind = moveGenerationStage[list->currentStage];
            if (kind == MG_STAGE_CAPTURES || kind == MG_STAGE_CAPTURES_PURE) {
                const Position* position = list->position;
                // Taking a piece of at least the mover's own basicValue cannot lose material even
                // if the mover is recaptured, so the costlier seeMove runs only for the other
                // moves of the stage.
                if (basicValue[position->piece[getFromSquare(move)]] <=
                        basicValue[position->piece[getToSquare(move)]] ||
                    seeMove(list->position, move) >= 0) {
                    return move;
                }
                appendBadCapture(list, move);
            } else if (kind == MG_STAGE_SAFE_CHECKS) {
                // A losing check is dropped for good, not deferred as a losing capture is.
                if (seeMove(list->position, move) >= 0) return move;
            } else {
                return move;
            }
        }
        // An ended scheme stays ended: never step past its END entry.
        if (moveGenerationStage[list->currentStage] == MG_STAGE_END) return NO_MOVE;
        // Stepping first makes END the current entry, so later calls stop at the test above.
        const int kind = moveGenerationStage[++list->currentStage];
        if (kind == MG_STAGE_END) return NO_MOVE;
        // A stage that yields nothing just sends the loop on. A standard list without any moves
        // runs through indices 1 to 4 and returns NO_MOVE at 5, all in one call.
        enterStage(list, kind);
    }
}
