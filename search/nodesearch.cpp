// The full-width node: fail-soft principal-variation search with table
// cut-offs, mate-distance pruning, a null move with verification, internal
// iterative deepening, futility and history pruning, extensions and
// late-move reductions; and the verification search behind the null move.
#include "board/bitboard.h"
#include "board/movegeneration.h"
#include "board/position.h"
#include "evaluation/evaluation.h"
#include "search/hash.h"
#include "search/nodesteps.h"
#include "search/search.h"

// A node counts as threatened when its static value exceeds the value after passing by at least
// this much. With 120 before and 10 after the pass, 110 >= 90 sets threat, and no move of that
// node is reduced.
int THREAT_LIMIT = 90;

namespace {

// Futility margins by remaining plies - 1.
constexpr int FUTILITY_MARGIN[6] = {150, 150, 350, 350, 550, 550};

// History pruning by remaining plies (1 to 6): a move whose cut-off rate in
// percent lies below 60 / ((plies + 1) / 2) is skipped.
constexpr int HISTORY_PRUNING_LIMIT[7] = {0, 60, 60, 30, 30, 20, 20};

inline int relativeRank(int square, int color) {
    return color == WHITE ? rank(square) : RANK_8 - rank(square);
}

inline int valueOf(Variation* v, int alpha, int beta) {
    return getValue(&v->singlePosition, alpha, beta, v->pawnHashtable, v->kingSafetyHashtable);
}

inline void copyLine(const PrincipalVariation* from, PrincipalVariation* to) {
    to->length = from->length;
    for (int i = 0; i < from->length; i++) to->move[i] = from->move[i];
}

inline Move firstMoveOf(const PrincipalVariation* line) {
    return line->length > 0 ? line->move[0] : NO_MOVE;
}

// The move captures the piece that the previous move captured with, or the
// pawn that just took en passant.
inline bool moveIsRecapture(const PlyInfo* previous, int to, int victim) {
    // A piece can also reach the en passant square without capturing, so the second case asks for
    // a pawn standing there.
    return victim != NO_PIECE && to == getToSquare(previous->currentMove) &&
           (previous->captured != NO_PIECE ||
            (pieceIsPawn(victim) && to == previous->enPassantSquare));
}

// History pruning: a quiet-looking move that seldom caused a cut-off here.
inline bool historyPrunes(const Variation* v, const Position* position, Move move, int index,
                          int plies) {
    // hits * 100 / total < limit, without the division
    const int limit = HISTORY_PRUNING_LIMIT[plies];
    // At 3 plies the limit is 30: 20 hits in 100 tries give 2000 < 3000 and may be pruned, 30 hits
    // give 3000 and stay. A move without tries compares 0 with 0 and stays too.
    if (v->historyHitCount[index] * 100 >= limit * v->historyTotalCount[index]) return false;
    const int mover = position->piece[getFromSquare(move)];
    if (pieceIsPawn(mover) && pawnIsPassed(position, getToSquare(move), pieceColor(mover))) {
        return false;
    }
    return !simpleMoveIsCheck(position, move);
}

// End of a node: history and killer updates for a quiet best move.
void rewardBestMove(Variation* v, int ply, int plies, Move bestMove, bool cutOff,
                    const std::uint16_t* quietMoves, int quietCount) {
    const Position* position = &v->singlePosition;
    // The index and the killer's piece are read from the board, so this must run after the move
    // has been unmade.
    const int index = historyIndex(bestMove, position);
    v->historyValue[index] = static_cast<std::uint16_t>(v->historyValue[index] + plies);
    if (v->historyValue[index] > 0x4000) shrinkHistoryValues(v);
    const Move killer =
        (static_cast<Move>(position->piece[getFromSquare(bestMove)]) << 16) | (bestMove & 0xFFFF);
    registerKillerMove(v->plyInfo[ply].killerMove, killer);
    if (!cutOff) return;
    // The entries are history indexes, and the best move's own index is normally among them. One
    // cut-off therefore adds a try to each quiet move searched but a hit only to the one that
    // caused it.
    for (int i = 0; i < quietCount; i++) {
        const int quiet = quietMoves[i];
        v->historyTotalCount[quiet]++;
        if (v->historyTotalCount[quiet] >= 0x4000) shrinkHistoryHitValues(v);
    }
    v->historyHitCount[index]++;
}

}  // namespace

