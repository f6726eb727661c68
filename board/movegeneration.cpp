/*
 * Produces and orders chess moves in stages: a Movelist walks one script of moveGenerationStage,
 * and getNextMoveStaged fills the list for the next stage only when the current one is used up.
 * The full capture stage saves the target sets of pieces and king, which the quiet and check
 * stages read, so it has to run before them on the same position. Moves carry their ordering value
 * in the upper 16 bits. Static exchange, legality tests, game result and text dumps work on the
 * same Position. initializeModuleMovegeneration must fill the tables first.
 */
#include "board/movegeneration.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "board/io.h"
#include "board/tools.h"

// All stage scripts laid end to end; a list's currentStage is an index into it. A script opens
// with PRESET, under which the hash move is handed out, and closes with END.
int moveGenerationStage[MOVE_GENERATION_STAGES];
// Rank of a piece code from 1 to 6 for capture ordering, 0 for codes without a piece; both colours
// of a type share it.
int pieceOrder[16];
// Ordering value by promotion piece: high for the queen, lowered by VALUEOFFSET_BAD_MOVE for the
// other three, 0 for the remaining codes.
int promotionPieceValue[16];

namespace {

// Read in place of a missing history table, so that every ordering value
// is defined (all quiet moves then keep their order of generation).
const std::uint16_t zeroHistory[HISTORY_SIZE] = {};

// The fallback table makes the lookup valid for lists built without a history, so the generators
// need no test for null.
inline const std::uint16_t* historyOf(const Movelist* list) {
    return list->historyValue != nullptr ? list->historyValue : zeroHistory;
}

// The material part of a move's history index, the same for all moves of
// a position.
inline int historyMaterialIndex(const Position* position) {
    // numberOfPieces counts king and pawns too, hence the subtraction.
    int white = position->numberOfPieces[WHITE] - position->numberOfPawns[WHITE] - 1;
    int black = position->numberOfPieces[BLACK] - position->numberOfPawns[BLACK] - 1;
    // Promotions can lift a side above seven officers, so both counts are capped. The white part
    // then ends at 64 * 7 = 448, below the black step of 512, and 64 values stay free for the
    // target square: 3 against 2 gives 192 + 1024 = 1216.
    white = white < 7 ? white : 7;
    black = black < 7 ? black : 7;
    return 64 * white + 512 * black;
}

// History entries are unsigned; the offset moves them down onto the signed scale shared with the
// other ordering values.
inline int historyMoveValue(const std::uint16_t* history, int pieceBase, int to) {
    return history[pieceBase + to] - VALUEOFFSET_HISTORY_MOVE;
}

inline Bitboard squareMask(int square) { return minValue[square]; }

// Appends without sorting; a full list drops the move.
inline void appendMove(Movelist* list, Move move) {
    if (list->numberOfMoves < MAX_MOVES) list->moves[list->numberOfMoves++] = move;
}

// Keeps moves for the bad-capture stage in order of arrival; a full array drops the newcomer.
inline void appendBadCapture(Movelist* list, Move move) {
    if (list->numberOfBadCaptures < MAX_MOVES) {
        list->badCaptures[list->numberOfBadCaptures++] = move;
    }
}

// Inserts the move behind every listed move whose value is greater than or
// equal to its own, so equal values keep the order in which they came.
inline void insertMove(Movelist* list, Move move) {
    int i = list->numberOfMoves;
    if (i >= MAX_MOVES) return;
    const int value = getSignedMoveValue(move);
    Move* moves = list->moves;
    // Strictly lower values move up one slot: 5 put into 9, 5, 2 gives 9, 5, 5, 2 with the
    // newcomer third.
    while (i > 0 && getSignedMoveValue(moves[i - 1]) < value) {
        moves[i] = moves[i - 1];
        i--;
    }
    moves[i] = move;
    list->numberOfMoves++;
}

// Captures: a scan from the front that a sentinel of the next lower value,
// written one slot behind the last move, ends without a bound test.
inline void insertCapture(Movelist* list, Move move) {
    const int count = list->numberOfMoves;
    if (count >= MAX_MOVES) return;
    const int value = getSignedMoveValue(move);
    Move* moves = list->moves;
    // The slot behind the last move exists because count is below MAX_MOVES. With 29, 17 listed
    // and 17 arriving, the sentinel is 16, the scan stops at slot 2 and the new move overwrites
    // it; in other cases the shift does. The list must already be in descending order.
    moves[count] = static_cast<Move>(value - 1) << 16;
    int i = 0;
    while (getSignedMoveValue(moves[i]) >= value) i++;
    for (int j = count; j > i; j--) moves[j] = moves[j - 1];
    moves[i] = move;
    list->numberOfMoves = count + 1;
}

inline void saveTargets(Movelist* list, int square, Bitboard targets) {
    // A full array drops the set, as the lists do with moves.
    if (list->numberOfSavedTargets < MAX_SAVED_TARGETS) {
        TargetSet& entry = list->savedTargets[list->numberOfSavedTargets++];
        entry.square = square;
        entry.targets = targets;
    }
}

// Stable: a move passes only those of strictly lower value.
void sortByDescendingValue(Move* moves, int count) {
    for (int i = 1; i < count; i++) {
        const Move move = moves[i];
        const int value = getSignedMoveValue(move);
        int j = i;
        while (j > 0 && getSignedMoveValue(moves[j - 1]) < value) {
            moves[j] = moves[j - 1];
            j--;
        }
        moves[j] = move;
    }
}

// The hash move's target leaves the set of the man on its origin.
inline Bitboard withoutMove(Bitboard targets, int square, Move move) {
    // Keeps the hash move from being given twice, as the PRESET stage has already handed it out.
    return getFromSquare(move) == square ? targets & ~squareMask(getToSquare(move)) : targets;
}

inline Bitboard pieceAttacks(int piece, int square, Bitboard occupancy) {
    // The sets include squares held by own men; callers mask them. A pawn keeps its colour in the
    // table index because the capture direction depends on it, and its pushes are not part of the
    // set.
    switch (pieceType(piece)) {
        case KNIGHT: return generalMoves[KNIGHT][square];
        case BISHOP: return getMagicBishopMoves(square, occupancy);
        case ROOK: return getMagicRookMoves(square, occupancy);
        case QUEEN: return getMagicQueenMoves(square, occupancy);
        case KING: return generalMoves[KING][square];
        default: return generalMoves[piece][square];  // pawn capture squares
    }
}

inline Bitboard kingTargets(const Position* position, int color) {
    const int square = position->king[color];
    Bitboard targets = generalMoves[KING][square];
    // Castling appears as a king target two files away. Rights and occupancy are all that is
    // looked at; attacked squares show up when the move is made.
    if ((position->castlingRights & castlingsOfColor[color]) != 0) {
        targets |= getCastlingMoves(color, position->castlingRights, position->allPieces);
    }
    return targets;
}

inline Bitboard captureTargets(const Position* position, int color) {
    // Used for pawns only: to them the en passant square counts as if an enemy man stood there.
    Bitboard targets = position->piecesOfColor[opponent(color)];
    if (position->enPassantSquare != NO_SQUARE) targets |= squareMask(position->enPassantSquare);
    return targets;
}

inline bool onLastRank(int color, int square) {
    return rank(square) == (color == WHITE ? RANK_8 : RANK_1);
}

// ------------------------------------------------------------ capture stages

// Promotions of the pawns on the seventh rank, then the other pawns'
// captures: the first two steps of both capture generators.
void generatePawnSpecials(Movelist* list) {
    const Position* position = list->position;
    const int color = position->activeColor;
    const Bitboard pawns = position->piecesOfType[PAWN | color];
    const Bitboard targets = captureTargets(position, color);
    const Bitboard empty = ~position->allPieces;
    const int forward = color == WHITE ? 8 : -8;

    Bitboard candidates = pawns & promotionCandidates[color];
    while (candidates != 0) {
        const int square = getNextSquare(&candidates);
        // The hash move is not masked out here: four promotions share from and to, and clearing
        // the square would lose the other three. addPromotions compares whole moves instead.
        const Bitboard promotionTargets =
            (squareMask(square + forward) & empty) | (generalMoves[PAWN | color][square] & targets);
        if (promotionTargets != 0) addPromotions(list, square, promotionTargets);
    }

    Bitboard capturers = pawns & ~promotionCandidates[color];
    while (capturers != 0) {
        const int square = getNextSquare(&capturers);
        const Bitboard captures = generalMoves[PAWN | color][square] & targets;
        if (captures != 0) {
            // For en passant the target square is empty: the victim order is 0 and the value
            // negative, which puts it behind captures of men on the board, whose value is at least
            // 6 - 6 = 0.
            addCaptures(list, position, square, withoutMove(captures, square, list->hashMove));
        }
    }
}

// Pushes of the pawns off the seventh rank, saved for the quiet and checks
// stages.
void savePawnPushes(Movelist* list) {
    // Appends to the saved sets, which are cleared only when a list is set up. A script may
    // therefore run the quiet stage or one checks stage, but not both, or the pushes would come
    // twice.
    const Position* position = list->position;
    const int color = position->activeColor;
    Bitboard pawns = position->piecesOfType[PAWN | color] & ~promotionCandidates[color];
    while (pawns != 0) {
        const int square = getNextSquare(&pawns);
        const Bitboard pushes = getPawnAdvances(color, square, position->allPieces);
        if (pushes != 0) saveTargets(list, square, withoutMove(pushes, square, list->hashMove));
    }
}

// The target squares that the offered killers take from the man on square.
inline Bitboard killerTargetsFrom(const Movelist* list, int square) {
    Bitboard excluded = 0;
    if (list->plyInfo == nullptr) return 0;
    for (int slot = 0; slot < 4; slot++) {
        // A flag is set only for a killer really handed out, so one that was refused stays among
        // the quiet moves.
        if (list->killerOffered[slot] == 0) continue;
        const Move killer = slot < 2 ? list->plyInfo->killerMove[slot]
                                     : list->plyInfo->ancestorKillerMove[slot - 2];
        if (getFromSquare(killer) == square) excluded |= squareMask(getToSquare(killer));
    }
    return excluded;
}

inline bool anyKillerOffered(const Movelist* list) {
    // Reads the four one-byte flags as one word; memcpy does so without breaking alignment or
    // aliasing rules.
    std::uint32_t flags;
    std::memcpy(&flags, list->killerOffered, sizeof flags);
    return flags != 0;
}

// ------------------------------------------------------------ picker stages

bool killerCanBeOffered(const Movelist* list, Move killer) {
    const Position* position = list->position;
    const int from = getFromSquare(killer);
    const int to = getToSquare(killer);
    const int piece = position->piece[from];
    // The cheap tests first: an empty slot (NO_MOVE) fails the piece test
    // unless a1 is empty, and then fails the pseudo-legality test.
    if (position->piece[to] != NO_PIECE) return false;
    // A stored killer carries the code of its moving piece in the value field. A different man on
    // from now means the move belongs to another position.
    if (piece != getSignedMoveValue(killer)) return false;
    // Captures had their stage before, en passant among them, though its target square is empty.
    if (pieceIsPawn(piece) && to == position->enPassantSquare) return false;
    if (movesAreEqual(killer, list->hashMove)) return false;
    return moveIsPseudoLegal(position, killer) != 0;
}

void offerKiller(Movelist* list, int slot, Move killer, int value) {
    if (killerCanBeOffered(list, killer)) {
        // The piece code in the value field is replaced by a plain rank; list order alone decides
        // here, as the picker does not sort.
        list->moves[list->numberOfMoves++] = (killer & 0xFFFF) | (static_cast<Move>(value) << 16);
        list->killerOffered[slot] = 1;
    }
}

void enterKillerStage(Movelist* list) {
    // Cleared first, even when there are no killers to offer, because later stages read the flags.
    std::memset(list->killerOffered, 0, sizeof list->killerOffered);
    list->nextMove = 0;
    list->numberOfMoves = 0;
    const PlyInfo* info = list->plyInfo;
    if (info == nullptr) return;
    offerKiller(list, 0, info->killerMove[0], 4);
    offerKiller(list, 1, info->killerMove[1], 3);
    // The ancestor's killers stand in only when neither own killer can be offered.
    if (list->killerOffered[0] == 0 && list->killerOffered[1] == 0) {
        offerKiller(list, 2, info->ancestorKillerMove[0], 2);
        offerKiller(list, 3, info->ancestorKillerMove[1], 1);
    }
}

void enterBadCaptureStage(Movelist* list) {
    // Underpromotions come first, since they were stored during generation; losing captures follow
    // in the order the picker turned them down.
    list->numberOfMoves = list->numberOfBadCaptures;
    list->nextMove = 0;
    std::memcpy(list->moves, list->badCaptures,
                sizeof(Move) * static_cast<std::size_t>(list->numberOfBadCaptures));
}

// Each generating stage overwrites moves and sets nextMove to 0, so it may be entered only when
// the previous moves are used up.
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
        default: break;  // PRESET and END
    }
}

