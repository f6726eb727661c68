// The stage generators: captures and promotions, the quiet moves by their
// history values, checks and dangerous pawn advances. The full capture
// stage keeps every man's targets for the stages that follow it.
#include "board/movegeneration.h"

#include <cstring>

#include "board/movegeneration_internal.h"

namespace {

// Promotions of the pawns on the seventh rank, then the other pawns'
// captures: the first two steps of both capture generators.
void generatePawnSpecials(Movelist* list) {
    const Position* position = list->position;
    const int color = position->activeColor;
    const Bitboard pawns = position->piecesOfType[PAWN | color];
    const Bitboard targets = captureTargets(position, color);
    const Bitboard empty = ~position->allPieces;
    const int forward = color == WHITE ? 8 : -8;

    // Pawns about to promote are dealt with completely here, pushes included, and savePawnPushes
    // leaves them out for that reason.
    Bitboard candidates = pawns & promotionCandidates[color];
    while (candidates != 0) {
        const int square = getNextSquare(&candidates);
        // The square ahead counts only if empty, the diagonals only if there is something to
        // capture. A free square ahead and one victim make two targets, thus up to eight moves.
        const Bitboard promotionTargets =
            (squareMask(square + forward) & empty) | (generalMoves[PAWN | color][square] & targets);
        // The hash move is not taken out of the targets at this point: addPromotions tests each of
        // the four moves separately, so the other promotions on the same square survive.
        if (promotionTargets != 0) addPromotions(list, square, promotionTargets);
    }

    Bitboard capturers = pawns & ~promotionCandidates[color];
    while (capturers != 0) {
        const int square = getNextSquare(&capturers);
        const Bitboard captures = generalMoves[PAWN | color][square] & targets;
        if (captures != 0) {
            addCaptures(list, position, square, withoutMove(captures, square, list->hashMove));
        }
    }
}

// Pushes of the pawns off the seventh rank, saved for the quiet and checks
// stages.
void savePawnPushes(Movelist* list) {
    const Position* position = list->position;
    const int color = position->activeColor;
    // Promotion candidates are excluded because generatePawnSpecials has already produced their
    // pushes; saving them would create plain moves to the last rank.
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
    // Without a ply entry there are no killers to leave out.
    if (list->plyInfo == nullptr) return 0;
    for (int slot = 0; slot < 4; slot++) {
        if (list->killerOffered[slot] == 0) continue;
        // Slots 0 and 1 are the node's own killers, slots 2 and 3 the ancestor's, so slot 3 reads
        // ancestorKillerMove[1].
        const Move killer = slot < 2 ? list->plyInfo->killerMove[slot]
                                     : list->plyInfo->ancestorKillerMove[slot - 2];
        if (getFromSquare(killer) == square) excluded |= squareMask(getToSquare(killer));
    }
    return excluded;
}

// Reads the flags as one 32-bit number instead of testing four slots, which relies on each flag
// being one byte wide. memcpy makes the read valid whatever the alignment or element type. The
// callers use the answer to skip killerTargetsFrom for every man.
inline bool anyKillerOffered(const Movelist* list) {
    std::uint32_t flags;
    std::memcpy(&flags, list->killerOffered, sizeof flags);
    return flags != 0;
}

}  // namespace

// Makes four moves per target. The queen promotion joins the current stage, while rook, bishop and
// knight go to the bad captures, even when they capture something. The hash move is skipped one
// move at a time.
void addPromotions(Movelist* list, int from, Bitboard targets) {
    const Position* position = list->position;
    static const int underPromotions[3] = {ROOK, BISHOP, KNIGHT};
    while (targets != 0) {
        const int to = getNextSquare(&targets);
        const int victimBonus = 6 * pieceOrder[position->piece[to]];
        const Move queen = getMove(from, to, QUEEN, promotionPieceValue[QUEEN] + victimBonus);
        if (!movesAreEqual(queen, list->hashMove)) insertMove(list, queen);
        for (const int newPiece : underPromotions) {
            const Move move =
                getMove(from, to, newPiece, promotionPieceValue[newPiece] + victimBonus);
            if (!movesAreEqual(move, list->hashMove)) appendBadCapture(list, move);
        }
    }
}

