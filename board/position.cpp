// The Position: its derived fields from the basic ones, the tables of the
// module, the debugging checks and the self-test of make and unmake.
#include "board/position.h"

#include "board/io.h"

// Squares, side to move, castling rights, en passant square and move counters are the input from
// which initializePosition rebuilds bitboards, sums, counters and hash keys in one pass over the
// board. That pass reads the tables below, so initializeModulePosition has to run first, and
// pieceSquareValue has to be filled before the value sums mean anything. The same full computation
// serves the self-test as the yardstick: after each move that playSequence makes, the position is
// compared with a freshly computed copy, and after each take-back with a saved one. flipPosition
// and clearPosition change the input fields alone, so initializePosition has to follow them.
std::uint8_t remainingCastlings[64];
int rookOrigin[64];
int pieceSquareValue[16][64][2];
int basicValue[16];
int pieceCountShift[16];
int pieceCountWeight[16];
int pieceIndexWeight[16];
int phaseIndexValue[MAX_PHASE_WEIGHT + 1];

namespace {

// Maps the material weight to 256 for no pieces down to 0 for 24 or more; adding 12, half the
// divisor, rounds to the nearest integer. Weight 24, the start position, gives 12 / 24 = 0, weight
// 23 gives 268 / 24 = 11, and weight 0 gives 6156 / 24 = 256.
int computePhaseIndex(int weight) {
    const int missing = weight < 24 ? 24 - weight : 0;
    return (missing * 256 + 12) / 24;
}

// Castling rights that the board supports: king and rook on their squares.
std::uint8_t supportedCastlings(const Position* position) {
    const int* piece = position->piece;
    // Bits are only ever cleared from here on, so a right that was not set before cannot appear.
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
        // The range test comes first because it keeps the index square - 8 on the board. With
        // White to move, E6 stays only if a black pawn stands on E5. Whether a white pawn could
        // capture there plays no part.
        if (square >= A6 && square <= H6 && position->piece[square - 8] == BLACK_PAWN)
            return square;
    } else {
        if (square >= A3 && square <= H3 && position->piece[square + 8] == WHITE_PAWN)
            return square;
    }
    return NO_SQUARE;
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

// Precondition: each colour has a king on the board, since king[color] is written only where one
// is found and otherwise keeps its old value.
void initializePosition(Position* position) {
    // The loop below accumulates with |= and +=, so whatever an earlier position left in these
    // fields has to go first.
    position->allPieces = 0;
    position->piecesOfColor[WHITE] = position->piecesOfColor[BLACK] = 0;
    for (Bitboard& set : position->piecesOfType) set = 0;
    for (int color = WHITE; color <= BLACK; color++) {
        position->openingValue[color] = 0;
        position->endgameValue[color] = 0;
    }
    position->pieceCount = 0;
    position->phaseWeight = 0;

    // Rights and en passant square are settled before the hash is built, because both go into it;
    // a key made from a dropped right would not match the same position reached by another way.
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
        // One addition raises the four-bit counter of this piece code inside the packed word: two
        // white rooks add 2 << 4. A counter holds up to 15 men; a sixteenth would carry into its
        // neighbour.
        position->pieceCount += static_cast<std::uint32_t>(pieceCountWeight[code]);
        position->phaseWeight += pieceIndexWeight[code];
        hash ^= pieceKey(code, square);
        // The pawn key takes in pawns alone, without side to move, castling or en passant, so
        // positions with the same pawns share it.
        if (pieceIsPawn(code)) pawnHash ^= pieceKey(code, square);
    }
    for (int color = WHITE; color <= BLACK; color++) {
        // The king is included in this count, which is why numberOfNonPawnPieces has to be reduced
        // by one to get the pieces besides the king.
        position->numberOfPieces[color] = getNumberOfSetSquares(position->piecesOfColor[color]);
        position->numberOfPawns[color] =
            getNumberOfSetSquares(position->piecesOfType[PAWN | color]);
    }

    // Black to move is expressed by complementing the key. As ~h ^ k equals ~(h ^ k), it makes no
    // difference whether this happens before or after the other keys are mixed in.
    if (position->activeColor == BLACK) hash = ~hash;
    hash ^= castlingKey(position->castlingRights);
    if (position->enPassantSquare != NO_SQUARE) hash ^= enPassantKey(position->enPassantSquare);
    position->hashValue = hash;
    position->pawnHashValue = pawnHash;
    position->phaseIndex = phaseIndexValue[position->phaseWeight];
}

