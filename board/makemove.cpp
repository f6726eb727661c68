// Making and unmaking moves on a Variation, with the keys, the counters
// and the piece-square sums kept incrementally; the check test of a move.
#include "board/position.h"

namespace {

// Whether the colour attacks the square through the given occupancy.
inline bool squareIsAttacked(const Position* position, int square, int color, Bitboard occupancy) {
    return getDirectAttackers(position, square, color, occupancy) != 0;
}

// The state that unmaking restores; both colours' sums, since unmaking an
// en passant capture restores the victim's side from here too.
inline void saveBoardState(Variation* variation) {
    const Position* position = &variation->singlePosition;
    PlyInfo* entry = &variation->plyInfo[variation->ply];
    // hashValue is not among these fields because doMakeMove writes it into the entry itself, in
    // both instances. Of the kings only the mover's is kept, since no move shifts the other one.
    entry->pawnHashValue = position->pawnHashValue;
    entry->enPassantSquare = position->enPassantSquare;
    entry->kingSquare = position->king[position->activeColor];
    entry->castlingRights = position->castlingRights;
    entry->halfMoveClock = position->halfMoveClock;
    entry->allPieces = position->allPieces;
    entry->piecesOfColor[WHITE] = position->piecesOfColor[WHITE];
    entry->piecesOfColor[BLACK] = position->piecesOfColor[BLACK];
    entry->openingValue[WHITE] = position->openingValue[WHITE];
    entry->openingValue[BLACK] = position->openingValue[BLACK];
    entry->endgameValue[WHITE] = position->endgameValue[WHITE];
    entry->endgameValue[BLACK] = position->endgameValue[BLACK];
}

// Pushes one ply: the node's state goes into plyInfo[ply], then board, keys, counters and sums are
// updated by difference. Returns 1 when a castling starts from or crosses an attacked square,
// otherwise 0; the move stands either way and has to be unmade. Without COMPLETE the entry must
// already hold this node's state.
template <bool COMPLETE>
int doMakeMove(Variation* variation, Move move) {
    Position* position = &variation->singlePosition;
    PlyInfo* entry = &variation->plyInfo[variation->ply];
    const int from = getFromSquare(move);
    const int to = getToSquare(move);
    const int mover = position->activeColor;
    const int other = opponent(mover);
    const int oldEnPassant = position->enPassantSquare;
    std::uint64_t hash = position->hashValue;

    if (COMPLETE) saveBoardState(variation);
    entry->hashValue = hash;
    // The key of the position being left, filed by ply for the repetition test; it must be written
    // before ply goes up.
    variation->positionHistory[POSITION_HISTORY_OFFSET + variation->ply] = hash;
    entry->currentMove = move;
    variation->ply++;

    // Complementing the key marks the change of side: doing it twice gives the old key back, and
    // since ~(h ^ k) equals ~h ^ k, the XOR updates below may come in any order.
    hash = ~hash;
    if (oldEnPassant != NO_SQUARE) {
        hash ^= enPassantKey(oldEnPassant);
        position->enPassantSquare = NO_SQUARE;
    }
    position->activeColor = other;
    // Equal squares mean a null move: of the position only the side, the en passant square and the
    // key change, and unmakeLastMove returns at the matching point.
    if (from == to) {
        position->hashValue = hash;
        return 0;
    }

    const int moving = position->piece[from];
    const int captured = position->piece[to];
    entry->captured = captured;

    // A promotion puts the new piece straight onto the target square.
    const int newPiece = getNewPiece(move);
    // newPiece is a bare type, so the mover's colour is added to make a piece code.
    const int placed = newPiece != 0 ? (newPiece | mover) : moving;
    const Bitboard fromBit = minValue[from];
    const Bitboard toBit = minValue[to];

    // One XOR clears from and sets to; it relies on to holding no man of the mover. An enemy man
    // there is removed in the capture branch.
    position->piecesOfColor[mover] ^= fromBit | toBit;
    if (newPiece == 0) {
        position->piecesOfType[moving] ^= fromBit | toBit;
    } else {
        position->piecesOfType[moving] &= ~fromBit;
        position->piecesOfType[placed] |= toBit;
    }
    hash ^= pieceKey(moving, from) ^ pieceKey(placed, to);

    const std::uint8_t oldRights = position->castlingRights;
    // Both squares count, since a right can be lost by a man leaving its square and by a capture
    // on it. A right once gone does not return, as the masks can only clear bits.
    const std::uint8_t newRights = oldRights & remainingCastlings[from] & remainingCastlings[to];
    if (newRights != oldRights) {
        hash ^= castlingKey(oldRights) ^ castlingKey(newRights);
        position->castlingRights = newRights;
    }

    // Counted up for every real move first; the branches that reset it come later and so prevail.
    position->halfMoveClock++;
    position->piece[to] = placed;
    position->piece[from] = NO_PIECE;
    position->openingValue[mover] +=
        pieceSquareValue[placed][to][0] - pieceSquareValue[moving][from][0];
    position->endgameValue[mover] +=
        pieceSquareValue[placed][to][1] - pieceSquareValue[moving][from][1];

    // piece[to] is overwritten by now, so this branch works from the local captured. An en passant
    // victim does not come through here, because its to square is empty.
    if (captured != NO_PIECE) {
        position->halfMoveClock = 0;
        position->piecesOfColor[other] &= ~toBit;
        position->piecesOfType[captured] &= ~toBit;
        position->numberOfPieces[other]--;
        if (pieceIsPawn(captured)) {
            position->numberOfPawns[other]--;
            position->pawnHashValue ^= pieceKey(captured, to);
        } else {
            // Pawns stay out of pieceCount and phaseWeight, which follow the other men; phaseIndex
            // is looked up again whenever phaseWeight changes.
            position->pieceCount -= static_cast<std::uint32_t>(pieceCountWeight[captured]);
            position->phaseWeight -= pieceIndexWeight[captured];
            position->phaseIndex = phaseIndexValue[position->phaseWeight];
        }
        hash ^= pieceKey(captured, to);
        position->openingValue[other] -= pieceSquareValue[captured][to][0];
        position->endgameValue[other] -= pieceSquareValue[captured][to][1];
    }

    int result = 0;
    if (pieceIsPawn(moving)) {
        position->halfMoveClock = 0;
        // pawnHashValue loses the pawn on from in all cases; it gains one on to only if the pawn
        // stays a pawn.
        position->pawnHashValue ^= pieceKey(moving, from);
        if (newPiece != 0) {
            // Unmaking needs the pawn's code, which the board no longer shows. numberOfPieces
            // stays as it is, since one man replaces another.
            entry->restoreSquare1 = from;
            entry->restorePiece1 = moving;
            position->numberOfPawns[mover]--;
            position->pieceCount += static_cast<std::uint32_t>(pieceCountWeight[placed]);
            position->phaseWeight += pieceIndexWeight[placed];
            position->phaseIndex = phaseIndexValue[position->phaseWeight];
        } else {
            position->pawnHashValue ^= pieceKey(moving, to);
            // Squares count from a1 = 0 in ranks of eight. e2-e4 is 12 ^ 28 = 16 and the crossed
            // square (12 + 28) >> 1 = 20, e3; a single step such as 12 ^ 20 gives 24.
            if ((from ^ to) == 16) {
                // Set on every double step, capturable or not.
                const int passed = (from + to) >> 1;
                position->enPassantSquare = passed;
                hash ^= enPassantKey(passed);
            } else if (to == oldEnPassant) {
                // The victim stands on the rank of from and the file of to: e5xd6 is 36 to 43, so
                // 32 | 3 = 35, d5.
                const int victimSquare = (from & ~7) | (to & 7);
                const int victim = PAWN | other;
                const Bitboard victimBit = minValue[victimSquare];
                position->piecesOfColor[other] &= ~victimBit;
                position->piecesOfType[victim] &= ~victimBit;
                hash ^= pieceKey(victim, victimSquare);
                position->pawnHashValue ^= pieceKey(victim, victimSquare);
                position->openingValue[other] -= pieceSquareValue[victim][victimSquare][0];
                position->endgameValue[other] -= pieceSquareValue[victim][victimSquare][1];
                entry->restoreSquare1 = victimSquare;
                entry->restorePiece1 = victim;
                position->piece[victimSquare] = NO_PIECE;
                position->numberOfPieces[other]--;
                position->numberOfPawns[other]--;
            }
        }
    } else if (pieceIsKing(moving)) {
        position->king[mover] = to;
        // A king move of two files is castling. The rook lands midway: e1-g1 is 4 to 6, rook on 5
        // (f1); e1-c1 is 4 to 2, rook on 3 (d1).
        if (to - from == 2 || from - to == 2) {
            const int rookFrom = rookOrigin[to];
            const int rookTo = (from + to) >> 1;
            const int rook = ROOK | mover;
            const Bitboard rookBits = minValue[rookFrom] | minValue[rookTo];
            entry->restoreSquare1 = rookFrom;
            entry->restorePiece1 = rook;
            entry->restoreSquare2 = rookTo;
            entry->restorePiece2 = position->piece[rookTo];
            position->piece[rookTo] = rook;
            position->piece[rookFrom] = NO_PIECE;
            position->piecesOfColor[mover] ^= rookBits;
            position->piecesOfType[rook] ^= rookBits;
            hash ^= pieceKey(rook, rookFrom) ^ pieceKey(rook, rookTo);
            position->openingValue[mover] +=
                pieceSquareValue[rook][rookTo][0] - pieceSquareValue[rook][rookFrom][0];
            position->endgameValue[mover] +=
                pieceSquareValue[rook][rookTo][1] - pieceSquareValue[rook][rookFrom][1];
            position->halfMoveClock = 0;
            // allPieces still holds the occupancy before the move here.
            if (squareIsAttacked(position, from, other, position->allPieces) ||
                squareIsAttacked(position, rookTo, other, position->allPieces)) {
                // Covers the king's origin and the crossed square. The landing square is left to
                // the caller's test of the king after the move.
                result = 1;
            }
        }
    }

    // Rebuilt only now because the castling test needs the old occupancy; taking it from the
    // colour sets covers captures, en passant and the rook at once.
    position->allPieces = position->piecesOfColor[WHITE] | position->piecesOfColor[BLACK];
    position->hashValue = hash;
    return result;
}

}  // namespace

