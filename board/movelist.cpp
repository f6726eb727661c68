// The Movelist: its set-up for each scheme, sorting, insertion and removal
// at an index, the stage script and the ordering values of the pieces.
#include "board/movegeneration.h"

#include <cstring>

#include "board/movegeneration_internal.h"

// Prepares the state a staged search walks through: a list gets its sources, empty counters and a
// start index into this script, and the picker then steps currentStage along the entries up to
// END. The three tables are all zero until initializeModuleMovegeneration fills them, so that call
// must come before a list is picked from. The remaining functions edit or search the moves array
// directly and leave the stage alone.
int moveGenerationStage[MOVE_GENERATION_STAGES];
int pieceOrder[16];
int promotionPieceValue[16];

// Read in place of a missing history table, so that every ordering value
// is defined (all quiet moves then keep their order of generation).
const std::uint16_t zeroHistory[HISTORY_SIZE] = {};

// Stable: a move passes only those of strictly lower value.
void sortByDescendingValue(Move* moves, int count) {
    // Insertion sort: moves[0..i-1] is already in order when move i is taken. With values 5, 3, 5
    // the last move passes the 3 and stops behind the first 5. A count of 0 or 1 changes nothing.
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

namespace {

// What every list set-up starts with: its sources and empty counters.
void startMovelist(Movelist* list, Position* position, PlyInfo* plyInfo,
                   std::uint16_t* historyValue, Move hashMove) {
    // The list keeps these pointers, not copies, so position, plyInfo and the history table must
    // outlive it. currentStage, killerOffered and the contents of moves are not set here; they are
    // left to the calling set-up.
    list->position = position;
    list->plyInfo = plyInfo;
    list->historyValue = historyValue;
    list->hashMove = hashMove;
    list->numberOfMoves = 0;
    list->numberOfBadCaptures = 0;
    list->nextMove = 0;
    list->numberOfSavedTargets = 0;
}

}  // namespace

// Starts at index 23, a PRESET entry with nothing preset, so picking goes on to captures (24),
// checks (25) and END (26). With no history table, historyOf supplies zeroHistory.
void initMovelist(Movelist* list, Position* position) {
    startMovelist(list, position, nullptr, nullptr, NO_MOVE);
    list->currentStage = MG_SCHEME_CHECKS;
    std::memset(list->killerOffered, 0, sizeof list->killerOffered);
}

void initCheckMovelist(Movelist* list, Position* position, std::uint16_t* historyValue) {
    initMovelist(list, position);
    // Must follow initMovelist, which sets historyValue to null.
    list->historyValue = historyValue;
}

// A check overrides the requested scheme. The hash move is then kept only in list->hashMove and
// not placed in the list. Otherwise it fills slot 0 and is handed out first, without a test, while
// the scheme still stands on PRESET; the caller answers for its being playable.
void initSearchMovelist(Movelist* list, Position* position, PlyInfo* plyInfo,
                        std::uint16_t* historyValue, Move hashMove, std::uint8_t inCheck,
                        int scheme) {
    startMovelist(list, position, plyInfo, historyValue, hashMove);
    if (inCheck) {
        list->currentStage = MG_SCHEME_ESCAPE;
    } else {
        list->currentStage = scheme;
        if (hashMove != NO_MOVE) {
            list->moves[0] = hashMove;
            list->numberOfMoves = 1;
        }
    }
}

void initStandardMovelist(Movelist* list, Position* position, PlyInfo* plyInfo,
                          std::uint16_t* historyValue, Move hashMove, std::uint8_t inCheck) {
    initSearchMovelist(list, position, plyInfo, historyValue, hashMove, inCheck,
                       MG_SCHEME_STANDARD);
}

void initPreQuiescenceMovelist(Movelist* list, Position* position, PlyInfo* plyInfo,
                               std::uint16_t* historyValue, Move hashMove, std::uint8_t inCheck) {
    initSearchMovelist(list, position, plyInfo, historyValue, hashMove, inCheck,
                       MG_SCHEME_PRE_QUIESCENCE);
}

// A restDepth of 0 or more selects captures followed by safe checks (index 9); -1 and below
// selects the pure captures alone (index 13). In check, both give way to the escapes. No hash move
// is used.
void initQuiescenceMovelist(Movelist* list, Position* position, PlyInfo* plyInfo,
                            std::uint16_t* historyValue, int restDepth, std::uint8_t inCheck) {
    initSearchMovelist(list, position, plyInfo, historyValue, NO_MOVE, inCheck,
                       restDepth >= 0 ? MG_SCHEME_QUIESCENCE_WITH_CHECKS : MG_SCHEME_QUIESCENCE);
    // The quiescence schemes have no killer stage, which is where the flags are otherwise cleared,
    // so they would keep whatever the memory held before.
    std::memset(list->killerOffered, 0, sizeof list->killerOffered);
}

// Both values are signed 16-bit halves, so the int difference cannot overflow. Values 5 for a and
// 9 for b give 4, which places b first.
int compareMoves(const Move* a, const Move* b) {
    return getSignedMoveValue(*b) - getSignedMoveValue(*a);
}

void sortMoves(Movelist* list) {
    const int count = list->numberOfMoves < MAX_MOVES ? list->numberOfMoves : MAX_MOVES;
    sortByDescendingValue(list->moves, count);
}

void initializeMoveValues(Movelist* list) {
    for (int i = 0; i < list->numberOfMoves && i < MAX_MOVES; i++) {
        // Each value is one lower than the one before, so a later sortMoves leaves the order as it
        // is. The value half has 16 bits, so the formula fits up to i = 2767, which gives -32768.
        setMoveValue(&list->moves[i], -30001 - i);
    }
}

// Searches from index 0, not from nextMove, so moves already handed out count as well.
int listContainsMove(const Movelist* list, Move move) {
    for (int i = 0; i < list->numberOfMoves; i++) {
        if (movesAreEqual(list->moves[i], move)) return 1;
    }
    return 0;
}

int listContainsSimpleMove(const Movelist* list, int from, int to) {
    const Move move = getOrdinaryMove(from, to);
    for (int i = 0; i < list->numberOfMoves; i++) {
        // The mask removes the ordering value in the upper half; the whole lower half must then
        // match the plain from-to move.
        if ((list->moves[i] & 0xFFFF) == move) return 1;
    }
    return 0;
}

// An index equal to the count appends. A full list or an index out of range leaves the list
// unchanged, with no report to the caller. nextMove is not adjusted, so an insertion before it
// moves an already delivered entry back into the part still to be picked.
void addMoveAtPosition(Movelist* list, Move move, int index) {
    const int count = list->numberOfMoves;
    if (index < 0 || index > count || count >= MAX_MOVES) return;
    // The ranges overlap, hence memmove. With 4 moves and index 1, three moves shift up by one.
    std::memmove(&list->moves[index + 1], &list->moves[index],
                 sizeof(Move) * static_cast<std::size_t>(count - index));
    list->moves[index] = move;
    list->numberOfMoves = count + 1;
}

void deleteMoveAtPosition(Movelist* list, int index) {
    const int count = list->numberOfMoves;
    // Unlike insertion, an index equal to the count is refused, as there is no move there.
    // Deleting the last move shifts zero bytes and just lowers the count.
    if (index < 0 || index >= count) return;
    std::memmove(&list->moves[index], &list->moves[index + 1],
                 sizeof(Move) * static_cast<std::size_t>(count - index - 1));
    list->numberOfMoves = count - 1;
}

int initializeModuleMovegeneration() {
    // The MG_SCHEME constants are positions in this array: 0, 6, 9, 13, 16 and 23. Adding or
    // removing an entry shifts every later scheme, so those constants must change with it; the
    // length assertion alone does not prove that they match.
    static const int script[] = {
        // MG_SCHEME_STANDARD
        MG_STAGE_PRESET, MG_STAGE_CAPTURES, MG_STAGE_KILLERS, MG_STAGE_QUIET, MG_STAGE_BAD_CAPTURES,
        MG_STAGE_END,
        // MG_SCHEME_ESCAPE
        MG_STAGE_PRESET, MG_STAGE_ESCAPES, MG_STAGE_END,
        // MG_SCHEME_QUIESCENCE_WITH_CHECKS
        MG_STAGE_PRESET, MG_STAGE_CAPTURES, MG_STAGE_SAFE_CHECKS, MG_STAGE_END,
        // MG_SCHEME_QUIESCENCE
        MG_STAGE_PRESET, MG_STAGE_CAPTURES_PURE, MG_STAGE_END,
        // MG_SCHEME_PRE_QUIESCENCE
        MG_STAGE_PRESET, MG_STAGE_CAPTURES, MG_STAGE_KILLERS, MG_STAGE_CHECKS,
        MG_STAGE_PAWN_ADVANCES, MG_STAGE_BAD_CAPTURES, MG_STAGE_END,
        // MG_SCHEME_CHECKS
        MG_STAGE_PRESET, MG_STAGE_CAPTURES, MG_STAGE_CHECKS, MG_STAGE_END};
    static_assert(sizeof script / sizeof script[0] == 27, "stage script length");
    std::memset(moveGenerationStage, 0, sizeof moveGenerationStage);
    std::memcpy(moveGenerationStage, script, sizeof script);

    static const int orderOfType[16] = {0, 0, 0, 0, 6, 0, 4, 0, 2, 0, 3, 0, 1, 0, 5, 0};
    for (int code = 0; code < 16; code++) {
        // Masking with 14 drops the lowest bit, the colour, so codes 14 and 15 both read entry 14
        // and get order 5. This loop must run before the promotion values below, which are built
        // from pieceOrder.
        pieceOrder[code] = orderOfType[code & 14];
        promotionPieceValue[code] = 0;
    }
    for (int color = WHITE; color <= BLACK; color++) {
        promotionPieceValue[QUEEN | color] = VALUEOFFSET_PROMOTION_TO_QUEEN;
        // Rook, bishop and knight get -27996, -27997 and -27998. The lowest history value is
        // -24000, so these promotions sort behind all quiet moves valued by history, while a queen
        // gets +4000. Other pieces keep 0.
        promotionPieceValue[ROOK | color] = pieceOrder[ROOK] - VALUEOFFSET_BAD_MOVE;
        promotionPieceValue[BISHOP | color] = pieceOrder[BISHOP] - VALUEOFFSET_BAD_MOVE;
        promotionPieceValue[KNIGHT | color] = pieceOrder[KNIGHT] - VALUEOFFSET_BAD_MOVE;
    }
    return 0;
}

int testModuleMovegeneration() { return 0; }