// ------------------------------------------------------------ pins and checks

// Men of the colour that alone stand between their king and an enemy
// slider on the slider's line.
Bitboard getPinnedMen(const Position* position, int color) {
    const int king = position->king[color];
    const int enemy = opponent(color);
    const Bitboard own = position->piecesOfColor[color];
    const Bitboard enemies = position->piecesOfColor[enemy];
    const Bitboard queens = position->piecesOfType[QUEEN | enemy];
    Bitboard pinners =
        (generalMoves[ROOK][king] & (position->piecesOfType[ROOK | enemy] | queens)) |
        (generalMoves[BISHOP][king] & (position->piecesOfType[BISHOP | enemy] | queens));
    Bitboard pinned = 0;
    while (pinners != 0) {
        const int square = getNextSquare(&pinners);
        const Bitboard between = squaresBetween[square][king];
        const Bitboard ownBetween = between & own;
        // Rook e8, king e1, own knight e4: the squares between hold that one own man, so it is
        // pinned. A second own man on e6 leaves two bits and pins neither.
        if ((between & enemies) == 0 && ownBetween != 0 && (ownBetween & (ownBetween - 1)) == 0) {
            pinned |= ownBetween;
        }
    }
    return pinned;
}

}  // namespace

// ---------------------------------------------------------------- lists