// Saves the node itself, so it needs no preparation.
int makeMove(Variation* variation, Move move) { return doMakeMove<true>(variation, move); }

// Spares the save when several moves are tried from one node; initializePlyInfo must have run at
// this ply for this position, or unmaking restores another node's state.
int makeMoveFast(Variation* variation, Move move) { return doMakeMove<false>(variation, move); }

// Run once per node before its first makeMoveFast. Entries at deeper plies are separate, so the
// saved state outlasts the moves made below it.
void initializePlyInfo(Variation* variation) { saveBoardState(variation); }

// Moves come off in reverse order of making, and ply must be above zero. What the entry holds is
// copied back; piecesOfType and the counters are not in it and are undone step by step.
void unmakeLastMove(Variation* variation) {
    Position* position = &variation->singlePosition;
    const PlyInfo* entry = &variation->plyInfo[--variation->ply];
    const Move move = entry->currentMove;
    const int from = getFromSquare(move);
    const int to = getToSquare(move);
    const int other = position->activeColor;
    const int mover = opponent(other);

    position->activeColor = mover;
    position->enPassantSquare = entry->enPassantSquare;
    position->hashValue = entry->hashValue;
    if (from == to) return;

    position->pawnHashValue = entry->pawnHashValue;
    const int placed = position->piece[to];
    const int captured = entry->captured;
    const Bitboard fromBit = minValue[from];
    const Bitboard toBit = minValue[to];
    // Restored without asking whether the king moved: if he did not, the same square is written.
    position->king[mover] = entry->kingSquare;
    position->piece[to] = captured;

    int moving = placed;
    if (getNewPiece(move) != 0) {
        moving = entry->restorePiece1;  // the pawn, back on from
        position->piecesOfType[placed] &= ~toBit;
        position->piecesOfType[moving] |= fromBit;
        position->numberOfPawns[mover]++;
        position->pieceCount -= static_cast<std::uint32_t>(pieceCountWeight[placed]);
        position->phaseWeight -= pieceIndexWeight[placed];
        position->phaseIndex = phaseIndexValue[position->phaseWeight];
    } else {
        position->piecesOfType[moving] ^= fromBit | toBit;
    }
    position->piece[from] = moving;
    position->halfMoveClock = entry->halfMoveClock;
    position->castlingRights = entry->castlingRights;
    // With both colour sets and allPieces back, the branches below need to repair only piece,
    // piecesOfType and the counters.
    position->piecesOfColor[WHITE] = entry->piecesOfColor[WHITE];
    position->piecesOfColor[BLACK] = entry->piecesOfColor[BLACK];
    position->allPieces = entry->allPieces;
    // The entry holds both colours' sums of the node, and the side that
    // lost nothing still has them: restoring both spares the branches.
    position->openingValue[WHITE] = entry->openingValue[WHITE];
    position->openingValue[BLACK] = entry->openingValue[BLACK];
    position->endgameValue[WHITE] = entry->endgameValue[WHITE];
    position->endgameValue[BLACK] = entry->endgameValue[BLACK];

    if (captured != NO_PIECE) {
        position->piecesOfType[captured] |= toBit;
        position->numberOfPieces[other]++;
        if (pieceIsPawn(captured)) {
            position->numberOfPawns[other]++;
        } else {
            position->pieceCount += static_cast<std::uint32_t>(pieceCountWeight[captured]);
            position->phaseWeight += pieceIndexWeight[captured];
            position->phaseIndex = phaseIndexValue[position->phaseWeight];
        }
    } else if (to == entry->enPassantSquare && pieceIsPawn(moving)) {
        // captured is empty for en passant, so the victim is recognised by the saved en passant
        // square and comes back from the restore fields, on its own square rather than on to.
        position->piece[entry->restoreSquare1] = entry->restorePiece1;
        position->piecesOfType[entry->restorePiece1] |= minValue[entry->restoreSquare1];
        position->numberOfPieces[other]++;
        position->numberOfPawns[other]++;
    } else if (pieceIsKing(moving) && (to - from == 2 || from - to == 2)) {
        // The rook goes home and its landing square gets back what it held; one XOR moves the
        // rook's bits the other way.
        position->piece[entry->restoreSquare1] = entry->restorePiece1;
        position->piece[entry->restoreSquare2] = entry->restorePiece2;
        position->piecesOfType[entry->restorePiece1] ^=
            minValue[entry->restoreSquare1] | minValue[entry->restoreSquare2];
    }
}