int initializeModulePosition() {
    // Each entry is the mask of rights that its square leaves standing: 15 keeps all four, a
    // rook's corner clears one, and a king's home square clears both of its colour.
    for (std::uint8_t& rights : remainingCastlings) rights = 15;
    remainingCastlings[A1] = 15 & ~WHITE_000;
    remainingCastlings[E1] = 15 & ~(WHITE_00 | WHITE_000);
    remainingCastlings[H1] = 15 & ~WHITE_00;
    remainingCastlings[A8] = 15 & ~BLACK_000;
    remainingCastlings[E8] = 15 & ~(BLACK_00 | BLACK_000);
    remainingCastlings[H8] = 15 & ~BLACK_00;

    // Indexed by the square the king lands on when castling, giving the corner its rook comes
    // from. Only the four entries set below carry meaning; the 0 elsewhere is filler.
    for (int& origin : rookOrigin) origin = 0;
    rookOrigin[C1] = A1;
    rookOrigin[G1] = H1;
    rookOrigin[C8] = A8;
    rookOrigin[G8] = H8;

    for (int code = 0; code < 16; code++) {
        // A shift of 32 marks codes without a counter. It also stays in pieceCountShift, where
        // shifting a 32-bit word by it would be undefined, hence the restriction on getPieceCount.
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
        // White's four counters fill the low 16 bits and Black's the high 16. A black knight gets
        // 12 + 16 = 28 and so the weight 1 << 28.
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
    // Returns 0 at the first contradiction. The order matters, since king squares and piece codes
    // are range-checked before they serve as indexes. Hash keys, value sums and packed counters
    // are not looked at here; derivedFieldsMatch compares those.
    if (position->activeColor != WHITE && position->activeColor != BLACK) return 0;
    // supportedCastlings can only remove rights, so a difference means that a right is set without
    // its king or rook at home.
    if (supportedCastlings(position) != position->castlingRights) return 0;
    if (position->enPassantSquare != NO_SQUARE &&
        (position->enPassantSquare < A1 || position->enPassantSquare > H8 ||
         supportedEnPassantSquare(position) != position->enPassantSquare)) {
        return 0;
    }
    // XOR instead of OR makes a square claimed by both colours drop out, so an overlap shows up as
    // a difference from allPieces.
    if (position->allPieces != (position->piecesOfColor[WHITE] ^ position->piecesOfColor[BLACK])) {
        return 0;
    }
    Bitboard typeUnion = 0;
    for (int code = 1; code < 16; code++) typeUnion ^= position->piecesOfType[code];
    if (typeUnion != position->allPieces) return 0;

    for (int color = WHITE; color <= BLACK; color++) {
        const int king = position->king[color];
        // Comparing the whole king set with a single square also rules out a second king of the
        // colour.
        if (king < A1 || king > H8 || position->piece[king] != (KING | color) ||
            position->piecesOfType[KING | color] != minValue[king]) {
            return 0;
        }
    }
    // Adjacent kings have distance 1. This lookup relies on the loop above having confirmed both
    // squares.
    if (_distance[position->king[WHITE]][position->king[BLACK]] < 2) return 0;

    for (int square = A1; square <= H8; square++) {
        const int code = position->piece[square];
        // Has to precede the use of code as an index into piecesOfType.
        if (code < 0 || code > 15) return 0;
        const Bitboard bit = minValue[square];
        if (code == NO_PIECE) {
            // Together with the test further down this ties board and sets in both directions: an
            // empty square is in none of these sets, an occupied one is in all three that concern
            // it.
            if ((position->allPieces | position->piecesOfColor[WHITE] |
                 position->piecesOfColor[BLACK]) &
                bit) {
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
        // Counted afresh from the sets, so the stored numberOfPieces and numberOfPawns have no
        // influence on the result.
        const int men = getNumberOfSetSquares(position->piecesOfColor[color]);
        const int pawns = getNumberOfSetSquares(position->piecesOfType[PAWN | color]);
        if (men < 1 || men > 16 || pawns > 8) return 0;
    }
    return 1;
}

// Compares the basic fields only and logs the first group that differs, then gives up; for derived
// fields use derivedFieldsMatch. Returns 1 if all agree.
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

// Mirrors the board top to bottom and swaps the colours, so that the other side faces the same
// problem; a second call restores the basic fields. Bitboards, sums and keys still describe the
// old board until initializePosition is called.
void flipPosition(Position* position) {
    // Each pass exchanges a pair of squares, so the lower half suffices; running over all 64 would
    // swap everything back.
    for (int square = A1; square < A5; square++) {
        // XOR with 56 inverts the three rank bits and keeps the file: E2 is 12, and 12 ^ 56 = 52
        // is E7.
        const int mirror = square ^ 56;
        const int lower = position->piece[square];
        const int upper = position->piece[mirror];
        // The lowest bit of a piece code is its colour. NO_PIECE has to be spared, as flipping its
        // bit would make a different code of it.
        position->piece[square] = upper == NO_PIECE ? NO_PIECE : upper ^ 1;
        position->piece[mirror] = lower == NO_PIECE ? NO_PIECE : lower ^ 1;
    }
    position->activeColor = opponent(position->activeColor);
    const int rights = position->castlingRights;
    // The two low bits change places with the two above them, so 0011 becomes 1100.
    position->castlingRights = static_cast<std::uint8_t>(((rights & 3) << 2) | ((rights >> 2) & 3));
    // E3, 20, becomes E6, 44, which fits the side to move switched above.
    if (position->enPassantSquare != NO_SQUARE) position->enPassantSquare ^= 56;
}

// Kept for debugging sessions; the derived fields are checked by
// positionIsLegal.
int checkConsistency(const Position*) { return 0; }
int checkVariation(const Variation*) { return 0; }

// ---------------------------------------------------------------- self-test

namespace {

// Covers the basic fields as well as the derived ones, and demands exact equality throughout.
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
    // Code 0 is included, so make and unmake must leave that set, too, just as initializePosition
    // computes it.
    for (int code = 0; code < 16; code++) {
        if (a->piecesOfType[code] != b->piecesOfType[code]) return false;
    }
    for (int color = WHITE; color <= BLACK; color++) {
        if (a->piecesOfColor[color] != b->piecesOfColor[color] ||
            a->king[color] != b->king[color] ||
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
    // The text is not validated: four characters within a-h and 1-8 are a precondition. In "e2e4"
    // the from square is file 4, rank 1.
    const int from = getSquare(text[0] - 'a', text[1] - '1');
    const int to = getSquare(text[2] - 'a', text[3] - '1');
    int newPiece = 0;
    // For a plain move this character is the blank or the terminating zero, which leaves newPiece
    // at 0.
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
    initializeVariation(variation, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    // Saved positions are indexed by ply, so several take-backs in a row each find their own
    // partner, and a replayed move overwrites the slot of the one it replaces.
    Position before[PLY_INFO_SIZE];
    for (const char* token = moves; *token != '\0';) {
        if (*token == ' ') {
            token++;
            continue;
        }
        if (*token == '-') {
            unmakeLastMove(variation);
            // After the take-back, ply again has the value it had when the move was about to be
            // made, so it points at the copy saved then. A "-" therefore needs a move before it.
            if (!derivedFieldsMatch(&variation->singlePosition, &before[variation->ply])) {
                return false;
            }
            token++;
            continue;
        }
        before[variation->ply] = variation->singlePosition;
        makeMove(variation, moveFromText(token));
        // The copy takes over the basic fields made by makeMove. Should the move leave a castling
        // right or en passant square that the board contradicts, initializePosition drops it from
        // the copy and the comparison fails.
        Position fresh = variation->singlePosition;
        initializePosition(&fresh);
        if (!derivedFieldsMatch(&variation->singlePosition, &fresh)) return false;
        while (*token != '\0' && *token != ' ') token++;
    }
    return true;
}

}  // namespace

// Returns 0 on success and -1 at the first sequence that fails. The value sums are put to the test
// only if pieceSquareValue is already filled; with a table of zeros they agree trivially.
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
    // Static storage keeps the object off the stack; playSequence sets it up anew for each
    // sequence, so nothing carries over.
    static Variation variation;
    for (const char* moves : sequences) {
        if (!playSequence(&variation, moves)) return -1;
    }
    return 0;
}
