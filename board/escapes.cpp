// The escape stage: every move out of check, king steps first, by value.
#include "board/movegeneration.h"

#include "board/movegeneration_internal.h"

// Refills the list from scratch and leaves it sorted. King steps are tested for attack here, while
// captures and blocks by other men get no pin test in this function. If nothing gives check, only
// king steps are produced.
void generateEscapes(Movelist* list) {
    Position* position = list->position;
    const int color = position->activeColor;
    const int enemy = opponent(color);
    const int king = position->king[color];
    const Bitboard kingMask = squareMask(king);
    const Bitboard all = position->allPieces;
    list->nextMove = 0;
    list->numberOfBadCaptures = 0;
    list->numberOfMoves = 0;

    const std::uint16_t* history = historyOf(list);
    const int materialIndex = historyMaterialIndex(position);
    const Bitboard checkers = getDirectAttackers(position, king, enemy, all);

    // King steps; the king leaves the occupancy so that it cannot step back
    // along a checking line.
    Bitboard steps = generalMoves[KING][king] & ~position->piecesOfColor[color];
    // The history slot is the piece's block of 4096 entries plus the material index, with the
    // target square added per move. A black king starts at 6 * 4096 = 24576, a white one at 0.
    const int kingBase = pieceIndex[position->piece[king]] + materialIndex;
    while (steps != 0) {
        const int to = getNextSquare(&steps);
        // This also drops the capture of a defended man, since its defenders attack the square it
        // stands on.
        if (getDirectAttackers(position, to, enemy, all & ~kingMask) != 0) continue;
        const int victim = position->piece[to];
        // The target is known to be unattacked, so a capture needs no exchange test and is ranked
        // by its victim; the 6 stands where the captures below subtract the mover's order.
        const int value = victim != NO_PIECE ? 6 * pieceOrder[victim] - 6
                                             : historyMoveValue(history, kingBase, to);
        appendMove(list, getMove(king, to, 0, value));
    }

    // Clearing the lowest bit leaves zero only for a single checker: 1000 & 0111 is 0, but 1010 &
    // 1001 is 1000. Against two checkers no single capture or block helps, so the king steps are
    // all there is.
    if (checkers != 0 && (checkers & (checkers - 1)) == 0) {
        Bitboard checkerSet = checkers;
        const int checker = getNextSquare(&checkerSet);
        const int victim = position->piece[checker];
        const int victimOrder = pieceOrder[victim];

        // The king's own capture of the checker is already among the king steps; leaving it in
        // would list it twice and without the attack test.
        Bitboard capturers = getDirectAttackers(position, checker, color, all) & ~kingMask;
        while (capturers != 0) {
            const int from = getNextSquare(&capturers);
            const int mover = position->piece[from];
            if (pieceIsPawn(mover) && testSquare(promotionCandidates[color], from)) {
                static const int promotions[4] = {QUEEN, ROOK, BISHOP, KNIGHT};
                for (const int newPiece : promotions) {
                    appendMove(list, getMove(from, checker, newPiece,
                                             promotionPieceValue[newPiece] + 6 * victimOrder));
                }
                continue;
            }
            const Move move = getOrdinaryMove(from, checker);
            // All captures here share one victim, so the mover's order and the penalty below
            // decide their sequence. The exchange is computed only for a mover worth more than the
            // checker, because otherwise the capture already repays the mover.
            int value = 6 * victimOrder - pieceOrder[mover];
            if (basicValue[mover] > basicValue[victim] && seeMove(position, move) < 0) {
                value -= VALUEOFFSET_BAD_MOVE;
            }
            appendMove(list, getMove(from, checker, 0, value));
        }

        const int enPassantSquare = position->enPassantSquare;
        // A pawn that checks after its double step can also be taken en passant. That move ends on
        // another square than the checker's, so the capturers above do not include it.
        if (enPassantSquare != NO_SQUARE && pieceIsPawn(victim)) {
            // The pawn table is read backwards from the target: with White to move and e6 as the
            // square, an enemy pawn on e6 would hit d5 and f5, which is where a capturing white
            // pawn must stand.
            Bitboard pawns =
                generalMoves[PAWN | enemy][enPassantSquare] & position->piecesOfType[PAWN | color];
            while (pawns != 0) {
                const int from = getNextSquare(&pawns);
                appendMove(list, getMove(from, enPassantSquare, 0, basicValue[PAWN | color]));
            }
        }

        // Only a check along a line can be blocked. A slider next to the king has no squares
        // between, so the loop then adds nothing.
        if (pieceIsSlider(victim)) {
            Bitboard between = squaresBetween[checker][king];
            while (between != 0) {
                const int square = getNextSquare(&between);
                // The king cannot shield itself, so it is taken out of the blockers.
                Bitboard movers = getInterestedPieces(position, square, color) & ~kingMask;
                while (movers != 0) {
                    const int from = getNextSquare(&movers);
                    const int mover = position->piece[from];
                    // A pawn that blocks on the last rank must promote, so four moves replace the
                    // plain one. Only the queen's value depends on the exchange; the other three
                    // keep fixed values.
                    if (pieceIsPawn(mover) && onLastRank(color, square)) {
                        const bool queenHolds =
                            seeMove(position, getMove(from, square, QUEEN, 0)) >= 0;
                        appendMove(list, getMove(from, square, QUEEN,
                                                 queenHolds ? VALUEOFFSET_PROMOTION_TO_QUEEN
                                                            : -VALUEOFFSET_BAD_MOVE));
                        appendMove(list, getMove(from, square, ROOK, promotionPieceValue[ROOK]));
                        appendMove(list,
                                   getMove(from, square, BISHOP, promotionPieceValue[BISHOP]));
                        appendMove(list,
                                   getMove(from, square, KNIGHT, promotionPieceValue[KNIGHT]));
                        continue;
                    }
                    const Move move = getOrdinaryMove(from, square);
                    // A block that holds its square is ranked by history; one that loses material
                    // gets the penalty, and the higher the mover's order, the further back it
                    // goes.
                    const int value =
                        seeMove(position, move) >= 0
                            ? historyMoveValue(history, pieceIndex[mover] + materialIndex, square)
                            : -VALUEOFFSET_BAD_MOVE - pieceOrder[mover];
                    appendMove(list, getMove(from, square, 0, value));
                }
            }
        }
    }

    // The hash move is raised only if it was generated above, so one that does not fit this
    // position adds nothing. This has to happen before the sort, which then brings it to the
    // front.
    if (list->hashMove != NO_MOVE && list->numberOfMoves >= 2) {
        for (int i = 0; i < list->numberOfMoves; i++) {
            if (movesAreEqual(list->moves[i], list->hashMove)) {
                setMoveValue(&list->moves[i], 32000);
                break;
            }
        }
    }
    sortByDescendingValue(list->moves, list->numberOfMoves);
}