void initMovelist(Movelist* list, Position* position) {
    // The move arrays are left as they are; the zero counts are what makes the list empty. Lists
    // filled by hand, as in getLegalMoves, start from here too.
    list->position = position;
    list->plyInfo = nullptr;
    list->historyValue = nullptr;
    list->numberOfMoves = 0;
    list->numberOfBadCaptures = 0;
    list->nextMove = 0;
    list->numberOfSavedTargets = 0;
    list->hashMove = NO_MOVE;
    list->currentStage = MG_SCHEME_CHECKS;
    std::memset(list->killerOffered, 0, sizeof list->killerOffered);
}

void initCheckMovelist(Movelist* list, Position* position, std::uint16_t* historyValue) {
    initMovelist(list, position);
    // Must follow initMovelist, which clears historyValue.
    list->historyValue = historyValue;
}

namespace {

void initSearchMovelist(Movelist* list, Position* position, PlyInfo* plyInfo,
                        std::uint16_t* historyValue, Move hashMove, std::uint8_t inCheck,
                        int scheme) {
    list->position = position;
    list->plyInfo = plyInfo;
    list->historyValue = historyValue;
    list->hashMove = hashMove;
    list->numberOfMoves = 0;
    list->numberOfBadCaptures = 0;
    list->nextMove = 0;
    list->numberOfSavedTargets = 0;
    // In check the hash move is not put in front: generateEscapes produces it again and sorts it
    // first by its value, so presetting it would yield it twice.
    if (inCheck) {
        list->currentStage = MG_SCHEME_ESCAPE;
    } else {
        list->currentStage = scheme;
        // Handed out by the picker under PRESET without a test, so the caller answers for its
        // being playable.
        if (hashMove != NO_MOVE) {
            list->moves[0] = hashMove;
            list->numberOfMoves = 1;
        }
    }
}

}  // namespace

void initStandardMovelist(Movelist* list, Position* position, PlyInfo* plyInfo,
                          std::uint16_t* historyValue, Move hashMove, std::uint8_t inCheck) {
    initSearchMovelist(list, position, plyInfo, historyValue, hashMove, inCheck,
                       MG_SCHEME_STANDARD);
}

void initPreQuiescenceMovelist(Movelist* list, Position* position, PlyInfo* plyInfo,
                               std::uint16_t* historyValue, Move hashMove,
                               std::uint8_t inCheck) {
    initSearchMovelist(list, position, plyInfo, historyValue, hashMove, inCheck,
                       MG_SCHEME_PRE_QUIESCENCE);
}

void initQuiescenceMovelist(Movelist* list, Position* position, PlyInfo* plyInfo,
                            std::uint16_t* historyValue, int restDepth, std::uint8_t inCheck) {
    // Quiescence lists take no hash move. Unless the side is in check, a restDepth of zero or more
    // picks the script that goes on to checks.
    initSearchMovelist(list, position, plyInfo, historyValue, NO_MOVE, inCheck,
                       restDepth >= 0 ? MG_SCHEME_QUIESCENCE_WITH_CHECKS : MG_SCHEME_QUIESCENCE);
    // A script without a killer stage does not clear the flags, while a checks stage reads them,
    // so they are cleared here.
    std::memset(list->killerOffered, 0, sizeof list->killerOffered);
}

// Negative when a has the higher value, so a library sort puts high values first.
int compareMoves(const Move* a, const Move* b) {
    return getSignedMoveValue(*b) - getSignedMoveValue(*a);
}

void sortMoves(Movelist* list) {
    const int count = list->numberOfMoves < MAX_MOVES ? list->numberOfMoves : MAX_MOVES;
    sortByDescendingValue(list->moves, count);
}

void initializeMoveValues(Movelist* list) {
    for (int i = 0; i < list->numberOfMoves && i < MAX_MOVES; i++) {
        // Falling values freeze the present order under a later sort: slots 0, 1 and 2 get -30001,
        // -30002 and -30003, and a move given a higher value afterwards rises above them.
        setMoveValue(&list->moves[i], -30001 - i);
    }
}

// ---------------------------------------------------------------- picker

Move getNextMoveStaged(Movelist* list) {
    for (;;) {
        while (list->nextMove < list->numberOfMoves) {
            const Move move = list->moves[list->nextMove++];
            const int kind = moveGenerationStage[list->currentStage];
            if (kind == MG_STAGE_CAPTURES || kind == MG_STAGE_CAPTURES_PURE) {
                const Position* position = list->position;
                // Taking a man of equal or higher value cannot lose material even if the capturer
                // is lost, so seeMove runs only when this cheap test fails.
                if (basicValue[position->piece[getFromSquare(move)]] <=
                        basicValue[position->piece[getToSquare(move)]] ||
                    seeMove(list->position, move) >= 0) {
                    return move;
                }
                // Held back for the bad-capture stage; a script without that stage does not return
                // it.
                appendBadCapture(list, move);
            } else if (kind == MG_STAGE_SAFE_CHECKS) {
                // A losing check is dropped for good, not put off.
                if (seeMove(list->position, move) >= 0) return move;
            } else {
                return move;
            }
        }
        // An ended scheme stays ended: never step past its END entry.
        if (moveGenerationStage[list->currentStage] == MG_STAGE_END) return NO_MOVE;
        // Stepping before reading means the PRESET entry itself is not generated for: its one
        // possible move was put in place at set-up.
        const int kind = moveGenerationStage[++list->currentStage];
        if (kind == MG_STAGE_END) return NO_MOVE;
        enterStage(list, kind);
    }
}

// ---------------------------------------------------------------- generators

void addPromotions(Movelist* list, int from, Bitboard targets) {
    const Position* position = list->position;
    static const int underPromotions[3] = {ROOK, BISHOP, KNIGHT};
    while (targets != 0) {
        const int to = getNextSquare(&targets);
        // An empty target has order 0, so a plain push gets no bonus.
        const int victimBonus = 6 * pieceOrder[position->piece[to]];
        const Move queen = getMove(from, to, QUEEN, promotionPieceValue[QUEEN] + victimBonus);
        if (!movesAreEqual(queen, list->hashMove)) insertMove(list, queen);
        for (const int newPiece : underPromotions) {
            // Underpromotions bypass the sorted list and wait with the bad captures, so scripts
            // without that stage leave them out.
            const Move move = getMove(from, to, newPiece, promotionPieceValue[newPiece] + victimBonus);
            if (!movesAreEqual(move, list->hashMove)) appendBadCapture(list, move);
        }
    }
}

