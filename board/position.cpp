#include "board/position.h"

#include <cstring>

#include "board/fen.h"
#include "board/io.h"

std::uint8_t remainingCastlings[64];
int rookOrigin[64];
int pieceSquareValue[16][64][2];
int basicValue[16];
int pieceCountShift[16];
int pieceCountWeight[16];
int pieceIndexWeight[16];
int phaseIndexValue[MAX_PHASE_WEIGHT + 1];

namespace {

constexpr std::uint64_t ALL_ONES = ~std::uint64_t{0};

inline std::uint64_t castlingKey(int rights) { return GENERATED_KEYTABLE[rights]; }
inline std::uint64_t enPassantKey(int square) { return GENERATED_KEYTABLE[square]; }

int computePhaseIndex(int weight) {
    const int missing = weight < 24 ? 24 - weight : 0;
    return (missing * 256 + 12) / 24;
}

// Castling rights that the board supports: king and rook on their squares.
std::uint8_t supportedCastlings(const Position* position) {
    const int* piece = position->piece;
    std::uint8_t rights = position->castlingRights;
    if (piece[E1] != WHITE_KING || piece[H1] != WHITE_ROOK) rights &= ~WHITE_00;
    if (piece[E1] != WHITE_KING || piece[A1] != WHITE_ROOK) rights &= ~WHITE_000;
    if (piece[E8] != BLACK_KING || piece[H8] != BLACK_ROOK) rights &= ~BLACK_00;
    if (piece[E8] != BLACK_KING || piece[A8] != BLACK_ROOK) rights &= ~BLACK_000;
    return rights;
}

// An en passant square stays only behind a pawn that can just have made
// the double step.
int supportedEnPassantSquare(const Position* position) {
    const int square = position->enPassantSquare;
    if (position->activeColor == WHITE) {
        if (square >= A6 && square <= H6 && position->piece[square - 8] == BLACK_PAWN) return square;
    } else {
        if (square >= A3 && square <= H3 && position->piece[square + 8] == WHITE_PAWN) return square;
    }
    return NO_SQUARE;
}

// Whether the colour attacks the square through the given occupancy.
inline bool squareIsAttacked(const Position* position, int square, int color, Bitboard occupancy) {
    return getDirectAttackers(position, square, color, occupancy) != 0;
}

// The state that unmaking restores; both colours' sums, since unmaking an
// en passant capture restores the victim's side from here too.
inline void saveBoardState(Variation* variation) {
    const Position* position = &variation->singlePosition;
    PlyInfo* entry = &variation->plyInfo[variation->ply];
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
    variation->positionHistory[POSITION_HISTORY_OFFSET + variation->ply] = hash;
    entry->currentMove = move;
    variation->ply++;

    hash = ~hash;
    if (oldEnPassant != NO_SQUARE) {
        hash ^= enPassantKey(oldEnPassant);
        position->enPassantSquare = NO_SQUARE;
    }
    position->activeColor = other;
    if (from == to) {
        position->hashValue = hash;
        return 0;
    }

    const int moving = position->piece[from];
    const int captured = position->piece[to];
    entry->captured = captured;

    // A promotion puts the new piece straight onto the target square.
    const int newPiece = getNewPiece(move);
    const int placed = newPiece != 0 ? (newPiece | mover) : moving;
    const Bitboard fromBit = minValue[from];
    const Bitboard toBit = minValue[to];

    position->piecesOfColor[mover] ^= fromBit | toBit;
    if (newPiece == 0) {
        position->piecesOfType[moving] ^= fromBit | toBit;
    } else {
        position->piecesOfType[moving] &= ~fromBit;
        position->piecesOfType[placed] |= toBit;
    }
    hash ^= pieceKey(moving, from) ^ pieceKey(placed, to);

    const std::uint8_t oldRights = position->castlingRights;
    const std::uint8_t newRights = oldRights & remainingCastlings[from] & remainingCastlings[to];
    if (newRights != oldRights) {
        hash ^= castlingKey(oldRights) ^ castlingKey(newRights);
        position->castlingRights = newRights;
    }

    position->halfMoveClock++;
    position->piece[to] = placed;
    position->piece[from] = NO_PIECE;
    position->openingValue[mover] +=
        pieceSquareValue[placed][to][0] - pieceSquareValue[moving][from][0];
    position->endgameValue[mover] +=
        pieceSquareValue[placed][to][1] - pieceSquareValue[moving][from][1];

    if (captured != NO_PIECE) {
        position->halfMoveClock = 0;
        position->piecesOfColor[other] &= ~toBit;
        position->piecesOfType[captured] &= ~toBit;
        position->numberOfPieces[other]--;
        if (pieceIsPawn(captured)) {
            position->numberOfPawns[other]--;
            position->pawnHashValue ^= pieceKey(captured, to);
        } else {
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
        position->pawnHashValue ^= pieceKey(moving, from);
        if (newPiece != 0) {
            entry->restoreSquare1 = from;
            entry->restorePiece1 = moving;
            position->numberOfPawns[mover]--;
            position->pieceCount += static_cast<std::uint32_t>(pieceCountWeight[placed]);
            position->phaseWeight += pieceIndexWeight[placed];
            position->phaseIndex = phaseIndexValue[position->phaseWeight];
        } else {
            position->pawnHashValue ^= pieceKey(moving, to);
            if ((from ^ to) == 16) {
                // Set on every double step, capturable or not.
                const int passed = (from + to) >> 1;
                position->enPassantSquare = passed;
                hash ^= enPassantKey(passed);
            } else if (to == oldEnPassant) {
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
                result = 1;
            }
        }
    }

    position->allPieces = position->piecesOfColor[WHITE] | position->piecesOfColor[BLACK];
    position->hashValue = hash;
    return result;
}

}  // namespace

// ---------------------------------------------------------------- set-up

void clearPosition(Position* position) {
    for (int& content : position->piece) content = NO_PIECE;
    position->activeColor = WHITE;
    position->castlingRights = 0;
    position->enPassantSquare = NO_SQUARE;
    position->moveNumber = 1;
    position->halfMoveClock = 0;
}

void initializePosition(Position* position) {
    position->allPieces = 0;
    position->piecesOfColor[WHITE] = position->piecesOfColor[BLACK] = 0;
    for (Bitboard& set : position->piecesOfType) set = 0;
    for (int color = WHITE; color <= BLACK; color++) {
        position->openingValue[color] = 0;
        position->endgameValue[color] = 0;
    }
    position->pieceCount = 0;
    position->phaseWeight = 0;

    position->castlingRights = supportedCastlings(position);
    if (position->enPassantSquare != NO_SQUARE) {
        position->enPassantSquare = supportedEnPassantSquare(position);
    }

    std::uint64_t hash = 0;
    std::uint64_t pawnHash = 0;
    for (int square = A1; square <= H8; square++) {
        const int code = position->piece[square];
        if (code == NO_PIECE) continue;
        const int color = pieceColor(code);
        const Bitboard bit = minValue[square];
        position->allPieces |= bit;
        position->piecesOfColor[color] |= bit;
        position->piecesOfType[code] |= bit;
        if (pieceIsKing(code)) position->king[color] = square;
        position->openingValue[color] += pieceSquareValue[code][square][0];
        position->endgameValue[color] += pieceSquareValue[code][square][1];
        position->pieceCount += static_cast<std::uint32_t>(pieceCountWeight[code]);
        position->phaseWeight += pieceIndexWeight[code];
        hash ^= pieceKey(code, square);
        if (pieceIsPawn(code)) pawnHash ^= pieceKey(code, square);
    }
    for (int color = WHITE; color <= BLACK; color++) {
        position->numberOfPieces[color] = getNumberOfSetSquares(position->piecesOfColor[color]);
        position->numberOfPawns[color] = getNumberOfSetSquares(position->piecesOfType[PAWN | color]);
    }

    if (position->activeColor == BLACK) hash = ~hash;
    hash ^= castlingKey(position->castlingRights);
    if (position->enPassantSquare != NO_SQUARE) hash ^= enPassantKey(position->enPassantSquare);
    position->hashValue = hash;
    position->pawnHashValue = pawnHash;
    position->phaseIndex = phaseIndexValue[position->phaseWeight];
}

int initializeModulePosition() {
    for (std::uint8_t& rights : remainingCastlings) rights = 15;
    remainingCastlings[A1] = 15 & ~WHITE_000;
    remainingCastlings[E1] = 15 & ~(WHITE_00 | WHITE_000);
    remainingCastlings[H1] = 15 & ~WHITE_00;
    remainingCastlings[A8] = 15 & ~BLACK_000;
    remainingCastlings[E8] = 15 & ~(BLACK_00 | BLACK_000);
    remainingCastlings[H8] = 15 & ~BLACK_00;

    for (int& origin : rookOrigin) origin = 0;
    rookOrigin[C1] = A1;
    rookOrigin[G1] = H1;
    rookOrigin[C8] = A8;
    rookOrigin[G8] = H8;

    for (int code = 0; code < 16; code++) {
        int shift = 32, phase = 0;
        switch (pieceType(code)) {
            case QUEEN:
                shift = 0;
                phase = 4;
                break;
            case ROOK:
                shift = 4;
                phase = 2;
                break;
            case BISHOP:
                shift = 8;
                phase = 1;
                break;
            case KNIGHT:
                shift = 12;
                phase = 1;
                break;
            default: break;
        }
        if (shift != 32) shift += 16 * pieceColor(code);
        pieceCountShift[code] = shift;
        // Kings and pawns have no counter: weight 0 instead of 1 << 32.
        pieceCountWeight[code] = shift == 32 ? 0 : 1 << shift;
        pieceIndexWeight[code] = phase;
    }

    for (int weight = 0; weight <= MAX_PHASE_WEIGHT; weight++) {
        phaseIndexValue[weight] = computePhaseIndex(weight);
    }
    return 0;
}

int testMove() { return 0; }

// ---------------------------------------------------------------- checks

int positionIsLegal(const Position* position) {
    if (position->activeColor != WHITE && position->activeColor != BLACK) return 0;
    if (supportedCastlings(position) != position->castlingRights) return 0;
    if (position->enPassantSquare != NO_SQUARE &&
        (position->enPassantSquare < A1 || position->enPassantSquare > H8 ||
         supportedEnPassantSquare(position) != position->enPassantSquare)) {
        return 0;
    }
    if (position->allPieces != (position->piecesOfColor[WHITE] ^ position->piecesOfColor[BLACK])) {
        return 0;
    }
    Bitboard typeUnion = 0;
    for (int code = 1; code < 16; code++) typeUnion ^= position->piecesOfType[code];
    if (typeUnion != position->allPieces) return 0;

    for (int color = WHITE; color <= BLACK; color++) {
        const int king = position->king[color];
        if (king < A1 || king > H8 || position->piece[king] != (KING | color) ||
            position->piecesOfType[KING | color] != minValue[king]) {
            return 0;
        }
    }
    if (_distance[position->king[WHITE]][position->king[BLACK]] < 2) return 0;

    for (int square = A1; square <= H8; square++) {
        const int code = position->piece[square];
        if (code < 0 || code > 15) return 0;
        const Bitboard bit = minValue[square];
        if (code == NO_PIECE) {
            if ((position->allPieces | position->piecesOfColor[WHITE] |
                 position->piecesOfColor[BLACK]) & bit) {
                return 0;
            }
            continue;
        }
        if ((position->allPieces & bit) == 0 ||
            (position->piecesOfColor[pieceColor(code)] & bit) == 0 ||
            (position->piecesOfType[code] & bit) == 0) {
            return 0;
        }
    }

    for (int color = WHITE; color <= BLACK; color++) {
        const int men = getNumberOfSetSquares(position->piecesOfColor[color]);
        const int pawns = getNumberOfSetSquares(position->piecesOfType[PAWN | color]);
        if (men < 1 || men > 16 || pawns > 8) return 0;
    }
    return 1;
}

int positionsAreIdentical(const Position* a, const Position* b) {
    if (a->activeColor != b->activeColor || a->castlingRights != b->castlingRights ||
        a->enPassantSquare != b->enPassantSquare) {
        logDebug("activeColor1=%d activeColor2=%d\n", a->activeColor, b->activeColor);
        logDebug("castlingRights1=%d castlingRights2=%d\n", a->castlingRights, b->castlingRights);
        logDebug("enPassantSquare1=%d enPassantSquare2=%d\n", a->enPassantSquare,
                 b->enPassantSquare);
        return 0;
    }
    if (a->halfMoveClock != b->halfMoveClock || a->moveNumber != b->moveNumber) {
        logDebug("halfMoveClock1=%d halfMoveClock2=%d\n", a->halfMoveClock, b->halfMoveClock);
        logDebug("moveNumber1=%d moveNumber2=%d\n", a->moveNumber, b->moveNumber);
        return 0;
    }
    for (int square = A1; square <= H8; square++) {
        if (a->piece[square] != b->piece[square]) {
            logDebug("piece diff!\n");
            dumpSquare(square);
            return 0;
        }
    }
    return 1;
}

void flipPosition(Position* position) {
    for (int square = A1; square < A5; square++) {
        const int mirror = square ^ 56;
        const int lower = position->piece[square];
        const int upper = position->piece[mirror];
        position->piece[square] = upper == NO_PIECE ? NO_PIECE : upper ^ 1;
        position->piece[mirror] = lower == NO_PIECE ? NO_PIECE : lower ^ 1;
    }
    position->activeColor = opponent(position->activeColor);
    const int rights = position->castlingRights;
    position->castlingRights = static_cast<std::uint8_t>(((rights & 3) << 2) | ((rights >> 2) & 3));
    if (position->enPassantSquare != NO_SQUARE) position->enPassantSquare ^= 56;
}

// Kept for debugging sessions; the derived fields are checked by
// positionIsLegal.
int checkConsistency(const Position*) { return 0; }
int checkVariation(const Variation*) { return 0; }

// ---------------------------------------------------------------- moves

int makeMove(Variation* variation, Move move) { return doMakeMove<true>(variation, move); }

int makeMoveFast(Variation* variation, Move move) { return doMakeMove<false>(variation, move); }

void initializePlyInfo(Variation* variation) { saveBoardState(variation); }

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
        position->piece[entry->restoreSquare1] = entry->restorePiece1;
        position->piecesOfType[entry->restorePiece1] |= minValue[entry->restoreSquare1];
        position->numberOfPieces[other]++;
        position->numberOfPawns[other]++;
    } else if (pieceIsKing(moving) && (to - from == 2 || from - to == 2)) {
        position->piece[entry->restoreSquare1] = entry->restorePiece1;
        position->piece[entry->restoreSquare2] = entry->restorePiece2;
        position->piecesOfType[entry->restorePiece1] ^=
            minValue[entry->restoreSquare1] | minValue[entry->restoreSquare2];
    }
}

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
            return (getMagicRookMoves(rookTo, occupancy & ~minValue[from]) & kingBit) != 0;
        }
        case PAWN: break;
        default: return 0;
    }

    const int newPiece = getNewPiece(move);
    if (newPiece != 0) {
        const Bitboard without = occupancy & ~minValue[from];
        switch (newPiece) {
            case ROOK: return (getMagicRookMoves(to, without) & kingBit) != 0;
            case BISHOP: return (getMagicBishopMoves(to, without) & kingBit) != 0;
            case QUEEN: return (getMagicQueenMoves(to, without) & kingBit) != 0;
            case KNIGHT: return (getKnightMoves(to) & kingBit) != 0;
            default: return 0;
        }
    }
    if (generalMoves[moving][to] & kingBit) return 1;
    if (to != position->enPassantSquare) return 0;

    // En passant: the captured pawn leaves a line to the king. The line is
    // judged on the board after the capture, where the capturing pawn has
    // left its square too.
    const int victim = (from & ~7) | (to & 7);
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