// Depth is counted in half plies: 2 units are one ply, so an extension of 1 is half a ply. ply
// must be at least 1, since the record of the previous ply is read. reduced tells the node that
// its parent shortened it and enables the threat test. A return of 0 while stopping means nothing,
// so callers test searchIsStopping before they use a value.
int searchBest(Variation* v, int alpha, int beta, int ply, int restDepth, bool pvNode, bool reduced,
               PrincipalVariation* pv) {
    Position* position = &v->singlePosition;
    const bool building = v->searchEventHandler != nullptr;

    // 1. Entry
    int best = -30000;
    Move bestMove = NO_MOVE;
    pv->length = 0;
    if (v->selDepth.load() < ply + 1) v->selDepth = ply + 1;
    // Null-move depths can be negative, for example 4 - 8 = -4, and end here as well. Below this
    // line plies is at least 1, which keeps the margin index plies - 1 valid.
    if (restDepth < 2) return searchBestQuiescence(v, alpha, beta, ply, 0, pvNode, pv);

    // 2. Common steps
    if (enterNode(v)) return 0;

    // 3. Fifty-move rule and repetition
    const int color = position->activeColor;
    // Both draws depend on the moves that led here, so they are settled before a table entry for
    // the same position can answer.
    if (position->halfMoveClock >= 100) return v->drawScore[color];
    if (positionRepeats(v, ply)) return v->drawScore[color];

    const std::uint8_t inCheck = v->plyInfo[ply - 1].moveGivesCheck;
    const int plies = restDepth / 2;
    // alpha rises during the node, but the bound type stored at the end must be judged against the
    // window the caller asked for.
    const int alphaAtEntry = alpha;

    // 4. Table
    Move hashMove = NO_MOVE;
    std::uint64_t data;
    if (getDatedEntry(v->hashtable, position->hashValue, &data)) {
        const Move move = getHashentryMove(data);
        if (move != NO_MOVE && moveIsPseudoLegal(position, move)) {
            hashMove = move;
            if (building) {
                pv->move[0] = static_cast<std::uint16_t>(move);
                pv->length = 1;
            }
        }
        // Entries store whole plies. At restDepth 7 an entry of 3 plies gives 6 and is too
        // shallow, one of 4 gives 8 and serves. Principal-variation nodes take only the move, so
        // their line is not cut short.
        if (!pvNode && 2 * getHashentryImportance(data) >= restDepth) {
            const int value = calcEffectiveValue(getHashentryValue(data), ply);
            switch (getHashentryFlag(data)) {
                case HASH_FLAG_UPPER_BOUND:
                    // A mate score that is only a bound does not give the exact distance to mate,
                    // so just the window edge is returned. The lower bound below is treated the
                    // same way.
                    if (value <= alpha) return value <= -HASH_MATE_THRESHOLD ? alpha : value;
                    break;
                case HASH_FLAG_EXACT: return value;
                case HASH_FLAG_LOWER_BOUND:
                    if (value >= beta) return value >= HASH_MATE_THRESHOLD ? beta : value;
                    break;
            }
        }
    }

    // 5. Ply limit
    if (ply >= MAX_DEPTH) return valueOf(v, alpha, beta);

    // 6. Mate distance
    if (alpha < ply - 30000 && !inCheck) {
        // A side not in check cannot be mated at this ply, so its result is above ply - 30000. In
        // check the node may be mate itself, worth exactly that, and alpha is left alone.
        alpha = ply - 30000;
        if (alpha >= beta) return alpha;
    }
    if (beta > 30001 - ply) {
        // The quickest mate from here scores 29999 - ply, so this cap loses nothing. At ply 5 that
        // mate is worth 29994 and beta becomes at most 29996.
        beta = 30001 - ply;
        if (beta <= alpha) return beta;
    }

    // 7. Ply record
    initializePlyInfo(v);

    PrincipalVariation line;
    line.length = 0;
    line.move[0] = NO_MOVE;
    // Holds history indexes, not moves, ready for the counters in rewardBestMove.
    std::uint16_t quietMoves[MAX_MOVES];
    int quietCount = 0;
    int movesSearched = 0;
    Move threatMove = NO_MOVE;
    bool threat = false;
    bool onlyTactical = false;

    // 8. Null move
    if (restDepth >= 4 && !inCheck && !pvNode && numberOfNonPawnPieces(position, color) > 1 &&
        getNumberOfPieceMoves(position, color, 6) >= 6) {
        // With few pieces or few piece moves, having to move can be a disadvantage, and a good
        // result after passing would prove little. Hence the conditions on both.
        makeMoveFast(v, NULLMOVE);
        // The child reads this field as its own inCheck, so it has to be cleared for the pass.
        v->plyInfo[ply].moveGivesCheck = 0;
        v->plyInfo[ply].captured = NO_PIECE;  // no recapture below a pass
        // The pass costs one ply and the reduction three more. The window is one point wide
        // because only reaching beta matters.
        int value = -searchBest(v, -beta, -beta + 1, ply + 1, restDepth - 8, false, false, &line);
        unmakeLastMove(v);
        if (searchIsStopping(v)) return 0;
        // The opponent's best reply to the pass shows what is threatened; step 13.2 looks for
        // moves that take the target away.
        threatMove = firstMoveOf(&line);

        if (value >= beta && restDepth > 10) {
            // At larger depths the pass alone is not enough: a real move must also reach beta in a
            // shallower search. If none does, the node goes on normally with value holding the
            // verification result.
            value = searchBestWithoutNullmove(v, alpha, beta, ply, restDepth - 10, hashMove, &line);
            if (searchIsStopping(v)) return 0;
            if (value >= beta) {
                best = value;
                bestMove = firstMoveOf(&line);
                copyLine(&line, pv);
                if (bestMove != NO_MOVE && moveIsQuiet(position, bestMove)) {
                    // Entered as a try so that the hit counted in rewardBestMove has a matching
                    // try.
                    quietMoves[quietCount++] =
                        static_cast<std::uint16_t>(historyIndex(bestMove, position));
                }
                goto endOfNode;
            }
        } else if (value >= beta) {
            // Never below beta: a fail-low read by the parent would store an
            // upper bound that later cuts a real mating line.
            best = value < 29900 ? value : (beta > 29900 ? beta : 29900);
            // bestMove is still NO_MOVE here, so killers and history stay untouched and the table
            // entry carries no move.
            goto endOfNode;
        }
        if (reduced) threat = valueOf(v, alpha, beta) - value >= THREAT_LIMIT;
    }

    // 9. Internal iterative deepening
    if (pvNode && restDepth >= 6 && hashMove == NO_MOVE) {
        const int value = searchBest(v, alpha, beta, ply, restDepth - 4, true, false, &line);
        if (searchIsStopping(v)) return 0;
        if (value <= alpha) {
            // After a fail-low every move has only an upper bound, so the first choice says
            // little. Opening the window downwards gives the moves comparable values; only the
            // line is used.
            searchBest(v, -30000, beta, ply, restDepth - 4, true, false, &line);
            if (searchIsStopping(v)) return 0;
        }
        if (line.length > 0 && moveIsPseudoLegal(position, line.move[0])) {
            hashMove = line.move[0];
        }
    }

    // 10. Futility
    if (!pvNode && restDepth <= 12 && !inCheck &&
        (position->piecesOfType[PAWN | color] & promotionCandidates[color]) == 0) {
        // restDepth <= 12 keeps the index within 0 to 5. At restDepth 6 the margin is 350, so
        // alpha 100 gives a threshold of -250. The full evaluation runs only if the rough balance
        // is already below it.
        const int threshold = alpha - FUTILITY_MARGIN[plies - 1];
        if (basicPositionalBalance(position) < threshold) {
            const int value = valueOf(v, threshold, beta);
            if (value < threshold) {
                // The static value stands in for the quiet moves left out. It also keeps best off
                // -30000, so an empty tactical list is not mistaken for mate or stalemate in step
                // 14.1.
                best = value;
                onlyTactical = true;
            }
        }
    }

    // 11. Killers of two plies up
    {
        PlyInfo* info = &v->plyInfo[ply];
        if (ply >= 2) {
            info->ancestorKillerMove[0] = v->plyInfo[ply - 2].killerMove[0];
            info->ancestorKillerMove[1] = v->plyInfo[ply - 2].killerMove[1];
        } else {
            info->ancestorKillerMove[0] = info->ancestorKillerMove[1] = NO_MOVE;
        }
    }

    // 12. Move list
    {
        Movelist list;
        if (onlyTactical) {
            initPreQuiescenceMovelist(&list, position, &v->plyInfo[ply], v->historyValue, hashMove,
                                      inCheck);
        } else {
            initStandardMovelist(&list, position, &v->plyInfo[ply], v->historyValue, hashMove,
                                 inCheck);
        }
        const PlyInfo* previous = &v->plyInfo[ply - 1];
        // Rounds up to an even number: 3 plies need 4 quiet moves searched first, 1 ply needs 2.
        // Pruning therefore cannot leave the node without a searched move.
        const int historyMinimum = plies + (plies & 1);
        const bool mayPruneHistory = restDepth <= 12 && !pvNode && !inCheck;

        // 13. Moves
        for (Move move = getNextMove(&list); move != NO_MOVE; move = getNextMove(&list)) {
            // The stage, not the kind of move, exempts captures from pruning and reduction: one
            // handed out in a different stage can still be skipped or shortened.
            const int stage = moveGenerationStage[list.currentStage];

            // 13.1 Classification, before the move is made
            const int from = getFromSquare(move);
            const int to = getToSquare(move);
            const int mover = position->piece[from];
            const int victim = position->piece[to];
            const bool quiet = moveIsQuiet(position, move);
            const bool recapture = moveIsRecapture(previous, to, victim);
            const bool exchangeRecapture = recapture && !pieceIsPawn(victim) &&
                                           previous->captured != NO_PIECE &&
                                           !pieceIsPawn(previous->captured);
            const bool capturesPiece = victim != NO_PIECE && !pieceIsPawn(victim);
            const int index = quiet ? historyIndex(move, position) : 0;

            // 13.2 Threat evasion
            bool evadesThreat = false;
            // Looks for a quiet move of the very piece the threat would capture, to a square where
            // the exchange loses nothing. If threat is set, reductions are off anyway and the
            // exchange need not be computed.
            if (restDepth >= 6 && threatMove != NO_MOVE && quiet && !inCheck && !threat &&
                from == getToSquare(threatMove)) {
                evadesThreat = seeMove(position, move) >= 0;
            }

            // 13.3 History pruning
            if (mayPruneHistory && quietCount >= historyMinimum && stage != MG_STAGE_CAPTURES &&
                historyPrunes(v, position, move, quiet ? index : historyIndex(move, position),
                              plies)) {
                continue;
            }

            // 13.4 Make
            if (!makeLegalMove(v, move)) continue;
            const bool givesCheck = v->plyInfo[ply].moveGivesCheck != 0;
            const bool passedPawn =
                pieceIsPawn(mover) && pawnIsPassed(position, to, pieceColor(mover));

            // 13.5 Extension
            int extension = 0;
            if (inCheck && pvNode && list.numberOfMoves <= 2) {
                extension = list.numberOfMoves == 1 ? 2 : 1;
            } else if (exchangeRecapture) {
                // Half a ply, so it takes two such recaptures on a line to gain a full one.
                extension = 1;
            }
            if (givesCheck) {
                extension = 2;
            } else if (pvNode) {
                // The move has been made, so the counts already reflect the capture. color was
                // saved at entry and still means the side that moved, unlike activeColor now.
                const int menWhite = numberOfNonPawnPieces(position, WHITE);
                if ((pieceIsPawn(mover) &&
                     (relativeRank(to, color) >= RANK_6 && relativeRank(to, color) <= RANK_7)) ||
                    passedPawn || recapture ||
                    (capturesPiece &&
                     (restDepth >= 12 ||
                      (menWhite == numberOfNonPawnPieces(position, BLACK) && menWhite <= 2)))) {
                    extension = 2;
                }
            }
            // An extension of 2 cancels the cost of the move: a check at restDepth 6 is searched
            // at 6 again.
            int newDepth = restDepth - 2 + extension;

            // 13.6 Late-move reduction
            bool reduceChild = false;
            if (!pvNode && !inCheck && extension == 0 && movesSearched >= 3 && restDepth >= 6 &&
                stage != MG_STAGE_CAPTURES && !passedPawn && !threat && !evadesThreat) {
                // From restDepth 6 the child still gets 6 - 2 - 2 = 2, so a reduced move does not
                // drop straight into quiescence.
                newDepth -= 2;
                reduceChild = true;
            }

            // 13.7 Search
            int value;
            if (pvNode) {
                if (best == -30000) {
                    value = -searchBest(v, -beta, -alpha, ply + 1, newDepth, true, false, &line);
                } else {
                    // Later moves only have to be shown no better than alpha, which a one-point
                    // window does cheaply. One that beats alpha is searched again with the full
                    // window for its true value.
                    value =
                        -searchBest(v, -alpha - 1, -alpha, ply + 1, newDepth, false, false, &line);
                    if (value > alpha) {
                        value =
                            -searchBest(v, -beta, -alpha, ply + 1, newDepth, true, false, &line);
                    }
                }
            } else {
                value = -searchBest(v, -beta, -alpha, ply + 1, newDepth, false, reduceChild, &line);
                // A shortened search may not raise alpha by itself; the move must repeat its
                // success at the normal depth.
                if (reduceChild && value > alpha) {
                    value =
                        -searchBest(v, -beta, -alpha, ply + 1, restDepth - 2, false, false, &line);
                }
            }

            // 13.8 Unmake
            unmakeLastMove(v);
            movesSearched++;
            if (quiet && quietCount < MAX_MOVES) {
                // Recorded before the cut-off test below, so the move that causes the cut-off is
                // included. The index was computed before the move was made because it depends on
                // the board.
                quietMoves[quietCount++] = static_cast<std::uint16_t>(index);
            }

            // 13.9 Stopping
            if (searchIsStopping(v)) return 0;

            // 13.10 Best so far
            if (value > best) {
                best = value;
                if (building) appendMoveToPv(&line, pv, static_cast<std::uint16_t>(move));
                if (value > alpha) {
                    alpha = value;
                    // Set only above alpha. A node that fails low keeps NO_MOVE, rewards nothing
                    // and stores no move.
                    bestMove = move;
                    if (value >= beta) break;
                }
            }
        }
    }

    // 14.1 No legal move: mated or stalemate.
    if (best == -30000) best = inCheck ? ply - 30000 : v->drawScore[color];

// The null-move cut-offs jump here. C++ forbids a goto past initialised variables in the same
// scope, so locals of steps 9 to 13 must stay inside their blocks.
endOfNode:
    // 14.2 History and killers
    if (bestMove != NO_MOVE && moveIsQuiet(position, bestMove)) {
        rewardBestMove(v, ply, plies, bestMove, best >= beta, quietMoves, quietCount);
    }

    // 14.3 Store
    {
        const std::uint8_t flag = best <= alphaAtEntry ? HASH_FLAG_UPPER_BOUND
                                  : best >= beta       ? HASH_FLAG_LOWER_BOUND
                                                       : HASH_FLAG_EXACT;
        // The depth goes in as whole plies, matching the doubling at the probe. Stopped searches
        // return earlier, so their meaningless 0 never reaches the table.
        setDatedEntry(v->hashtable, position->hashValue, calcHashtableValue(best, ply),
                      static_cast<std::int8_t>(plies),
                      static_cast<std::uint16_t>(bestMove & 0xFFFF), flag);
    }
    return best;
}