void addCaptures(Movelist* list, const Position* position, int from, Bitboard targets) {
    const int moverOrder = pieceOrder[position->piece[from]];
    while (targets != 0) {
        const int to = getNextSquare(&targets);
        // With orders 1 to 6 the victim outweighs the capturer: victim 5 taken by 1 gives 29 and
        // by 6 gives 24, still above victim 4 taken by 1 with 23.
        const int value = static_cast<std::int16_t>(6 * pieceOrder[position->piece[to]] - moverOrder);
        insertCapture(list, getMove(from, to, 0, value));
    }
}

namespace {

// The capture stages; the full one also keeps every man's targets for the
// quiet and check stages that follow it.
template <bool SAVE_TARGETS>
void generateCaptureStage(Movelist* list) {
    const Position* position = list->position;
    const int color = position->activeColor;
    const Bitboard all = position->allPieces;
    const Bitboard enemies = position->piecesOfColor[opponent(color)];
    const Move hashMove = list->hashMove;

    list->nextMove = 0;
    list->numberOfMoves = 0;
    list->numberOfBadCaptures = 0;
    generatePawnSpecials(list);

    Bitboard pieces = getOrdinaryPieces(position, color);
    while (pieces != 0) {
        const int square = getNextSquare(&pieces);
        const Bitboard targets =
            withoutMove(pieceAttacks(position->piece[square], square, all), square, hashMove);
        // Saved whole, with enemy and own squares still in it; each later stage applies its own
        // mask.
        if (SAVE_TARGETS) saveTargets(list, square, targets);
        if ((targets & enemies) != 0) addCaptures(list, position, square, targets & enemies);
    }

    const int king = position->king[color];
    // Castling is never a capture, so the pure stage, which saves nothing, spares the look-up.
    const Bitboard kingMoves =
        SAVE_TARGETS ? kingTargets(position, color) : generalMoves[KING][king];
    const Bitboard targets = withoutMove(kingMoves, king, hashMove);
    if (SAVE_TARGETS) saveTargets(list, king, targets);
    if ((targets & enemies) != 0) addCaptures(list, position, king, targets & enemies);
}

}  // namespace

void generateSpecialMoves(Movelist* list) { generateCaptureStage<true>(list); }

// Saves no targets, so a quiet or checks stage that follows it in a script would find pawn pushes
// alone.
void generateSpecialMovesPure(Movelist* list) { generateCaptureStage<false>(list); }

void generateRestMoves(Movelist* list) {
    const Position* position = list->position;
    // Pushes join the sets saved by generateSpecialMoves, so pieces come first, then the king,
    // then pawns, which settles the order among equal history values.
    savePawnPushes(list);
    list->nextMove = 0;
    list->numberOfMoves = 0;

    const std::uint16_t* history = historyOf(list);
    const int materialIndex = historyMaterialIndex(position);
    const Bitboard empty = ~position->allPieces;
    const bool killersOffered = anyKillerOffered(list);

    for (int i = 0; i < list->numberOfSavedTargets; i++) {
        const int square = list->savedTargets[i].square;
        // Keeps the empty targets alone, since captures had their stage; castling survives as a
        // king target on an empty square.
        Bitboard targets = list->savedTargets[i].targets & empty;
        if (killersOffered) targets &= ~killerTargetsFrom(list, square);
        if (targets == 0) continue;
        // Fixed per man, so the inner loop adds only the target square to reach the history entry.
        const int pieceBase = pieceIndex[position->piece[square]] + materialIndex;
        std::uint8_t squares[64];
        const int count = getSetSquares(targets, squares);
        for (int j = 0; j < count; j++) {
            const int to = squares[j];
            insertMove(list, getMove(square, to, 0, historyMoveValue(history, pieceBase, to)));
        }
    }
}

// Finds checking moves among the saved targets by working outward from the enemy king: the squares
// where a man of each type would attack him, and own men whose departure opens a line. A non-zero
// admitCaptures lets captures in; zero keeps to empty squares.
void generateChecks(Movelist* list, int admitCaptures) {
    const Position* position = list->position;
    const int color = position->activeColor;
    const Bitboard all = position->allPieces;
    const Bitboard own = position->piecesOfColor[color];
    savePawnPushes(list);
    list->nextMove = 0;
    list->numberOfMoves = 0;

    const int enemyKing = position->king[opponent(color)];
    const Bitboard rookLines = getMagicRookMoves(enemyKing, all);
    const Bitboard bishopLines = getMagicBishopMoves(enemyKing, all);
    // Pawn attacks mirror: the squares an enemy pawn on the king's square would attack are those
    // from which our pawn checks.
    const Bitboard pawnChecks = generalMoves[PAWN | opponent(color)][enemyKing];
    const Bitboard allowed = admitCaptures ? ~own : ~all;
    const Bitboard ownQueens = position->piecesOfType[QUEEN | color];
    const Bitboard ownOrthogonals = position->piecesOfType[ROOK | color] | ownQueens;
    const Bitboard ownDiagonals = position->piecesOfType[BISHOP | color] | ownQueens;

    const std::uint16_t* history = historyOf(list);
    const int materialIndex = historyMaterialIndex(position);
    const bool killersOffered = anyKillerOffered(list);

    for (int i = 0; i < list->numberOfSavedTargets; i++) {
        const int square = list->savedTargets[i].square;
        const Bitboard usable = list->savedTargets[i].targets & allowed;
        const int piece = position->piece[square];
        Bitboard checks = 0;
        bool discovers = false;

        if (testSquare(rookLines, square)) {
            // Cut to the occupied squares seen from square, beyond holds one man at most: the
            // first one behind the candidate on the king's line.
            Bitboard beyond =
                getSquaresBehind(square, enemyKing) & getMagicRookMoves(square, all) & all;
            if ((beyond & ownOrthogonals) != 0) {
                // A move off the line uncovers the slider whatever the man is; squares between
                // king and slider are taken out because there the line stays shut. With king e8,
                // our knight e5, our rook e1 and the file otherwise empty, all the knight's moves
                // check.
                checks = usable & ~squaresBetween[enemyKing][getNextSquare(&beyond)];
                discovers = true;
            }
        } else if (testSquare(bishopLines, square)) {
            Bitboard beyond =
                getSquaresBehind(square, enemyKing) & getMagicBishopMoves(square, all) & all;
            if ((beyond & ownDiagonals) != 0) {
                checks = usable & ~squaresBetween[enemyKing][getNextSquare(&beyond)];
                discovers = true;
            }
        }
        if (!discovers) {
            switch (pieceType(piece)) {
                // The king's own lines give the squares from which a slider sees him with the
                // board as it stands.
                case ROOK: checks = usable & rookLines; break;
                case KNIGHT: checks = usable & generalMoves[KNIGHT][enemyKing]; break;
                case BISHOP: checks = usable & bishopLines; break;
                case PAWN: checks = usable & pawnChecks; break;
                case QUEEN: checks = usable & (rookLines | bishopLines); break;
                default: break;
            }
        }
        if (pieceIsKing(piece)) {
            // What is left after the ordinary steps is castling.
            Bitboard castlings = usable & ~generalMoves[KING][square];
            while (castlings != 0) {
                const int destination = getNextSquare(&castlings);
                // The rook lands midway between the king's squares, and the king is lifted from
                // his old square as the rook may check across it.
                const int rookSquare = (square + destination) / 2;
                if (testSquare(getMagicRookMoves(rookSquare, all & ~squareMask(square)),
                               enemyKing)) {
                    checks |= squareMask(destination);
                }
            }
        }
        if (checks == 0) continue;
        checks = withoutMove(checks, square, list->hashMove);
        if (killersOffered) checks &= ~killerTargetsFrom(list, square);
        const int pieceBase = pieceIndex[piece] + materialIndex;
        while (checks != 0) {
            const int to = getNextSquare(&checks);
            insertMove(list, getMove(square, to, 0, historyMoveValue(history, pieceBase, to)));
        }
    }
}