// Answers for a pseudo-legal move not yet made: first a check uncovered by leaving from, then one
// given from to, with separate treatment of the castling rook, the promoted piece and the en
// passant victim.
int moveIsCheck(Move move, const Position* position) {
    const int from = getFromSquare(move);
    const int to = getToSquare(move);
    const int mover = position->activeColor;
    const int king = position->king[opponent(mover)];
    const Bitboard occupancy = position->allPieces;
    const Bitboard kingBit = minValue[king];
    const Bitboard* type = position->piecesOfType;
    const Bitboard orthoSliders = type[ROOK | mover] | type[QUEEN | mover];
    const Bitboard diaSliders = type[BISHOP | mover] | type[QUEEN | mover];

    // Discovered check: the man leaves a line between the king and one of
    // our sliders. The first man beyond from, as a slider on from would see
    // it, is the only candidate.
    if ((generalMoves[QUEEN][king] & minValue[from]) != 0 &&
        (getSquaresBetween(king, from) & occupancy) == 0 &&
        ((getSquaresBetween(king, from) | getSquaresBehind(from, king)) & minValue[to]) == 0) {
        // Here from is the nearest man to the king on one of its lines and to lies off that line.
        // A straight line needs a rook or queen behind from, a diagonal a bishop or queen.
        const bool straight = file(from) == file(king) || rank(from) == rank(king);
        const Bitboard behind = getSquaresBehind(from, king) &
                                (straight ? getMagicRookMoves(from, occupancy) & orthoSliders
                                          : getMagicBishopMoves(from, occupancy) & diaSliders);
        if (behind != 0) return 1;
    }

    const int moving = position->piece[from];
    switch (pieceType(moving)) {
        case ROOK: return (getMagicRookMoves(to, occupancy) & kingBit) != 0;
        case BISHOP: return (getMagicBishopMoves(to, occupancy) & kingBit) != 0;
        case QUEEN: return (getMagicQueenMoves(to, occupancy) & kingBit) != 0;
        case KNIGHT: return (getKnightMoves(to) & kingBit) != 0;
        case KING: {
            if (to - from != 2 && from - to != 2) return 0;
            const int rookTo = (from + to) >> 1;
            // Only the rook can check when castling; the king is taken off from because the rook
            // may look along the rank across that square.
            return (getMagicRookMoves(rookTo, occupancy & ~minValue[from]) & kingBit) != 0;
        }
        case PAWN: break;
        default: return 0;
    }

    const int newPiece = getNewPiece(move);
    if (newPiece != 0) {
        // The pawn must leave the occupancy: after e7-e8=Q the queen looks down the e-file through
        // e7.
        const Bitboard without = occupancy & ~minValue[from];
        switch (newPiece) {
            case ROOK: return (getMagicRookMoves(to, without) & kingBit) != 0;
            case BISHOP: return (getMagicBishopMoves(to, without) & kingBit) != 0;
            case QUEEN: return (getMagicQueenMoves(to, without) & kingBit) != 0;
            case KNIGHT: return (getKnightMoves(to) & kingBit) != 0;
            default: return 0;
        }
    }
    // moving carries the colour, which picks the pawn's capture direction.
    if (generalMoves[moving][to] & kingBit) return 1;
    if (to != position->enPassantSquare) return 0;

    // En passant: the captured pawn leaves a line to the king. The line is
    // judged on the board after the capture, where the capturing pawn has
    // left its square too.
    const int victim = (from & ~7) | (to & 7);
    // Example: king h5, our rook a5 and pawn e5, victim d5. After e5xd6 both e5 and d5 are empty,
    // nothing stands between h5 and d5, and the rook seen from d5 gives the check.
    const Bitboard after = (occupancy & ~(minValue[victim] | minValue[from])) | minValue[to];
    if ((generalMoves[QUEEN][king] & minValue[victim]) == 0 ||
        (getSquaresBetween(king, victim) & after) != 0) {
        return 0;
    }
    const bool straight = rank(victim) == rank(king) || file(victim) == file(king);
    const Bitboard sliders = getSquaresBehind(victim, king) &
                             (straight ? getMagicRookMoves(victim, after) & orthoSliders
                                       : getMagicBishopMoves(victim, after) & diaSliders);
    return sliders != 0;
}