// Repeats the caller's node at the same ply with real moves only; passing is allowed again from
// the children on. It neither probes nor stores at this node, which is left to the caller. From
// restDepth 14 it receives 4, and its children get 2, or 4 after a check.
int searchBestWithoutNullmove(Variation* v, int alpha, int beta, int ply, int restDepth,
                              Move hashMove, PrincipalVariation* pv) {
    Position* position = &v->singlePosition;
    // 1. Entry
    int best = -30000;
    pv->length = 0;
    const std::uint8_t inCheck = v->plyInfo[ply - 1].moveGivesCheck;

    // 2. Common steps
    if (enterNode(v)) return 0;
    if (positionRepeats(v, ply)) return v->drawScore[position->activeColor];

    // 3. Move list
    Movelist list;
    initStandardMovelist(&list, position, &v->plyInfo[ply], v->historyValue, hashMove, inCheck);
    initializePlyInfo(v);

    // 4. Moves
    PrincipalVariation line;
    for (Move move = getNextMove(&list); move != NO_MOVE; move = getNextMove(&list)) {
        if (!makeLegalMove(v, move)) continue;
        const int childDepth = v->plyInfo[ply].moveGivesCheck ? restDepth : restDepth - 2;
        const int value = -searchBest(v, -beta, -alpha, ply + 1, childDepth, false, false, &line);
        unmakeLastMove(v);
        if (searchIsStopping(v)) return 0;
        if (value > best) {
            best = value;
            // Without a handler the line stays empty, and the caller then finds no best move in
            // it.
            if (v->searchEventHandler != nullptr) {
                appendMoveToPv(&line, pv, static_cast<std::uint16_t>(move));
            }
            if (value > alpha) {
                alpha = value;
                if (value >= beta) return value;
            }
        }
    }

    // 5. Entered only when not in check: no legal move is stalemate.
    return best == -30000 ? v->drawScore[position->activeColor] : best;
}