void generateDangerousPawnAdvances(Movelist* list) {
    const Position* position = list->position;
    const int color = position->activeColor;
    const int forward = color == WHITE ? 8 : -8;
    list->nextMove = 0;
    list->numberOfMoves = 0;

    const std::uint16_t* history = historyOf(list);
    const int pieceBase = pieceIndex[PAWN | color] + historyMaterialIndex(position);
    // A push from White's sixth or Black's third rank puts the pawn one step from promotion. The
    // sets saved earlier are not used, so the stage works on its own.
    Bitboard pawns =
        position->piecesOfType[PAWN | color] & squaresOfRank[color == WHITE ? RANK_6 : RANK_3];
    while (pawns != 0) {
        const int square = getNextSquare(&pawns);
        const int to = square + forward;
        if (position->piece[to] != NO_PIECE) continue;
        const Move move = getMove(square, to, 0, historyMoveValue(history, pieceBase, to));
        if (!movesAreEqual(move, list->hashMove)) insertMove(list, move);
    }
}

// For a side in check: king steps, captures of a lone checker, en passant, and men put in between.
// Pins are not looked at, so a listed move may still be illegal and needs moveIsLegal or a king
// test after making.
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
    const int kingBase = pieceIndex[position->piece[king]] + materialIndex;
    while (steps != 0) {
        const int to = getNextSquare(&steps);
        if (getDirectAttackers(position, to, enemy, all & ~kingMask) != 0) continue;
        const int victim = position->piece[to];
        // The king counts as a capturer of the highest order, 6: taking a man of order 3 gives 18
        // - 6 = 12.
        const int value = victim != NO_PIECE ? 6 * pieceOrder[victim] - 6
                                             : historyMoveValue(history, kingBase, to);
        appendMove(list, getMove(king, to, 0, value));
    }

    // Two checkers cannot both be met by one capture or one block, so a double check leaves the
    // king steps alone.
    if (checkers != 0 && (checkers & (checkers - 1)) == 0) {
        Bitboard checkerSet = checkers;
        const int checker = getNextSquare(&checkerSet);
        const int victim = position->piece[checker];
        const int victimOrder = pieceOrder[victim];

        // The king's capture of the checker is already dealt with among his steps.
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
            int value = 6 * victimOrder - pieceOrder[mover];
            // The exchange is worked out only if the capturer is worth more than the checker; a
            // loss then lowers the move but keeps it, since it may be the one legal escape.
            if (basicValue[mover] > basicValue[victim] && seeMove(position, move) < 0) {
                value -= VALUEOFFSET_BAD_MOVE;
            }
            appendMove(list, getMove(from, checker, 0, value));
        }

        const int enPassantSquare = position->enPassantSquare;
        // Taking en passant removes the checking pawn from a square other than the target, so it
        // is not among the captures above. The enemy pawn's capture pattern, read from the en
        // passant square, finds our pawns.
        if (enPassantSquare != NO_SQUARE && pieceIsPawn(victim)) {
            Bitboard pawns =
                generalMoves[PAWN | enemy][enPassantSquare] & position->piecesOfType[PAWN | color];
            while (pawns != 0) {
                const int from = getNextSquare(&pawns);
                appendMove(list, getMove(from, enPassantSquare, 0, basicValue[PAWN | color]));
            }
        }

        // Only a slider leaves squares to step into; a knight or pawn check cannot be blocked.
        if (pieceIsSlider(victim)) {
            Bitboard between = squaresBetween[checker][king];
            while (between != 0) {
                const int square = getNextSquare(&between);
                Bitboard movers = getInterestedPieces(position, square, color) & ~kingMask;
                while (movers != 0) {
                    const int from = getNextSquare(&movers);
                    const int mover = position->piece[from];
                    // A pawn pushed to the last rank as a shield promotes. All four pieces are
                    // listed; the queen ranks high only if the exchange does not lose material.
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
                    // Blocks that lose material get the bad-move offset, and the higher the man's
                    // order, the lower they sink.
                    const int value =
                        seeMove(position, move) >= 0
                            ? historyMoveValue(history, pieceIndex[mover] + materialIndex, square)
                            : -VALUEOFFSET_BAD_MOVE - pieceOrder[mover];
                    appendMove(list, getMove(from, square, 0, value));
                }
            }
        }
    }

    // The hash move was left in the list, so raising its value to 32000, near the top of the
    // 16-bit field, is what brings it to the front. With a single move there is nothing to
    // reorder.
    if (list->hashMove != NO_MOVE && list->numberOfMoves >= 2) {
        for (int i = 0; i < list->numberOfMoves; i++) {
            if (movesAreEqual(list->moves[i], list->hashMove)) {
                setMoveValue(&list->moves[i], 32000);
                break;
            }
        }
    }
    // The moves were only appended so far; one stable sort orders them and keeps king steps ahead
    // among equal values.
    sortByDescendingValue(list->moves, list->numberOfMoves);
}

// ---------------------------------------------------------------- exchange