// Does not look at the hash move itself; callers pass targets from which withoutMove has already
// removed it. An empty target set adds nothing.
void addCaptures(Movelist* list, const Position* position, int from, Bitboard targets) {
    const int moverOrder = pieceOrder[position->piece[from]];
    while (targets != 0) {
        const int to = getNextSquare(&targets);
        // The victim weighs six times as much as the capturer, which only decides between similar
        // victims. With victim orders 3 and 2 and mover orders 5 and 1 the values are 13 and 11,
        // so the dearer victim still comes first.
        const int value =
            static_cast<std::int16_t>(6 * pieceOrder[position->piece[to]] - moverOrder);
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

    // Starts the move list and the bad captures afresh. This has to precede generatePawnSpecials,
    // which already adds to both.
    list->nextMove = 0;
    list->numberOfMoves = 0;
    list->numberOfBadCaptures = 0;
    generatePawnSpecials(list);

    Bitboard pieces = getOrdinaryPieces(position, color);
    while (pieces != 0) {
        const int square = getNextSquare(&pieces);
        // The hash move is removed before the targets are saved, so the later stages do not
        // produce it again either.
        const Bitboard targets =
            withoutMove(pieceAttacks(position->piece[square], square, all), square, hashMove);
        // Saved before the restriction to enemies, because the quiet and checks stages need the
        // other squares; each of them applies its own mask.
        if (SAVE_TARGETS) saveTargets(list, square, targets);
        if ((targets & enemies) != 0) addCaptures(list, position, square, targets & enemies);
    }

    const int king = position->king[color];
    // The full stage needs kingTargets because castlings have to reach the saved targets, where
    // generateChecks looks for them. A castling captures nothing, so the plain king steps are
    // enough for the pure stage.
    const Bitboard kingMoves =
        SAVE_TARGETS ? kingTargets(position, color) : generalMoves[KING][king];
    const Bitboard targets = withoutMove(kingMoves, king, hashMove);
    if (SAVE_TARGETS) saveTargets(list, king, targets);
    if ((targets & enemies) != 0) addCaptures(list, position, king, targets & enemies);
}

}  // namespace

// Has to run before generateRestMoves or generateChecks, as both work from the targets it saves.
void generateSpecialMoves(Movelist* list) { generateCaptureStage<true>(list); }

// Saves no targets, so it suits nodes where neither the quiet nor the checks stage follows.
void generateSpecialMovesPure(Movelist* list) { generateCaptureStage<false>(list); }

// Turns the saved targets into quiet moves instead of computing attacks again, with the pawn
// pushes added to them first.
void generateRestMoves(Movelist* list) {
    const Position* position = list->position;
    savePawnPushes(list);
    // The list is reused for the new stage, but numberOfBadCaptures stays as it is, so the
    // captures put aside earlier are kept.
    list->nextMove = 0;
    list->numberOfMoves = 0;

    const std::uint16_t* history = historyOf(list);
    // The same for all moves of the node, so it is computed once. With all pieces on the board
    // each side has 7 besides king and pawns, which gives 64 * 7 + 512 * 7 = 4032.
    const int materialIndex = historyMaterialIndex(position);
    const Bitboard empty = ~position->allPieces;
    const bool killersOffered = anyKillerOffered(list);

    for (int i = 0; i < list->numberOfSavedTargets; i++) {
        const int square = list->savedTargets[i].square;
        // Drops captures, which the capture stage has produced, and squares held by own men.
        Bitboard targets = list->savedTargets[i].targets & empty;
        if (killersOffered) targets &= ~killerTargetsFrom(list, square);
        if (targets == 0) continue;
        const int pieceBase = pieceIndex[position->piece[square]] + materialIndex;
        std::uint8_t squares[64];
        const int count = getSetSquares(targets, squares);
        for (int j = 0; j < count; j++) {
            const int to = squares[j];
            insertMove(list, getMove(square, to, 0, historyMoveValue(history, pieceBase, to)));
        }
    }
}

