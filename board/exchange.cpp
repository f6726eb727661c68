// Static exchange evaluation: what a capture wins or loses when both sides
// keep recapturing on its target square, least valuable man first.
#include "board/movegeneration.h"

#include "board/movegeneration_internal.h"

// Returns what the move wins for its side after best recaptures. The position and the attacker
// sets are changed and not restored here, so the caller must be able to restore or discard them.
// The floor applies only when there is a recapture; an unanswered capture returns its plain gain.
int seeMoveRec(Position* position, Move move, Bitboard attackers[2], int floor) {
    const int from = getFromSquare(move);
    const int to = getToSquare(move);
    const int mover = position->piece[from];
    const int color = pieceColor(mover);
    const int other = opponent(color);

    int gain = basicValue[position->piece[to]];
    // Taking a king ends the exchange, before anything on the board is changed.
    if (pieceIsKing(position->piece[to])) return gain;

    // The victim's value has to be read before this overwrites it. The mover leaves the occupancy
    // so that sliders behind it can join in.
    position->piece[to] = mover;
    position->allPieces &= ~squareMask(from);
    attackers[color] &= ~squareMask(from);

    const Bitboard queens[2] = {position->piecesOfType[WHITE_QUEEN],
                                position->piecesOfType[BLACK_QUEEN]};
    auto addDiagonals = [&] {
        // The piece sets are not updated during the exchange, so the mask with allPieces keeps men
        // that have already moved from being added again.
        const Bitboard lines = getMagicBishopMoves(to, position->allPieces) & position->allPieces;
        attackers[WHITE] |= lines & (position->piecesOfType[WHITE_BISHOP] | queens[WHITE]);
        attackers[BLACK] |= lines & (position->piecesOfType[BLACK_BISHOP] | queens[BLACK]);
    };
    auto addOrthogonals = [&] {
        const Bitboard lines = getMagicRookMoves(to, position->allPieces) & position->allPieces;
        attackers[WHITE] |= lines & (position->piecesOfType[WHITE_ROOK] | queens[WHITE]);
        attackers[BLACK] |= lines & (position->piecesOfType[BLACK_ROOK] | queens[BLACK]);
    };
    if (_horizontalDistance[from][to] == _verticalDistance[from][to]) {
        addDiagonals();
    } else {
        addOrthogonals();
    }

    // The pawn taken en passant stands beside the mover's origin: for e5-d6 it is on d5. Its
    // removal can open lines of both kinds, so both are scanned.
    if (to == position->enPassantSquare && pieceIsPawn(mover)) {
        const int taken = getSquare(file(to), rank(from));
        position->allPieces &= ~squareMask(taken);
        addDiagonals();
        addOrthogonals();
        gain += basicValue[position->piece[taken]];
    }

    const int newPiece = getNewPiece(move);
    if (newPiece != 0) {
        gain += basicValue[newPiece | color] - basicValue[PAWN | color];
        position->piece[to] = newPiece | color;
    }

    if (attackers[other] == 0) return gain;
    // Every recapture lands on the same square, so a pawn arriving later would otherwise count as
    // a second en passant capture.
    position->enPassantSquare = NO_SQUARE;

    static const int recaptureOrder[5] = {PAWN, KNIGHT, BISHOP, ROOK, QUEEN};
    Bitboard recapturers = 0;
    for (const int type : recaptureOrder) {
        recapturers = attackers[other] & position->piecesOfType[type | other];
        if (recapturers != 0) break;
    }
    // The king recaptures last; if the square is still covered, the next level wins the king and
    // makes this choice unprofitable.
    if (recapturers == 0) recapturers = attackers[other] & position->piecesOfType[KING | other];
    if (recapturers == 0) return gain;  // the set held only men already gone
    const int recapturer = getNextSquare(&recapturers);
    const int promotion =
        pieceIsPawn(position->piece[recapturer]) && onLastRank(other, to) ? QUEEN : 0;

    // The zero floor lets the other side decline a losing recapture. With a pawn at 100 and a rook
    // at 500, a rook that takes a pawn and is itself taken for nothing scores 100 - 500 = -400, or
    // the floor if that is higher.
    const int reply = seeMoveRec(position, getMove(recapturer, to, promotion, 0), attackers, 0);
    return gain - reply > floor ? gain - reply : floor;
}