int seeMoveRec(Position* position, Move move, Bitboard attackers[2], int floor) {
    // Plays out the exchange on one square, each side taking with its cheapest man. It alters
    // attackers and the position's piece[to], allPieces and enPassantSquare and does not put them
    // back, so the caller has to restore them or pass a scratch position. piecesOfType stays
    // untouched; the attackers sets tell who is still there.
    const int from = getFromSquare(move);
    const int to = getToSquare(move);
    const int mover = position->piece[from];
    const int color = pieceColor(mover);
    const int other = opponent(color);

    int gain = basicValue[position->piece[to]];
    // Taking the king ends the exchange at once, which charges the side that exposed him with his
    // full value.
    if (pieceIsKing(position->piece[to])) return gain;

    position->piece[to] = mover;
    // Removing the mover opens the line behind it, so a slider standing there can join through the
    // scans below.
    position->allPieces &= ~squareMask(from);
    attackers[color] &= ~squareMask(from);

    const Bitboard queens[2] = {position->piecesOfType[WHITE_QUEEN],
                                position->piecesOfType[BLACK_QUEEN]};
    auto addDiagonals = [&] {
        const Bitboard lines = getMagicBishopMoves(to, position->allPieces) & position->allPieces;
        attackers[WHITE] |= lines & (position->piecesOfType[WHITE_BISHOP] | queens[WHITE]);
        attackers[BLACK] |= lines & (position->piecesOfType[BLACK_BISHOP] | queens[BLACK]);
    };
    auto addOrthogonals = [&] {
        const Bitboard lines = getMagicRookMoves(to, position->allPieces) & position->allPieces;
        attackers[WHITE] |= lines & (position->piecesOfType[WHITE_ROOK] | queens[WHITE]);
        attackers[BLACK] |= lines & (position->piecesOfType[BLACK_ROOK] | queens[BLACK]);
    };
    // A diagonal approach can uncover only a diagonal slider. Everything else is scanned along
    // ranks and files, knight moves too, which does no harm since the scan adds only men that
    // really see to.
    if (_horizontalDistance[from][to] == _verticalDistance[from][to]) {
        addDiagonals();
    } else {
        addOrthogonals();
    }

    // En passant empties a second square, so lines of both kinds may open. The victim stands on
    // the file of to and the rank of from.
    if (to == position->enPassantSquare && pieceIsPawn(mover)) {
        const int taken = getSquare(file(to), rank(from));
        position->allPieces &= ~squareMask(taken);
        addDiagonals();
        addOrthogonals();
        gain += basicValue[position->piece[taken]];
    }

    const int newPiece = getNewPiece(move);
    if (newPiece != 0) {
        // The new piece now stands on to, so a recapture wins its value and not the pawn's.
        gain += basicValue[newPiece | color] - basicValue[PAWN | color];
        position->piece[to] = newPiece | color;
    }

    if (attackers[other] == 0) return gain;
    // The right to take en passant lapses after one move; left set, a later pawn capture on this
    // square would be treated as en passant again.
    position->enPassantSquare = NO_SQUARE;

    static const int recaptureOrder[5] = {PAWN, KNIGHT, BISHOP, ROOK, QUEEN};
    Bitboard recapturers = 0;
    for (const int type : recaptureOrder) {
        recapturers = attackers[other] & position->piecesOfType[type | other];
        if (recapturers != 0) break;
    }
    // The king recaptures only when no other type can.
    if (recapturers == 0) recapturers = attackers[other] & position->piecesOfType[KING | other];
    if (recapturers == 0) return gain;  // the set held only men already gone
    const int recapturer = getNextSquare(&recapturers);
    // A pawn that recaptures on its last rank is taken to become a queen.
    const int promotion =
        pieceIsPawn(position->piece[recapturer]) && onLastRank(other, to) ? QUEEN : 0;

    // The reply gets floor 0 because the opponent may decline to recapture. With pawn 1 and rook 5
    // as sample values, a rook taking a pawn guarded by a pawn has gain 1 and reply 5: -4,
    // returned as it is if floor is lower, or as 0 at floor 0.
    const int reply = seeMoveRec(position, getMove(recapturer, to, promotion, 0), attackers, 0);
    return gain - reply > floor ? gain - reply : floor;
}

// ---------------------------------------------------------------- tests

int moveIsPseudoLegal(const Position* position, Move move) {
    const int from = getFromSquare(move);
    const int to = getToSquare(move);
    const int newPiece = getNewPiece(move);
    const int piece = position->piece[from];
    const int color = position->activeColor;
    // An empty origin is sorted out before its colour is asked. Killers stored at other positions
    // reach this test, so nothing about the squares can be taken for granted.
    if (piece == NO_PIECE || pieceColor(piece) != color) return 0;

    if (pieceIsPawn(piece) && testSquare(promotionCandidates[color], from)) {
        if (newPiece != QUEEN && newPiece != ROOK && newPiece != BISHOP && newPiece != KNIGHT) {
            return 0;
        }
    } else if (newPiece != 0) {
        return 0;
    }

    const Bitboard all = position->allPieces;
    Bitboard targets;
    if (pieceIsPawn(piece)) {
        // Own men are still in this set and go out with the mask below; the empty en passant
        // square has to be added by hand.
        Bitboard capturable = all;
        if (position->enPassantSquare != NO_SQUARE) {
            capturable |= squareMask(position->enPassantSquare);
        }
        targets = (generalMoves[piece][from] & capturable) | getPawnAdvances(color, from, all);
    } else {
        targets = pieceAttacks(piece, from, all);
    }
    targets &= ~position->piecesOfColor[color];
    if (pieceIsKing(piece) && (position->castlingRights & castlingsOfColor[color]) != 0) {
        targets |= getCastlingMoves(color, position->castlingRights, all);
    }
    return testSquare(targets, to);
}

int moveIsLegal(const Position* position, Move move) {
    if (!moveIsPseudoLegal(position, move)) return 0;
    // Played on a scratch Variation, since position is const; after the move the mover is the
    // passive side.
    Variation scratch;
    setBasePosition(&scratch, position);
    // The mask strips the ordering value and leaves squares and promotion piece.
    const int castlingFailed = makeMove(&scratch, move & 0xFFFF);
    const int legal = castlingFailed == 0 && passiveKingIsSafe(&scratch.singlePosition) ? 1 : 0;
    unmakeLastMove(&scratch);
    return legal;
}

int getNumberOfPieceMoves(const Position* position, int color, int limit) {
    const Bitboard own = position->piecesOfColor[color];
    // Pinned men count as having no moves, even along the pin line.
    Bitboard pieces = getOrdinaryPieces(position, color) & ~getPinnedMen(position, color);
    int total = 0;
    while (pieces != 0) {
        const int square = getNextSquare(&pieces);
        total += getNumberOfSetSquares(
            pieceAttacks(position->piece[square], square, position->allPieces) & ~own);
        if (total >= limit) break;
    }
    return total;
}

int simpleMoveIsCheck(const Position* position, Move move) {
    const int from = getFromSquare(move);
    const int to = getToSquare(move);
    const int piece = position->piece[from];
    const int color = pieceColor(piece);
    const int enemyKing = position->king[opponent(color)];
    const Bitboard all = position->allPieces;

    // Handles one man moving as he is: the promotion piece, the castling rook and an en passant
    // victim are not looked at.
    if (!pieceIsKing(piece) && testSquare(pieceAttacks(piece, to, all), enemyKing)) return 1;

    const Bitboard occupancy = (all | squareMask(to)) & ~squareMask(from);
    const Bitboard queens = position->piecesOfType[QUEEN | color];
    const Bitboard orthogonals = position->piecesOfType[ROOK | color] | queens;
    const Bitboard diagonals = position->piecesOfType[BISHOP | color] | queens;
    Bitboard candidates = 0;
    // Seen from the king, from must be the first man on the line; one standing nearer would keep
    // it shut after the move.
    if (testSquare(getMagicRookMoves(enemyKing, all), from)) {
        candidates = getSquaresBehind(from, enemyKing) & orthogonals;
    } else if (testSquare(getMagicBishopMoves(enemyKing, all), from)) {
        candidates = getSquaresBehind(from, enemyKing) & diagonals;
    }
    while (candidates != 0) {
        const int slider = getNextSquare(&candidates);
        if ((squaresBetween[enemyKing][slider] & occupancy) == 0) return 1;
    }
    return 0;
}