// Filters the saved targets down to moves that give check, either directly or by uncovering a
// slider. Pawns take part with their pushes only, because their captures and promotions are never
// saved.
void generateChecks(Movelist* list, int admitCaptures) {
    const Position* position = list->position;
    const int color = position->activeColor;
    const Bitboard all = position->allPieces;
    const Bitboard own = position->piecesOfColor[color];
    savePawnPushes(list);
    list->nextMove = 0;
    list->numberOfMoves = 0;

    const int enemyKing = position->king[opponent(color)];
    // Attacks are symmetric, so the squares a rook sees from the enemy king are those from which a
    // rook would check it. They also include the first man met in each direction, the candidate
    // for a discovered check.
    const Bitboard rookLines = getMagicRookMoves(enemyKing, all);
    const Bitboard bishopLines = getMagicBishopMoves(enemyKing, all);
    // The opponent's pawn pattern from the king's square gives the squares from which an own pawn
    // attacks that king.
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
            // Looks past the man, away from the king, and keeps the next occupied square, of which
            // there is at most one. An own rook or queen there gives check as soon as the man
            // leaves the line.
            Bitboard beyond =
                getSquaresBehind(square, enemyKing) & getMagicRookMoves(square, all) & all;
            if ((beyond & ownOrthogonals) != 0) {
                // Squares between king and slider would keep the line blocked. With the king on
                // E8, a pawn on E5 and a rook on E1, the push to E6 is dropped.
                checks = usable & ~squaresBetween[enemyKing][getNextSquare(&beyond)];
                discovers = true;
            }
        } else if (testSquare(bishopLines, square)) {
            // The same on a diagonal, with bishops and queens as the men behind.
            Bitboard beyond =
                getSquaresBehind(square, enemyKing) & getMagicBishopMoves(square, all) & all;
            if ((beyond & ownDiagonals) != 0) {
                checks = usable & ~squaresBetween[enemyKing][getNextSquare(&beyond)];
                discovers = true;
            }
        }
        // A man that uncovers a check needs no test by type, as each move off the line already
        // checks. A king cannot check by itself and falls to the default case.
        if (!discovers) {
            switch (pieceType(piece)) {
                case ROOK: checks = usable & rookLines; break;
                case KNIGHT: checks = usable & generalMoves[KNIGHT][enemyKing]; break;
                case BISHOP: checks = usable & bishopLines; break;
                case PAWN: checks = usable & pawnChecks; break;
                case QUEEN: checks = usable & (rookLines | bishopLines); break;
                default: break;
            }
        }
        if (pieceIsKing(piece)) {
            // King targets beyond a single step can only be castlings.
            Bitboard castlings = usable & ~generalMoves[KING][square];
            while (castlings != 0) {
                const int destination = getNextSquare(&castlings);
                // The rook ends up midway between the king's two squares: from E1, 4, to G1, 6, it
                // lands on F1, 5.
                const int rookSquare = (square + destination) / 2;
                // The king is taken off its old square first, since it would otherwise hide the
                // enemy king from the rook along the rank.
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

// Works from the pawn set directly and needs no saved targets, so it does not depend on
// generateSpecialMoves having run.
void generateDangerousPawnAdvances(Movelist* list) {
    const Position* position = list->position;
    const int color = position->activeColor;
    const int forward = color == WHITE ? 8 : -8;
    list->nextMove = 0;
    list->numberOfMoves = 0;

    const std::uint16_t* history = historyOf(list);
    const int pieceBase = pieceIndex[PAWN | color] + historyMaterialIndex(position);
    // One step from these ranks takes a pawn to the rank before promotion, for instance E6 to E7
    // for White and E3 to E2 for Black.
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