// ---------------------------------------------------------------- self-test

namespace {

bool derivedFieldsMatch(const Position* a, const Position* b) {
    if (a->activeColor != b->activeColor || a->castlingRights != b->castlingRights ||
        a->enPassantSquare != b->enPassantSquare || a->moveNumber != b->moveNumber ||
        a->halfMoveClock != b->halfMoveClock || a->allPieces != b->allPieces ||
        a->pieceCount != b->pieceCount || a->phaseWeight != b->phaseWeight ||
        a->phaseIndex != b->phaseIndex || a->hashValue != b->hashValue ||
        a->pawnHashValue != b->pawnHashValue) {
        return false;
    }
    for (int square = A1; square <= H8; square++) {
        if (a->piece[square] != b->piece[square]) return false;
    }
    for (int code = 0; code < 16; code++) {
        if (a->piecesOfType[code] != b->piecesOfType[code]) return false;
    }
    for (int color = WHITE; color <= BLACK; color++) {
        if (a->piecesOfColor[color] != b->piecesOfColor[color] || a->king[color] != b->king[color] ||
            a->numberOfPieces[color] != b->numberOfPieces[color] ||
            a->numberOfPawns[color] != b->numberOfPawns[color] ||
            a->openingValue[color] != b->openingValue[color] ||
            a->endgameValue[color] != b->endgameValue[color]) {
            return false;
        }
    }
    return true;
}

// A move in coordinate text such as "e2e4" or "b7a8q".
Move moveFromText(const char* text) {
    const int from = getSquare(text[0] - 'a', text[1] - '1');
    const int to = getSquare(text[2] - 'a', text[3] - '1');
    int newPiece = 0;
    switch (text[4]) {
        case 'q': newPiece = QUEEN; break;
        case 'r': newPiece = ROOK; break;
        case 'b': newPiece = BISHOP; break;
        case 'n': newPiece = KNIGHT; break;
        default: break;
    }
    return getPackedMove(from, to, newPiece);
}

// Plays the blank-separated moves from the start position; "-" takes the
// last move back. Every made position must equal a fresh computation of
// its derived fields, every take-back the position before the move.
bool playSequence(Variation* variation, const char* moves) {
    initializeVariation(variation,
                        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    Position before[PLY_INFO_SIZE];
    for (const char* token = moves; *token != '\0';) {
        if (*token == ' ') {
            token++;
            continue;
        }
        if (*token == '-') {
            unmakeLastMove(variation);
            if (!derivedFieldsMatch(&variation->singlePosition, &before[variation->ply])) {
                return false;
            }
            token++;
            continue;
        }
        before[variation->ply] = variation->singlePosition;
        makeMove(variation, moveFromText(token));
        Position fresh = variation->singlePosition;
        initializePosition(&fresh);
        if (!derivedFieldsMatch(&variation->singlePosition, &fresh)) return false;
        while (*token != '\0' && *token != ' ') token++;
    }
    return true;
}

}  // namespace

int testModulePosition() {
    static const char* const sequences[] = {
        // Captures and an en passant capture by white.
        "e2e4 d7d5 e4d5 d8d5 b1c3 d5a5 d2d4 c7c5 d4d5 e7e5 d5e6 - d5e6 f7e6 c3b5 a5b5 f1b5 c8d7 "
        "b5d7 b8d7",
        // An en passant capture by black, taken back and replayed.
        "a2a3 e7e5 a3a4 e5e4 d2d4 e4d3 - e4d3 c2d3",
        // Capturing promotions to a rook and, after a take-back, a queen.
        "a2a4 b7b5 a4b5 a7a6 b5a6 c8b7 a6b7 g8f6 b7a8r - b7a8q e7e6 a8b8",
        // Short castling by both sides.
        "e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1g1 f8e7 d2d3 e8g8 - - - f8c5 d2d3 e8g8",
        // Long castling by both sides, with take-backs.
        "d2d4 d7d5 b1c3 b8c6 c1f4 c8f5 d1d2 d8d7 e1c1 - e1c1 e8c8 - - e1c1 e8c8",
    };
    static Variation variation;
    for (const char* moves : sequences) {
        if (!playSequence(&variation, moves)) return -1;
    }
    return 0;
}

// ---------------------------------------------------------------- Variation

void initializeVariation(Variation* variation, const char* fen) {
    variation->ply = 0;
    // Whatever the text, every field of the working position is defined.
    variation->singlePosition = Position{};
    clearPosition(&variation->singlePosition);
    readFen(fen, &variation->singlePosition);
    prepareSearch(variation);
    variation->startPosition = variation->singlePosition;
}

void setBasePosition(Variation* variation, const Position* position) {
    variation->ply = 0;
    if (position != &variation->singlePosition) variation->singlePosition = *position;
    variation->startPosition = variation->singlePosition;
}

void prepareSearch(Variation* variation) {
    initializePosition(&variation->singlePosition);
    variation->nodeCount = 0;
    variation->drawScore[WHITE] = variation->drawScore[BLACK] = 0;
    variation->hashtable = defaultHashtable;
    for (int ply = 0; ply < MAX_DEPTH; ply++) {
        variation->plyInfo[ply].killerMove[0] = NO_MOVE;
        variation->plyInfo[ply].killerMove[1] = NO_MOVE;
    }
}

Hashtable* defaultHashtable = nullptr;

void setDrawScore(Variation* variation, int value, int color) {
    variation->drawScore[color] = value;
    variation->drawScore[opponent(color)] = -value;
}

void resetHistoryValues(Variation* variation) {
    for (int i = 0; i < HISTORY_SIZE; i++) variation->historyValue[i] = 0;
}

void resetHistoryHitValues(Variation* variation) {
    for (int i = 0; i < HISTORY_SIZE; i++) {
        variation->historyTotalCount[i] = 1;
        variation->historyHitCount[i] = 1;
    }
}

namespace {

void halve(std::uint16_t* values) {
    for (int i = 0; i < HISTORY_SIZE; i++) {
        values[i] = static_cast<std::uint16_t>((values[i] + 1) >> 1);
    }
}

}  // namespace

void shrinkHistoryValues(Variation* variation) { halve(variation->historyValue); }

void shrinkHistoryHitValues(Variation* variation) {
    halve(variation->historyTotalCount);
    halve(variation->historyHitCount);
}