// Stops at the first way out: king steps, capture of the checker, en passant, then blocking. Meant
// for a side in check; with no checker and no king step it returns 0.
int kingCanEscape(const Position* position) {
    const int color = position->activeColor;
    const int enemy = opponent(color);
    const int king = position->king[color];
    const Bitboard kingMask = squareMask(king);
    const Bitboard all = position->allPieces;

    Bitboard steps = generalMoves[KING][king] & ~position->piecesOfColor[color];
    while (steps != 0) {
        const int to = getNextSquare(&steps);
        if (getDirectAttackers(position, to, enemy, all & ~kingMask) == 0) return 1;
    }

    const Bitboard checkers = getDirectAttackers(position, king, enemy, all);
    if (checkers == 0 || (checkers & (checkers - 1)) != 0) return 0;
    Bitboard checkerSet = checkers;
    const int checker = getNextSquare(&checkerSet);
    const Bitboard free = ~getPinnedMen(position, color) & ~kingMask;

    if ((getDirectAttackers(position, checker, color, all) & free) != 0) return 1;

    const int enPassantSquare = position->enPassantSquare;
    if (enPassantSquare != NO_SQUARE && pieceIsPawn(position->piece[checker]) &&
        (generalMoves[PAWN | enemy][enPassantSquare] & position->piecesOfType[PAWN | color] &
         free) != 0) {
        return 1;
    }

    if (pieceIsSlider(position->piece[checker])) {
        Bitboard between = squaresBetween[checker][king];
        while (between != 0) {
            const int square = getNextSquare(&between);
            if ((getInterestedPieces(position, square, color) & free) != 0) return 1;
        }
    }
    return 0;
}

// Searches moves alone, which for a staged list means the current stage, moves already handed out
// included; badCaptures is not searched.
int listContainsMove(const Movelist* list, Move move) {
    for (int i = 0; i < list->numberOfMoves; i++) {
        if (movesAreEqual(list->moves[i], move)) return 1;
    }
    return 0;
}

int listContainsSimpleMove(const Movelist* list, int from, int to) {
    // The low 16 bits compared below hold the promotion piece too, so a promotion between the same
    // squares does not match.
    const Move move = getOrdinaryMove(from, to);
    for (int i = 0; i < list->numberOfMoves; i++) {
        if ((list->moves[i] & 0xFFFF) == move) return 1;
    }
    return 0;
}

void addMoveAtPosition(Movelist* list, Move move, int index) {
    const int count = list->numberOfMoves;
    // An index equal to count appends. An index outside 0 to count or a full list leaves
    // everything unchanged.
    if (index < 0 || index > count || count >= MAX_MOVES) return;
    // The ranges overlap, which memmove allows and memcpy does not.
    std::memmove(&list->moves[index + 1], &list->moves[index],
                 sizeof(Move) * static_cast<std::size_t>(count - index));
    list->moves[index] = move;
    list->numberOfMoves = count + 1;
}

void deleteMoveAtPosition(Movelist* list, int index) {
    const int count = list->numberOfMoves;
    if (index < 0 || index >= count) return;
    // Deleting the last entry moves zero bytes and just lowers the count.
    std::memmove(&list->moves[index], &list->moves[index + 1],
                 sizeof(Move) * static_cast<std::size_t>(count - index - 1));
    list->numberOfMoves = count - 1;
}

// ---------------------------------------------------------------- results

namespace {

// Runs the standard scheme over the working position and keeps the legal
// moves; out may be null to count them only.
int collectLegalMoves(Variation* variation, Movelist* out) {
    Position* position = &variation->singlePosition;
    PlyInfo* plyInfo = &variation->plyInfo[variation->ply];
    // With these two empty the killer stage tries the ancestor's killers instead, so those can
    // come early among the collected moves.
    plyInfo->killerMove[0] = NO_MOVE;
    plyInfo->killerMove[1] = NO_MOVE;

    Movelist list;
    initSearchMovelist(&list, position, plyInfo, variation->historyValue, NO_MOVE, 0,
                       MG_SCHEME_STANDARD);
    int count = 0;
    // The picker yields pseudo-legal moves; moveIsLegal tries each on a scratch board, so the
    // working position keeps its state while the list is still being read.
    for (Move move = getNextMove(&list); move != NO_MOVE; move = getNextMove(&list)) {
        if (!moveIsLegal(position, move)) continue;
        if (out != nullptr && out->numberOfMoves < MAX_MOVES) {
            out->moves[out->numberOfMoves++] = move;
        }
        count++;
    }
    return count;
}

Gameresult makeGameresult(const char* result, const char* reason) {
    Gameresult gameresult;
    // snprintf cuts a text that is longer than the field and still ends it with a zero.
    std::snprintf(gameresult.result, sizeof gameresult.result, "%s", result);
    std::snprintf(gameresult.reason, sizeof gameresult.reason, "%s", reason);
    return gameresult;
}

Gameresult mateResult(const Position* position) {
    return position->activeColor == BLACK ? makeGameresult("1-0", "White mates")
                                          : makeGameresult("0-1", "Black mates");
}

}  // namespace

void getLegalMoves(Variation* variation, Movelist* out) {
    // out must be emptied first, because collectLegalMoves appends to it.
    initMovelist(out, &variation->singlePosition);
    collectLegalMoves(variation, out);
    sortMoves(out);
}

Gameresult getGameresult(Variation* variation) {
    const Position* position = &variation->singlePosition;
    const int clock = position->halfMoveClock;

    // With fewer than four half-moves since the last reset no earlier position can have come back.
    if (clock >= 4) {
        int earlier = (clock - 2) / 2;
        if (earlier > 49) earlier = 49;
        int repetitions = 0;
        for (int k = 0; k < earlier; k++) {
            if (variation->positionHistory[96 - 2 * k] == position->hashValue) repetitions++;
        }
        // Two earlier matches plus the present position make three.
        if (repetitions >= 2) return makeGameresult("1/2-1/2", "Draw by repetion");
    }

    if (clock >= 100) {
        // A mate given on the move that reaches the count still wins.
        if (collectLegalMoves(variation, nullptr) == 0 && !activeKingIsSafe(position)) {
            return mateResult(position);
        }
        return makeGameresult("1/2-1/2", "Draw by 50 move rule");
    }

    if (position->numberOfPieces[WHITE] <= 1 && position->numberOfPieces[BLACK] <= 1) {
        return makeGameresult("1/2-1/2", "Insufficient material");
    }

    // "*" means the game goes on; mate and stalemate are told apart only once no legal move is
    // left.
    if (collectLegalMoves(variation, nullptr) > 0) return makeGameresult("*", "");
    if (!activeKingIsSafe(position)) return mateResult(position);
    return makeGameresult("1/2-1/2", "Stalemate");
}

// ---------------------------------------------------------------- dumps

namespace {

// Eight ranks of eight letters, rank 8 first, then the side to move.
constexpr int DIAGRAM_SIZE = 8 * 9 + 13 + 1;

// Fills the buffer exactly: eight lines of eight letters and a line feed are 72 characters, "White
// to move" and "Black to move" have 13 each, and the zero makes 86.
void writeDiagram(const Position* position, char text[DIAGRAM_SIZE]) {
    int end = 0;
    for (int r = RANK_8; r >= RANK_1; r--) {
        for (int f = FILE_A; f <= FILE_H; f++) text[end++] = pieceName[position->piece[getSquare(f, r)]];
        text[end++] = '\n';
    }
    std::snprintf(text + end, static_cast<std::size_t>(DIAGRAM_SIZE - end), "%s",
                  position->activeColor == WHITE ? "White to move" : "Black to move");
}


// The halt: waits for a key only where someone can press one.
int haltProgram() {
    // Without a terminal on standard input this returns EOF right after the message, so scripted
    // runs do not hang waiting for a key.
    logDebug("\nProgram halted. Hit RETURN to continue.");
    if (!isatty(STDIN_FILENO)) return EOF;
    return std::getchar();
}

void appendMoveEntries(char* text, std::size_t capacity, std::size_t* end, const Move* moves,
                       int count) {
    // end carries the write position from call to call, so several lists can go into one buffer. A
    // line reads like "1. e2-e4 (35)".
    if (count > MAX_MOVES) count = MAX_MOVES;
    for (int i = 0; i < count; i++) {
        char move[MOVE_TEXT_SIZE];
        getMoveDump(moves[i], move);
        appendBoundedText(text, capacity, end, "%d. %s (%d)\n", i + 1, move,
                   getSignedMoveValue(moves[i]));
    }
}

}  // namespace

void logPosition(const Position* position) {
    char diagram[DIAGRAM_SIZE];
    writeDiagram(position, diagram);
    logReport("%s\n", diagram);
}

// Unlike logPosition it stops for a key afterwards.
void dumpPosition(const Position* position) {
    logPosition(position);
    haltProgram();
}

void dumpVariation(const Variation* variation) {
    // The diagram, a line feed and up to PLY_INFO_SIZE moves of eight characters.
    char text[DIAGRAM_SIZE + 1 + PLY_INFO_SIZE * MOVE_TEXT_SIZE + 1];
    writeDiagram(&variation->singlePosition, text);
    std::size_t end = std::strlen(text);
    appendBoundedText(text, sizeof text, &end, "\n");
    // Caps the walk at the count the buffer is sized for: seven characters for the longest move
    // and a blank make MOVE_TEXT_SIZE per ply.
    const int plies = variation->ply < PLY_INFO_SIZE ? variation->ply : PLY_INFO_SIZE;
    for (int ply = 0; ply < plies; ply++) {
        char move[MOVE_TEXT_SIZE];
        getMoveDump(variation->plyInfo[ply].currentMove, move);
        appendBoundedText(text, sizeof text, &end, "%s ", move);
    }
    logReport("%s\nnodeCount: %llu hashValue: %llu", text,
              static_cast<unsigned long long>(variation->nodeCount),
              static_cast<unsigned long long>(variation->singlePosition.hashValue));
    haltProgram();
}

// Shows the list as it stands: moves of the current stage, those already handed out included, and
// the bad captures held back so far. Output goes through logDebug and does not halt.
void dumpMovelist(const Movelist* list) {
    char text[4096];
    std::size_t end = 0;
    text[0] = '\0';
    appendBoundedText(text, sizeof text, &end, "\nmoves:\n");
    appendMoveEntries(text, sizeof text, &end, list->moves, list->numberOfMoves);
    appendBoundedText(text, sizeof text, &end, "bad captures\n");
    appendMoveEntries(text, sizeof text, &end, list->badCaptures, list->numberOfBadCaptures);
    logDebug("%s\n", text);
}

// Prints the halt message too and returns EOF without a terminal.
int getKeyStroke() { return haltProgram(); }

// ---------------------------------------------------------------- module

int initializeModuleMovegeneration() {
    // Six scripts of 6, 3, 4, 3, 7 and 4 entries, 27 in all, starting at 0, 6, 9, 13, 16 and 23.
    // The MG_SCHEME constants serve as start indices into this table, so a change of length here
    // shifts the scripts behind it.
    static const int script[] = {
        MG_STAGE_PRESET, MG_STAGE_CAPTURES, MG_STAGE_KILLERS, MG_STAGE_QUIET,
        MG_STAGE_BAD_CAPTURES, MG_STAGE_END,
        MG_STAGE_PRESET, MG_STAGE_ESCAPES, MG_STAGE_END,
        MG_STAGE_PRESET, MG_STAGE_CAPTURES, MG_STAGE_SAFE_CHECKS, MG_STAGE_END,
        MG_STAGE_PRESET, MG_STAGE_CAPTURES_PURE, MG_STAGE_END,
        MG_STAGE_PRESET, MG_STAGE_CAPTURES, MG_STAGE_KILLERS, MG_STAGE_CHECKS,
        MG_STAGE_PAWN_ADVANCES, MG_STAGE_BAD_CAPTURES, MG_STAGE_END,
        MG_STAGE_PRESET, MG_STAGE_CAPTURES, MG_STAGE_CHECKS, MG_STAGE_END};
    static_assert(sizeof script / sizeof script[0] == 27, "stage script length");
    // Zeroes the slots behind the scripts, as the array may be longer.
    std::memset(moveGenerationStage, 0, sizeof moveGenerationStage);
    std::memcpy(moveGenerationStage, script, sizeof script);

    static const int orderOfType[16] = {0, 0, 0, 0, 6, 0, 4, 0, 2, 0, 3, 0, 1, 0, 5, 0};
    for (int code = 0; code < 16; code++) {
        // The mask 14 drops the colour bit: codes 12 and 13 both give order 1, and codes 0 to 3
        // give 0.
        pieceOrder[code] = orderOfType[code & 14];
        promotionPieceValue[code] = 0;
    }
    for (int color = WHITE; color <= BLACK; color++) {
        promotionPieceValue[QUEEN | color] = VALUEOFFSET_PROMOTION_TO_QUEEN;
        // The offset sinks these three while pieceOrder keeps them apart from each other.
        promotionPieceValue[ROOK | color] = pieceOrder[ROOK] - VALUEOFFSET_BAD_MOVE;
        promotionPieceValue[BISHOP | color] = pieceOrder[BISHOP] - VALUEOFFSET_BAD_MOVE;
        promotionPieceValue[KNIGHT | color] = pieceOrder[KNIGHT] - VALUEOFFSET_BAD_MOVE;
    }
    return 0;
}

int testModuleMovegeneration() { return 0; }
