/*
 * Drives the move generator from fixed positions and compares its results with hand-written move
 * strings, values and stage numbers. Most tests take a Variation from variationFrom, initialise a
 * Movelist for one generation scheme, drain it through getNextMove and flatten the picks into one
 * string, so a single comparison covers content, order and duplicates. The remaining tests call
 * exchange evaluation, legality, game result and dump functions directly on such a position. A
 * list has to be initialised for a scheme before it is drained, and the Variation must outlive
 * every Position pointer taken from it.
 */
#include "board/movegeneration.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/position.h"
#include "tests/test_support.h"

namespace {

// White's and Black's men mirror each other here, with 20 legal moves for the side to move;
// several tests rely on that count.
const char* const START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Shared by the tests that want no history influence. Static storage makes every entry zero, so
// quiet moves all get the same value and come out in plain generation order. Tests that need
// non-zero entries use a vector of their own, because writing here would change the order expected
// by other tests.
std::uint16_t zeroHistory[HISTORY_SIZE];

// Builds a searchable state from a FEN string. The engine set-up runs first because loading and
// generating depend on it. The caller owns the result, and pointers to singlePosition or plyInfo
// are valid only as long as it lives.
std::unique_ptr<Variation> variationFrom(const char* fen) {
    initializeEngineForTests();
    auto variation = std::make_unique<Variation>();
    initializeVariation(variation.get(), fen);
    variation->historyValue = zeroHistory;
    // Clears the killers of every ply, not just the root, because standardPicks reads the entry of
    // the current ply and some tests make moves first. A leftover killer would move a quiet move
    // into the killer stage and break the expected order.
    for (PlyInfo& info : variation->plyInfo) {
        info.killerMove[0] = info.killerMove[1] = NO_MOVE;
        info.ancestorKillerMove[0] = info.ancestorKillerMove[1] = NO_MOVE;
    }
    return variation;
}

// Puts a single space between texts and none at the ends, so an empty vector gives an empty
// string. Each four-letter move therefore takes five characters except the last, which the substr
// lengths below count on: four moves are 4 * 4 + 3 = 19 characters.
std::string joined(const std::vector<std::string>& texts) {
    std::string result;
    for (const std::string& text : texts) result += (result.empty() ? "" : " ") + text;
    return result;
}

// One handed-out move with its signed value and the stage that produced it. The stage is a value
// from moveGenerationStage, not an index into that table.
struct Picked {
    std::string move;
    int value;
    int stage;
};

// Drains the list until NO_MOVE. The stage has to be read straight after each getNextMove call,
// since the next call may advance currentStage. The list is used up afterwards and must be
// initialised again before another run.
std::vector<Picked> pickAll(Movelist* list) {
    std::vector<Picked> picked;
    for (Move move = getNextMove(list); move != NO_MOVE; move = getNextMove(list)) {
        picked.push_back(
            {moveToText(move), getSignedMoveValue(move), moveGenerationStage[list->currentStage]});
    }
    return picked;
}

std::string pickedMoves(const std::vector<Picked>& picked) {
    std::vector<std::string> texts;
    for (const Picked& p : picked) texts.push_back(p.move);
    return joined(texts);
}

// Keeps the hand-out order within one stage. A capture that was put off shows up under
// MG_STAGE_BAD_CAPTURES instead of MG_STAGE_CAPTURES, so filtering by stage tells the two apart.
std::string pickedMovesOfStage(const std::vector<Picked>& picked, int stage) {
    std::vector<std::string> texts;
    for (const Picked& p : picked) {
        if (p.stage == stage) texts.push_back(p.move);
    }
    return joined(texts);
}

// Reads a raw move array in storage order without advancing any stage, so it can show moves and
// badCaptures separately, before the picker has reordered or deferred anything.
std::string listed(const Move* moves, int count) {
    std::vector<std::string> texts;
    for (int i = 0; i < count; i++) {
        texts.push_back(moveToText(moves[i]) + ":" + std::to_string(getSignedMoveValue(moves[i])));
    }
    return joined(texts);
}

// Runs the standard scheme for the side to move at the variation's current ply. The last argument
// selects check evasions: it is 1 when the active king is attacked, otherwise 0.
std::vector<Picked> standardPicks(Variation* variation, Move hashMove = NO_MOVE) {
    Position* position = &variation->singlePosition;
    Movelist list;
    initStandardMovelist(&list, position, &variation->plyInfo[variation->ply],
                         variation->historyValue, hashMove, activeKingIsSafe(position) ? 0 : 1);
    return pickAll(&list);
}

// Builds a move in killer-slot form: squares and promotion piece in the low 16 bits, the code of
// the moving piece in the high 16. The piece is looked up on the from-square, so the call must
// come while that piece still stands there. The cast makes the shift happen in the Move type.
Move killer(const Position* position, const std::string& text) {
    const Move move = moveFromText(text);
    return move | (static_cast<Move>(position->piece[getFromSquare(move)]) << 16);
}

}  // namespace

// ---------------------------------------------------------------- stage script

TEST(MovegenerationScript, SchemesAndOrderingTables) {
    initializeEngineForTests();
    // The table holds several schemes back to back, each starting with the preset stage 0 and
    // closing with the end stage 1. The first, 0 2 4 5 6 1, is preset, captures, killers, quiet
    // moves, deferred captures, end; 0 7 1 is the evasion scheme. Inserting a stage shifts the
    // start of every scheme behind it.
    const int expected[27] = {0, 2, 4, 5, 6, 1, 0,  7, 1, 0, 2, 9, 1, 0,
                              3, 1, 0, 2, 4, 8, 10, 6, 1, 0, 2, 8, 1};
    for (int i = 0; i < 27; i++) EXPECT_EQ(moveGenerationStage[i], expected[i]) << i;
    for (int i = 27; i < MOVE_GENERATION_STAGES; i++) EXPECT_EQ(moveGenerationStage[i], 0);
    // These ranks feed the capture value 6 * victim - attacker. A queen (5) taking a pawn (1) gets
    // 6 * 1 - 5 = 1.
    EXPECT_EQ(pieceOrder[WHITE_PAWN], 1);
    EXPECT_EQ(pieceOrder[BLACK_KING], 6);
    EXPECT_EQ(pieceOrder[WHITE_QUEEN], 5);
    EXPECT_EQ(promotionPieceValue[BLACK_QUEEN], 4000);
    // Underpromotions get values far below any quiet move with an empty history (-24000), so they
    // sort to the end, while a queen promotion at 4000 sorts ahead of ordinary captures.
    EXPECT_EQ(promotionPieceValue[WHITE_ROOK], -27996);
    EXPECT_EQ(promotionPieceValue[BLACK_BISHOP], -27997);
    EXPECT_EQ(promotionPieceValue[WHITE_KNIGHT], -27998);
    EXPECT_EQ(promotionPieceValue[WHITE_PAWN], 0);
}

TEST(MovegenerationLists, ValuesCompareAndSortStably) {
    Movelist list;
    // The list operations tested here work on the move array alone, so no position is needed.
    initMovelist(&list, nullptr);
    list.moves[0] = getMove(E2, E4, 0, 7);
    list.moves[1] = getMove(D2, D4, 0, 9);
    list.moves[2] = getMove(C2, C4, 0, 11);
    list.numberOfMoves = 3;
    // Overwrites the values 7, 9 and 11 with falling ones that depend only on the index: -30001,
    // -30002, -30003. The squares in the low half must survive this.
    initializeMoveValues(&list);
    EXPECT_EQ(getSignedMoveValue(list.moves[0]), -30001);
    EXPECT_EQ(getSignedMoveValue(list.moves[1]), -30002);
    EXPECT_EQ(getSignedMoveValue(list.moves[2]), -30003);
    EXPECT_EQ(getFromSquare(list.moves[1]), D2);

    // In the 16-bit value field -1 has the bit pattern 0xFFFF. Compared as unsigned it would beat
    // 5, so compareMoves has to go by the signed value.
    const Move minusOne = getMove(A2, A3, 0, -1);
    const Move five = getMove(B2, B3, 0, 5);
    // A positive result means the first move belongs behind the second, which gives a descending
    // sort.
    EXPECT_GT(compareMoves(&minusOne, &five), 0);
    EXPECT_LT(compareMoves(&five, &minusOne), 0);

    // Equal values keep their order; the -1 sorts behind the 5.
    list.moves[0] = getMove(A2, A3, 0, 3);
    list.moves[1] = minusOne;
    list.moves[2] = getMove(C2, C3, 0, 3);
    list.moves[3] = five;
    list.moves[4] = getMove(D2, D3, 0, 3);
    list.numberOfMoves = 5;
    sortMoves(&list);
    EXPECT_EQ(listed(list.moves, 5), "b2b3:5 a2a3:3 c2c3:3 d2d3:3 a2a3:-1");
}

TEST(MovegenerationLists, ListOperations) {
    Movelist list;
    initMovelist(&list, nullptr);
    // Inserting at index 0 pushes the existing moves back, so d2d4 ends up before e2e4. Index 2
    // equals the count at that point and is still accepted as an append.
    addMoveAtPosition(&list, getMove(E2, E4, 0, 1), 0);
    addMoveAtPosition(&list, getMove(D2, D4, 0, 2), 0);
    addMoveAtPosition(&list, getMove(E7, E8, QUEEN, 3), 2);
    EXPECT_EQ(listed(list.moves, list.numberOfMoves), "d2d4:2 e2e4:1 e7e8q:3");
    // The match ignores the value half, as the stored move carries the value 1. The promotion
    // piece does count: the list holds e7e8 with a queen, so asking for the knight finds nothing.
    EXPECT_EQ(listContainsMove(&list, getOrdinaryMove(E2, E4)), 1);
    EXPECT_EQ(listContainsMove(&list, getPackedMove(E7, E8, KNIGHT)), 0);
    EXPECT_EQ(listContainsSimpleMove(&list, E2, E4), 1);
    EXPECT_EQ(listContainsSimpleMove(&list, E7, E8), 0);  // only a promotion
    deleteMoveAtPosition(&list, 0);
    EXPECT_EQ(listed(list.moves, list.numberOfMoves), "e2e4:1 e7e8q:3");
    // Indexes outside the list change nothing.
    deleteMoveAtPosition(&list, 5);
    addMoveAtPosition(&list, NO_MOVE, 7);
    EXPECT_EQ(list.numberOfMoves, 2);
    // Only the count is raised; the entries are not filled in. A full list must refuse the
    // insertion, as shifting the moves back would write past the array.
    list.numberOfMoves = MAX_MOVES;
    addMoveAtPosition(&list, NO_MOVE, 0);
    EXPECT_EQ(list.numberOfMoves, MAX_MOVES);
}

// ---------------------------------------------------------------- ordering

TEST(MovegenerationOrdering, StartPositionQuietMovesInGenerationOrder) {
    auto variation = variationFrom(START_FEN);
    Movelist list;
    // The last two arguments mean no hash move and no check evasion, so the full standard scheme
    // runs.
    initStandardMovelist(&list, &variation->singlePosition, &variation->plyInfo[0],
                         variation->historyValue, NO_MOVE, 0);
    const std::vector<Picked> picked = pickAll(&list);
    // Pieces come before pawns, each group from the highest square down, and the targets of one
    // man also run from high to low: h4 before h3. With equal values the sort must leave this
    // order alone.
    EXPECT_EQ(pickedMoves(picked),
              "g1h3 g1f3 b1c3 b1a3 h2h4 h2h3 g2g4 g2g3 f2f4 f2f3 e2e4 e2e3 d2d4 d2d3 "
              "c2c4 c2c3 b2b4 b2b3 a2a4 a2a3");
    for (const Picked& p : picked) {
        EXPECT_EQ(p.stage, MG_STAGE_QUIET);
        // A quiet move's value is its history entry minus the offset, so an empty history leaves
        // just the negative offset and keeps quiet moves below captures and killers.
        EXPECT_EQ(p.value, -VALUEOFFSET_HISTORY_MOVE);
    }
    // The capture stage saved the pieces by square, the king last; the
    // quiet stage added the pawns.
    ASSERT_EQ(list.numberOfSavedTargets, 16);
    // Eight pieces plus eight pawns make the 16 entries. The first eight follow the square order
    // with the king moved to the end; index 8 is the first pawn, h2.
    const int saved[9] = {H1, G1, F1, D1, C1, B1, A1, E1, H2};
    for (int i = 0; i < 9; i++) EXPECT_EQ(list.savedTargets[i].square, saved[i]) << i;
    // An ended list stays ended.
    EXPECT_EQ(getNextMove(&list), NO_MOVE);
    EXPECT_EQ(moveGenerationStage[list.currentStage], MG_STAGE_END);

    makeMove(variation.get(), moveFromText("e2e4"));
    const std::string black = pickedMoves(standardPicks(variation.get()));
    // Eight moves take 8 * 4 + 7 = 39 characters. Black's single step comes before the double step
    // because the higher target square goes first, and h6 lies above h5; for White it is the other
    // way round.
    EXPECT_EQ(black.substr(0, 39), "g8h6 g8f6 b8c6 b8a6 h7h6 h7h5 g7g6 g7g5");
    EXPECT_EQ(black.substr(black.size() - 9), "a7a6 a7a5");
}

TEST(MovegenerationOrdering, HistoryValuesOrderQuietMoves) {
    auto variation = variationFrom(START_FEN);
    const Position* position = &variation->singlePosition;
    std::vector<std::uint16_t> history(HISTORY_SIZE, 0);
    variation->historyValue = history.data();
    // historyIndex depends on the position as well as on the move, so all three entries are
    // written while the start position is still on the board.
    history[historyIndex(moveFromText("d2d4"), position)] = 50;
    history[historyIndex(moveFromText("b1c3"), position)] = 20;
    history[historyIndex(moveFromText("a2a3"), position)] = 20;
    const std::vector<Picked> picked = standardPicks(variation.get());
    ASSERT_EQ(picked.size(), 20u);
    // The value 50 leads. The two moves with 20 tie and stay in generation order, knight before
    // pawn, and g1h3 opens the group with value zero.
    EXPECT_EQ(pickedMoves(picked).substr(0, 19), "d2d4 b1c3 a2a3 g1h3");
    EXPECT_EQ(picked[0].value, 50 - VALUEOFFSET_HISTORY_MOVE);
}

// The generators read the history entry that the search writes for a move:
// with more pieces on one side than on the other, an entry taken with the
// colours' piece counts exchanged would be another one.
TEST(MovegenerationOrdering, GeneratorsReadTheHistoryIndex) {
    struct Case {
        const char* fen;
        const char* move;
        int stage;  // the safe checks: of the quiescence scheme with checks
    };
    // Each position has unequal numbers of men on the two sides, and the cases cover both colours
    // as well as quiet moves, evasions and safe checks, which are all expected to use the same
    // index.
    const std::vector<Case> cases = {
        {"4k3/8/8/8/8/8/8/RNB1K3 w - - 0 1", "b1c3", MG_STAGE_QUIET},
        {"rnb1k3/8/8/8/8/8/8/4K3 b - - 0 1", "b8c6", MG_STAGE_QUIET},
        {"4k3/8/8/8/8/8/4r3/RN2K3 w - - 0 1", "e1f1", MG_STAGE_ESCAPES},
        {"4k3/8/8/8/8/8/8/RNB1K3 w - - 0 1", "a1a8", MG_STAGE_SAFE_CHECKS},
    };
    for (const Case& c : cases) {
        auto variation = variationFrom(c.fen);
        Position* position = &variation->singlePosition;
        std::vector<std::uint16_t> history(HISTORY_SIZE, 0);
        // A single marked entry is enough: if a generator read another index, the move would come
        // out with -24000 instead of 77 - 24000 = -23923.
        history[historyIndex(moveFromText(c.move), position)] = 77;
        Movelist list;
        if (c.stage == MG_STAGE_SAFE_CHECKS) {
            // The depth argument 0 turns on the stage with safe checks; with a depth of -2 the
            // quiescence scheme yields none, as QuiescenceChecksDependOnDepth shows.
            initQuiescenceMovelist(&list, position, &variation->plyInfo[0], history.data(), 0, 0);
        } else {
            initStandardMovelist(&list, position, &variation->plyInfo[0], history.data(), NO_MOVE,
                                 activeKingIsSafe(position) ? 0 : 1);
        }
        int handedOut = 0;
        for (const Picked& p : pickAll(&list)) {
            if (p.move != c.move) continue;
            handedOut++;
            EXPECT_EQ(p.stage, c.stage) << c.fen;
            EXPECT_EQ(p.value, 77 - VALUEOFFSET_HISTORY_MOVE) << c.fen;
        }
        // Guards the loop above, whose expectations would be skipped without notice if the move
        // were not handed out at all.
        EXPECT_EQ(handedOut, 1) << c.fen;
    }
}

TEST(MovegenerationOrdering, HashMoveAndKillersAreHandedOutOnce) {
    struct Case {
        const char* name;
        const char* hash;
        std::vector<std::string> killers;  // slots 0..3, "" for an empty slot
        std::vector<int> wrongCode;        // slots whose piece code is wrong
        std::string killerStage;
    };
    // Slots 0 and 1 are the primary killers, 2 and 3 the ancestor killers. Ancestors are tried
    // only if neither primary slot yields a move: with g1e2 blocked by the pawn on e2 and d2d4
    // usable, only d2d4 appears, but once e2e4 is also ruled out as the hash move, b1c3 and a2a3
    // get their turn.
    const std::vector<Case> cases = {
        {"both killers offered", "e2e4", {"g1f3", "d2d4", "b1c3", "a2a3"}, {}, "g1f3 d2d4"},
        {"second killer alone, no ancestors", "", {"g1e2", "d2d4", "b1c3", "a2a3"}, {}, "d2d4"},
        {"occupied target and hash move skip",
         "e2e4",
         {"g1e2", "e2e4", "b1c3", "a2a3"},
         {},
         "b1c3 a2a3"},
        {"piece no longer there", "", {"g1f3", "", "b1c3", ""}, {0}, "b1c3"},
        {"ancestors alone", "", {"", "", "h2h4", "f2f3"}, {}, "h2h4 f2f3"},
    };
    for (const Case& c : cases) {
        auto variation = variationFrom(START_FEN);
        const Position* position = &variation->singlePosition;
        PlyInfo& info = variation->plyInfo[0];
        Move* slots[4] = {&info.killerMove[0], &info.killerMove[1], &info.ancestorKillerMove[0],
                          &info.ancestorKillerMove[1]};
        for (int slot = 0; slot < 4; slot++) {
            const std::string& text = c.killers[static_cast<std::size_t>(slot)];
            *slots[slot] = text.empty() ? NO_MOVE : killer(position, text);
        }
        // Keeps the move half and replaces the piece code, as if another piece had made this move
        // when it was stored. The picker must compare the code with the man now on the from-square
        // and drop the killer.
        for (int slot : c.wrongCode) *slots[slot] = (*slots[slot] & 0xFFFF) | (WHITE_BISHOP << 16);
        const Move hash = *c.hash ? moveFromText(c.hash) : NO_MOVE;

        const std::vector<Picked> picked = standardPicks(variation.get(), hash);
        EXPECT_EQ(pickedMovesOfStage(picked, MG_STAGE_KILLERS), c.killerStage) << c.name;
        if (hash != NO_MOVE) {
            EXPECT_EQ(picked[0].move, c.hash) << c.name;
            EXPECT_EQ(picked[0].stage, MG_STAGE_PRESET) << c.name;
        }
        // Every start move exactly once, whatever stage hands it out.
        ASSERT_EQ(picked.size(), 20u) << c.name;
        std::vector<std::string> seen;
        for (const Picked& p : picked) {
            for (const std::string& s : seen) EXPECT_NE(s, p.move) << c.name;
            seen.push_back(p.move);
        }
    }
}

TEST(MovegenerationOrdering, KillerValuesBySlot) {
    auto variation = variationFrom(START_FEN);
    const Position* position = &variation->singlePosition;
    variation->plyInfo[0].ancestorKillerMove[0] = killer(position, "h2h4");
    variation->plyInfo[0].ancestorKillerMove[1] = killer(position, "f2f3");
    const std::vector<Picked> picked = standardPicks(variation.get());
    ASSERT_GE(picked.size(), 2u);
    // The slots carry fixed values from 4 down to 1. Ancestors keep 2 and 1 even when both primary
    // slots are empty.
    EXPECT_EQ(picked[0].value, 2);
    EXPECT_EQ(picked[1].value, 1);
    variation->plyInfo[0].killerMove[0] = killer(position, "g1f3");
    variation->plyInfo[0].killerMove[1] = killer(position, "b1c3");
    // The ancestor slots are still filled at this point, but two usable primary killers take
    // precedence and are handed out first.
    const std::vector<Picked> primary = standardPicks(variation.get());
    EXPECT_EQ(primary[0].value, 4);
    EXPECT_EQ(primary[1].value, 3);
}

TEST(MovegenerationOrdering, CaptureStageOrder) {
    struct Case {
        const char* name;
        const char* fen;
        std::string captures;  // the capture stage's hand-out order
    };
    // Captures rank by 6 * victim - attacker. In the victim case that gives e4d5 6 * 5 - 1 = 29,
    // d1d5 30 - 5 = 25 and e4f5 6 * 4 - 1 = 23, so even the queen taking a queen precedes the pawn
    // taking a rook.
    const std::vector<Case> cases = {
        // Equal values: higher target first; en passant (-1) last.
        {"pawn targets and en passant", "4k3/8/8/p1ppP3/1P6/8/8/4K3 w - d6 0 1", "b4c5 b4a5 e5d6"},
        {"two knights on one pawn", "4k3/8/8/3p4/8/2N1N3/8/4K3 w - - 0 1", "e3d5 c3d5"},
        {"victim before attacker", "4k3/8/8/3q1r2/4P3/8/8/3QK3 w - - 0 1", "e4d5 d1d5 e4f5"},
        // An even exchange loses nothing: not deferred.
        {"bishop takes a defended knight", "4k3/8/2p5/3n4/8/8/6B1/4K3 w - - 0 1", "g2d5"},
    };
    for (const Case& c : cases) {
        auto variation = variationFrom(c.fen);
        EXPECT_EQ(pickedMovesOfStage(standardPicks(variation.get()), MG_STAGE_CAPTURES), c.captures)
            << c.name;
    }
}

TEST(MovegenerationOrdering, LosingCapturesAreDeferred) {
    // Rook takes queen: no exchange test. Queen takes a pawn that a pawn
    // defends: deferred behind the quiet moves, never handed out in quiescence.
    auto variation = variationFrom("4k3/8/2p3p1/3p3q/8/8/8/3QK2R w K - 0 1");
    Position* position = &variation->singlePosition;
    const std::vector<Picked> picked = standardPicks(variation.get());
    // Rook takes queen scores 30 - 4 = 26 and queen takes queen 30 - 5 = 25. The g6 pawn defends
    // h5, yet the queen trade comes out even and therefore stays in the capture stage.
    EXPECT_EQ(pickedMovesOfStage(picked, MG_STAGE_CAPTURES), "h1h5 d1h5");
    EXPECT_EQ(pickedMovesOfStage(picked, MG_STAGE_BAD_CAPTURES), "d1d5");
    EXPECT_EQ(picked.back().move, "d1d5");
    // Deferring a capture leaves its value as it was. The move counts as losing because the
    // exchange costs 90 - 975 = -885, but it still carries its ordering value of 1.
    EXPECT_EQ(picked.back().value, 6 * 1 - 5);

    Movelist list;
    // The same list object can be initialised again for another scheme; this discards the state of
    // the previous run.
    initQuiescenceMovelist(&list, position, &variation->plyInfo[0], zeroHistory, -2, 0);
    EXPECT_EQ(pickedMoves(pickAll(&list)), "h1h5 d1h5");
    // Unlike plain quiescence, this scheme has a deferred-capture stage, so the losing queen
    // capture does come out.
    initPreQuiescenceMovelist(&list, position, &variation->plyInfo[0], zeroHistory, NO_MOVE, 0);
    const std::vector<Picked> tactical = pickAll(&list);
    EXPECT_EQ(pickedMovesOfStage(tactical, MG_STAGE_BAD_CAPTURES), "d1d5");
}

TEST(MovegenerationOrdering, PromotionsAndDeferredUnderpromotions) {
    const char* fen = "k2r4/4P3/8/8/8/8/8/4K3 w - - 0 1";
    auto variation = variationFrom(fen);
    Position* position = &variation->singlePosition;
    Movelist list;
    initStandardMovelist(&list, position, &variation->plyInfo[0], zeroHistory, NO_MOVE, 0);
    // Called directly to see both arrays before the picker touches them. Queen promotions go to
    // moves, the other pieces to badCaptures. A capturing promotion adds 6 * victim without
    // subtracting the pawn: 4000 + 6 * 4 = 4024.
    generateSpecialMoves(&list);
    EXPECT_EQ(listed(list.moves, list.numberOfMoves), "e7d8q:4024 e7e8q:4000");
    EXPECT_EQ(listed(list.badCaptures, list.numberOfBadCaptures),
              "e7e8r:-27996 e7e8b:-27997 e7e8n:-27998 e7d8r:-27972 e7d8b:-27973 e7d8n:-27974");

    // The queen push is lost to the rook: it follows the underpromotions.
    const std::vector<Picked> picked = standardPicks(variation.get());
    EXPECT_EQ(pickedMovesOfStage(picked, MG_STAGE_CAPTURES), "e7d8q");
    // Deferred moves come out in the order they were stored, not by value: e7e8r at -27996
    // precedes e7d8r at -27972. The queen push is added only when the picker finds that it loses,
    // so it comes last.
    EXPECT_EQ(pickedMovesOfStage(picked, MG_STAGE_BAD_CAPTURES),
              "e7e8r e7e8b e7e8n e7d8r e7d8b e7d8n e7e8q");

    struct HashCase {
        const char* hash;
        std::string moves, badCaptures;
    };
    // The generator leaves out the hash move in whichever array it would land: the knight
    // promotion disappears from badCaptures, the queen push from moves.
    const std::vector<HashCase> hashCases = {
        {"e7e8n", "e7d8q:4024 e7e8q:4000",
         "e7e8r:-27996 e7e8b:-27997 e7d8r:-27972 e7d8b:-27973 e7d8n:-27974"},
        {"e7e8q", "e7d8q:4024",
         "e7e8r:-27996 e7e8b:-27997 e7e8n:-27998 e7d8r:-27972 e7d8b:-27973 e7d8n:-27974"},
    };
    for (const HashCase& c : hashCases) {
        initStandardMovelist(&list, position, &variation->plyInfo[0], zeroHistory,
                             moveFromText(c.hash), 0);
        generateSpecialMoves(&list);
        EXPECT_EQ(listed(list.moves, list.numberOfMoves), c.moves) << c.hash;
        EXPECT_EQ(listed(list.badCaptures, list.numberOfBadCaptures), c.badCaptures) << c.hash;
        const std::vector<Picked> all = standardPicks(variation.get(), moveFromText(c.hash));
        EXPECT_EQ(all[0].move, c.hash);
        int count = 0;
        // The comparison adds 0 or 1. Exactly one hit means that the hash move is handed out first
        // and no later stage repeats it.
        for (const Picked& p : all) count += p.move == c.hash;
        EXPECT_EQ(count, 1) << c.hash;
    }
}

TEST(MovegenerationOrdering, QuiescenceChecksDependOnDepth) {
    // Ra8+ is a safe check; Qe2+ would lose the queen to the bishop on b5.
    auto variation = variationFrom("4k3/8/8/1b6/8/8/8/R2QK3 w - - 0 1");
    Position* position = &variation->singlePosition;
    Movelist list;
    initQuiescenceMovelist(&list, position, &variation->plyInfo[0], zeroHistory, 0, 0);
    EXPECT_EQ(pickedMovesOfStage(pickAll(&list), MG_STAGE_SAFE_CHECKS), "d1h5 a1a8");
    // At this depth there is no check stage, and as the position offers White no captures, the
    // whole list is empty.
    initQuiescenceMovelist(&list, position, &variation->plyInfo[0], zeroHistory, -2, 0);
    EXPECT_EQ(pickedMoves(pickAll(&list)), "");
}

TEST(MovegenerationOrdering, CheckStage) {
    struct Case {
        const char* name;
        const char* fen;
        std::string checks;
    };
    // Both cases need more than a look at the target square: the knight's moves check through the
    // rook behind it, and castling checks with the rook that lands on f1.
    const std::vector<Case> cases = {
        // The knight uncovers the rook: all its moves off the file check.
        {"discovered by a knight", "4k3/8/8/8/4N3/8/8/4R2K w - - 0 1",
         "e4f6 e4d6 e4g5 e4c5 e4g3 e4c3 e4f2 e4d2"},
        {"castling gives check", "5k2/8/8/8/8/8/8/4K2R w K - 0 1", "h1h8 h1f1 e1g1"},
    };
    for (const Case& c : cases) {
        auto variation = variationFrom(c.fen);
        Movelist list;
        initCheckMovelist(&list, &variation->singlePosition, zeroHistory);
        EXPECT_EQ(pickedMovesOfStage(pickAll(&list), MG_STAGE_CHECKS), c.checks) << c.name;
    }
}

TEST(MovegenerationOrdering, PreQuiescenceStages) {
    // Hash move, killer, checks (the killer left out, the losing capture
    // Qxd5+ listed again), the pawn push once more as an advance to the
    // seventh rank, then the deferred captures.
    auto variation = variationFrom("3k4/8/2P1p3/3p4/8/2N5/8/3QK2R w K - 0 1");
    Position* position = &variation->singlePosition;
    // Rh8 is also a check, so the check stage would produce it a second time if it did not skip
    // killers already handed out.
    variation->plyInfo[0].killerMove[0] = killer(position, "h1h8");
    Movelist list;
    initPreQuiescenceMovelist(&list, position, &variation->plyInfo[0], zeroHistory,
                              moveFromText("c3e4"), 0);
    std::vector<std::string> texts;
    for (const Picked& p : pickAll(&list)) {
        texts.push_back(p.move + ":" + std::to_string(p.value) + ":" + std::to_string(p.stage));
    }
    // Each entry is move:value:stage. This scheme may hand out a move more than once: Qxd5+
    // appears in the check stage and again as a deferred capture with 6 * 1 - 5 = 1, and c6c7
    // appears in two stages. Callers cannot count on unique moves here.
    EXPECT_EQ(joined(texts),
              "c3e4:0:0 h1h8:4:4 d1d5:-24000:8 c6c7:-24000:8 c6c7:-24000:10 c3d5:4:6 d1d5:1:6");
}

// ---------------------------------------------------------------- escapes

TEST(MovegenerationEscapes, EvasionTable) {
    struct Case {
        const char* name;
        const char* fen;
        const char* hash;
        std::string escapes;  // move:value in hand-out order
    };
    // Evasions are not all legal: the pinned bishop's e2d3 is listed although it exposes the king
    // to the rook on e8. King steps are screened, and the square behind the king on the checking
    // line counts as attacked. Losing moves drop to -28000 plus the usual capture value: b3b4 is
    // -28000 + (6 * 3 - 5) = -27987, and b3c3 with no victim is -28005, both behind quiet escapes
    // at -24000.
    const std::vector<Case> cases = {
        {"double check: king steps only", "7k/3Q4/8/8/8/3n4/8/r3K3 w - - 0 1", "",
         "e1e2:-24000 e1d2:-24000"},
        {"knight check: no interpositions", "4k3/8/8/8/8/3n4/8/R3K3 w - - 0 1", "",
         "e1e2:-24000 e1d2:-24000 e1f1:-24000 e1d1:-24000"},
        {"pinned bishop takes the checker", "4r2k/8/8/8/8/3n4/4B3/4K3 w - - 0 1", "",
         "e2d3:9 e1d2:-24000 e1f1:-24000 e1d1:-24000"},
        {"pinned knight interposes, losing", "4k3/8/8/b7/8/8/3N4/r3K3 w - - 0 1", "",
         "e1f2:-24000 e1e2:-24000 d2b1:-28002"},
        {"en passant takes the checking pawn", "4k3/8/8/3Pp3/3K4/8/8/8 w - e6 0 1", "",
         "d5e6:90 d4e5:0 d4c5:-24000 d4e4:-24000 d4c4:-24000 d4e3:-24000 d4d3:-24000 "
         "d4c3:-24000"},
        {"hash move first", "4k3/8/8/3Pp3/3K4/8/8/8 w - e6 0 1", "d4c3",
         "d4c3:32000 d5e6:90 d4e5:0 d4c5:-24000 d4e4:-24000 d4c4:-24000 d4e3:-24000 "
         "d4d3:-24000"},
        {"losing capture and interpositions", "4k3/8/8/p7/1b6/1Q6/2P5/1N2K3 w - - 0 1", "",
         "e1f2:-24000 e1e2:-24000 e1f1:-24000 e1d1:-24000 c2c3:-24000 b1c3:-24000 "
         "b1d2:-24000 b3b4:-27987 b3c3:-28005"},
        {"promotions take the checker", "1r2k3/P7/8/8/8/8/8/1K6 w - - 0 1", "",
         "a7b8q:4024 b1c2:-24000 b1a2:-24000 b1c1:-24000 b1a1:-24000 a7b8r:-27972 "
         "a7b8b:-27973 a7b8n:-27974"},
        {"interposing promotions", "r6K/2P5/8/8/8/8/8/k7 w - - 0 1", "",
         "h8h7:-24000 h8g7:-24000 c7c8r:-27996 c7c8b:-27997 c7c8n:-27998 c7c8q:-28000"},
    };
    for (const Case& c : cases) {
        auto variation = variationFrom(c.fen);
        Position* position = &variation->singlePosition;
        // A position without check would make the evasion expectations meaningless, so the test
        // stops here instead of comparing lists.
        ASSERT_EQ(activeKingIsSafe(position), 0) << c.name;
        Movelist list;
        // The final 1 forces the evasion scheme. In this scheme the hash move gets the value 32000
        // and comes from the escape stage itself, not from a preset stage.
        initStandardMovelist(&list, position, &variation->plyInfo[0], zeroHistory,
                             *c.hash ? moveFromText(c.hash) : NO_MOVE, 1);
        std::vector<std::string> texts;
        for (const Picked& p : pickAll(&list)) {
            EXPECT_EQ(p.stage, MG_STAGE_ESCAPES) << c.name;
            texts.push_back(p.move + ":" + std::to_string(p.value));
        }
        EXPECT_EQ(joined(texts), c.escapes) << c.name;
    }
}

// ---------------------------------------------------------------- exchange

TEST(MovegenerationExchange, ExchangeValues) {
    struct Case {
        const char* name;
        const char* fen;
        const char* move;
        int value;
    };
    // The results follow from 90 for a pawn, 330 for a knight or bishop, 500 for a rook and 975
    // for a queen. Pieces standing behind the capturer join in: Bxd5 wins 330, loses 330 to the
    // pawn and regains 90 through the queen on h1. A promotion gains 975 - 90 = 885, or -90 if the
    // new queen is taken. En passant must also clear the captured pawn's square, or the rook on d1
    // could not recapture on d6.
    const std::vector<Case> cases = {
        {"pawn takes free pawn", "4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "e4d5", 90},
        {"queen takes defended pawn", "4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1", "d1d5", -885},
        {"rook battery wins the rook", "3r3k/3r4/8/8/8/8/3R4/3RK3 w - - 0 1", "d2d7", 500},
        {"bishop takes defended knight", "4k3/8/2p5/3n4/8/8/6B1/4K3 w - - 0 1", "g2d5", 0},
        {"queen behind the bishop", "4k3/8/2p5/3n4/8/8/6B1/4K2Q w - - 0 1", "g2d5", 90},
        {"king takes defended pawn", "4k3/8/8/8/8/2p5/3p4/4K3 w - - 0 1", "e1d2", -29910},
        {"free promotion", "4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8q", 885},
        {"promotion onto a covered square", "1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8q", -90},
        {"en passant gains the pawn", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 90},
        {"en passant answered", "4k3/2p5/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 0},
        {"rook behind the taken pawn", "4k3/2p5/8/3pP3/8/8/8/3RK3 w - d6 0 1", "e5d6", 90},
        {"recapture on the last rank promotes", "4k3/R7/8/8/8/8/1p6/n3K3 w - - 0 1", "a7a1",
         330 - (500 + 975 - 90)},
        // Of two recapturing queens the one on the higher square goes first:
        // Qd6 would open the file to the rook, so White does not take back,
        // 90; with Qg1 first it would take back, 0.
        {"equal recapturers in square order",
         "1nb5/3rn2k/3Q1p2/2p2P2/1p1P3P/P1p3NB/6RP/R1BK2Q1 b - - 0 1", "c5d4", 90},
    };
    for (const Case& c : cases) {
        auto variation = variationFrom(c.fen);
        Position* position = &variation->singlePosition;
        // Copied before the call because seeMove gets a non-const position; the occupancy, the en
        // passant square and all 64 squares must be the same afterwards.
        const Position before = *position;
        EXPECT_EQ(seeMove(position, moveFromText(c.move)), c.value) << c.name;
        EXPECT_EQ(position->allPieces, before.allPieces) << c.name;
        EXPECT_EQ(position->enPassantSquare, before.enPassantSquare) << c.name;
        for (int square = 0; square < 64; square++) {
            EXPECT_EQ(position->piece[square], before.piece[square]) << c.name;
        }
    }
}

// ---------------------------------------------------------------- legality

TEST(MovegenerationLegality, PseudoLegalAndLegalMoves) {
    struct Case {
        const char* name;
        const char* fen;
        Move move;
        int pseudoLegal, legal;
    };
    const char* promotionFen = "k7/4P3/8/8/8/8/8/4K3 w - - 0 1";
    // Castling out of, through or into check is pseudo-legal and only the legality test rejects
    // it, while a missing right or a man between king and rook already fails the first test. In
    // the rank case, en passant removes both pawns from the fifth rank at once and opens it to the
    // rook on h5.
    const std::vector<Case> cases = {
        {"push to the last rank needs a piece", promotionFen, moveFromText("e7e8"), 0, 0},
        {"queen promotion", promotionFen, moveFromText("e7e8q"), 1, 1},
        {"knight promotion", promotionFen, moveFromText("e7e8n"), 1, 1},
        {"king is no promotion piece", promotionFen, getPackedMove(E7, E8, KING), 0, 0},
        {"promotion piece off the seventh rank", promotionFen, moveFromText("e1e2q"), 0, 0},
        {"value half is ignored", promotionFen, getMove(E1, E2, 0, WHITE_KING), 1, 1},
        {"not the side to move", promotionFen, moveFromText("a8a7"), 0, 0},
        {"no move", promotionFen, NO_MOVE, 0, 0},
        {"null move", promotionFen, NULLMOVE, 0, 0},
        {"castling out of check", "4r1k1/8/8/8/8/8/8/R3K2R w KQ - 0 1", moveFromText("e1g1"), 1, 0},
        {"castling through check", "5rk1/8/8/8/8/8/8/R3K2R w KQ - 0 1", moveFromText("e1g1"), 1, 0},
        {"castling the other way", "5rk1/8/8/8/8/8/8/R3K2R w KQ - 0 1", moveFromText("e1c1"), 1, 1},
        {"castling into check", "6rk/8/8/8/8/8/8/R3K2R w KQ - 0 1", moveFromText("e1g1"), 1, 0},
        {"castling over a man", "4k3/8/8/8/8/8/8/RN2K2R w KQ - 0 1", moveFromText("e1c1"), 0, 0},
        {"castling without the right", "4k3/8/8/8/8/8/8/R3K2R w Q - 0 1", moveFromText("e1g1"), 0,
         0},
        {"pinned bishop leaves the line", "4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1", moveFromText("e2d3"),
         1, 0},
        {"en passant uncovers a rank check", "8/8/8/K2pP2r/8/8/8/7k w - d6 0 1",
         moveFromText("e5d6"), 1, 0},
        {"en passant", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", moveFromText("e5d6"), 1, 1},
        {"double step", START_FEN, moveFromText("e2e4"), 1, 1},
        {"blocked double step", "4k3/8/8/8/8/4n3/4P3/4K3 w - - 0 1", moveFromText("e2e4"), 0, 0},
        {"pawn capture onto an empty square", START_FEN, moveFromText("e2d3"), 0, 0},
        {"own man on the target", START_FEN, moveFromText("d1d2"), 0, 0},
    };
    for (const Case& c : cases) {
        auto variation = variationFrom(c.fen);
        const Position* position = &variation->singlePosition;
        EXPECT_EQ(moveIsPseudoLegal(position, c.move), c.pseudoLegal) << c.name;
        // No case expects a move to be legal without being pseudo-legal, which also covers NO_MOVE
        // and NULLMOVE: both must be turned down by either function.
        EXPECT_EQ(moveIsLegal(position, c.move), c.legal) << c.name;
    }
}

TEST(MovegenerationLegality, PieceMobilityAndPins) {
    struct Case {
        const char* fen;
        int limit, expected;
    };
    // Only pieces other than pawns and the king count: the start position gives two moves for each
    // knight. The limit is checked after a whole piece, so the result may exceed it, as with limit
    // 1 and result 2. A knight pinned to its king adds nothing.
    const std::vector<Case> cases = {
        {START_FEN, 6, 4},
        {START_FEN, 1, 2},  // stops after the g1 knight
        {"4k3/8/8/b7/8/8/3N4/4K3 w - - 0 1", 100, 0},
        {"4k3/8/8/8/8/8/3N4/4K3 w - - 0 1", 100, 6},
        // Two men between the bishop and the king: neither is pinned.
        {"4k3/8/8/b7/8/2N5/3N4/4K3 w - - 0 1", 100, 8 + 6},
    };
    for (const Case& c : cases) {
        auto variation = variationFrom(c.fen);
        EXPECT_EQ(getNumberOfPieceMoves(&variation->singlePosition, WHITE, c.limit), c.expected)
            << c.fen << " limit " << c.limit;
    }
}

TEST(MovegenerationLegality, SimpleCheckTest) {
    struct Case {
        const char* fen;
        const char* move;
        int expected;
    };
    // The test recognises direct checks by the moved man and lines it opens by leaving. It works
    // on the occupancy before the move and does not consider a promoted piece, so a 0 does not
    // prove that a move gives no check.
    const std::vector<Case> cases = {
        {"8/5k2/8/8/8/5N2/8/4K3 w - - 0 1", "f3g5", 1},
        {"8/5k2/8/8/8/5N2/8/4K3 w - - 0 1", "f3h4", 0},
        {"3k4/8/8/8/3B4/8/8/3RK3 w - - 0 1", "d4e5", 1},
        {"3k4/8/8/8/3B4/8/8/3RK3 w - - 0 1", "e1e2", 0},
        {"7k/8/8/8/3N4/8/8/B3K3 w - - 0 1", "d4f5", 1},  // uncovers the bishop
        // Not seen: the rook's own from-square blocks the file in the old
        // occupancy.
        {"3k4/8/8/8/3R4/8/8/4K3 w - - 0 1", "d4d3", 0},
        {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8q", 0},  // only the new queen checks
    };
    for (const Case& c : cases) {
        auto variation = variationFrom(c.fen);
        EXPECT_EQ(simpleMoveIsCheck(&variation->singlePosition, moveFromText(c.move)), c.expected)
            << c.fen << " " << c.move;
    }
}

TEST(MovegenerationLegality, KingCanEscape) {
    struct Case {
        const char* name;
        const char* fen;
        int expected;
    };
    // One legal reply of any kind is enough: capturing the checker, stepping aside or interposing.
    // In the double check the black queen could answer either attacker but not both, so only a
    // king move would help, and there is none.
    const std::vector<Case> cases = {
        {"back-rank mate", "4R1k1/5ppp/8/8/8/8/8/4R1K1 b - - 0 1", 0},
        {"the checker can be taken", "r3R1k1/5ppp/8/8/8/8/8/4R1K1 b - - 0 1", 1},
        {"double check without a free square", "4R2k/5Npp/5q2/8/8/8/8/6K1 b - - 0 1", 0},
        {"interposition", "4k3/8/8/8/8/4N3/3PPP2/r3K3 w - - 0 1", 1},
        {"king steps aside", "4k3/8/8/8/8/8/8/r3K3 w - - 0 1", 1},
    };
    for (const Case& c : cases) {
        auto variation = variationFrom(c.fen);
        EXPECT_EQ(kingCanEscape(&variation->singlePosition), c.expected) << c.name;
    }
}

// ---------------------------------------------------------------- results

TEST(MovegenerationResults, LegalMoveLists) {
    auto variation = variationFrom(START_FEN);
    // Filled beforehand to show that getLegalMoves empties the killer slots of this ply. Code that
    // calls it during a search loses the killers stored there.
    variation->plyInfo[0].killerMove[0] = killer(&variation->singlePosition, "g1f3");
    variation->plyInfo[0].killerMove[1] = killer(&variation->singlePosition, "e2e4");
    Movelist out;
    getLegalMoves(variation.get(), &out);
    EXPECT_EQ(out.numberOfMoves, 20);
    EXPECT_EQ(variation->plyInfo[0].killerMove[0], NO_MOVE);
    EXPECT_EQ(variation->plyInfo[0].killerMove[1], NO_MOVE);

    auto mated = variationFrom("rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3");
    getLegalMoves(mated.get(), &out);
    EXPECT_EQ(out.numberOfMoves, 0);

    // Queen promotions, then quiet moves, then underpromotions; the queen
    // push keeps its value although the picker deferred it.
    auto promotions = variationFrom("k2r4/4P3/8/8/8/8/8/4K3 w - - 0 1");
    getLegalMoves(promotions.get(), &out);
    // The output is sorted by value, so e7d8r at -27972 now precedes e7e8r at -27996, unlike the
    // picker's order for deferred moves. King steps to d1 and d2 are missing because the rook on
    // d8 covers them.
    EXPECT_EQ(listed(out.moves, out.numberOfMoves),
              "e7d8q:4024 e7e8q:4000 e1f2:-24000 e1e2:-24000 e1f1:-24000 e7d8r:-27972 "
              "e7d8b:-27973 e7d8n:-27974 e7e8r:-27996 e7e8b:-27997 e7e8n:-27998");
}

TEST(MovegenerationResults, GameResults) {
    struct Case {
        const char* name;
        const char* fen;
        std::vector<int> repeatedAt;  // positionHistory entries holding the key
        const char* result;
        const char* reason;
    };
    // The order of the tests matters: on a clock of 100 plies mate still decides the game, while a
    // stalemate is reported under the fifty move rule. A draw by repetition takes two earlier
    // occurrences within the reach of the clock.
    const std::vector<Case> cases = {
        {"game goes on", START_FEN, {}, "*", ""},
        {"stalemate", "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", {}, "1/2-1/2", "Stalemate"},
        {"black mates",
         "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3",
         {},
         "0-1",
         "Black mates"},
        {"white mates", "4R1k1/5ppp/8/8/8/8/8/4R1K1 b - - 0 1", {}, "1-0", "White mates"},
        {"bare kings", "8/8/4k3/8/8/4K3/8/8 w - - 0 1", {}, "1/2-1/2", "Insufficient material"},
        {"fifty moves",
         "4k3/8/8/8/8/8/4P3/4K3 w - - 100 80",
         {},
         "1/2-1/2",
         "Draw by 50 move rule"},
        {"mate on the fiftieth move",
         "4R1k1/5ppp/8/8/8/8/8/4R1K1 b - - 100 80",
         {},
         "1-0",
         "White mates"},
        {"stalemate on the fiftieth move",
         "7k/5Q2/6K1/8/8/8/8/8 b - - 100 80",
         {},
         "1/2-1/2",
         "Draw by 50 move rule"},
        {"key 4 and 8 plies back",
         "4k3/8/8/8/8/8/4P3/4K3 w - - 8 20",
         {96, 92},
         "1/2-1/2",
         "Draw by repetion"},
        {"key 6 plies back only", "4k3/8/8/8/8/8/4P3/4K3 w - - 8 20", {94}, "*", ""},
        {"keys beyond the clock", "4k3/8/8/8/8/8/4P3/4K3 w - - 4 20", {96, 94}, "*", ""},
    };
    for (const Case& c : cases) {
        auto variation = variationFrom(c.fen);
        // Resets all entries, so that the only keys equal to the current position's are those
        // planted next.
        for (std::uint64_t& key : variation->positionHistory) key = 0;
        for (int index : c.repeatedAt) {
            // At the root the plies back are counted from index 100: 96 is four plies ago and 92
            // is eight. With a clock of 8 the entry at 92 still counts; with a clock of 4 the one
            // at 94 lies before the last irreversible move and is ignored.
            variation->positionHistory[index] = variation->singlePosition.hashValue;
        }
        const Gameresult gameresult = getGameresult(variation.get());
        // Compares the characters rather than the pointers, as both sides are C strings.
        EXPECT_STREQ(gameresult.result, c.result) << c.name;
        EXPECT_STREQ(gameresult.reason, c.reason) << c.name;
    }
}

// ---------------------------------------------------------------- dumps

TEST(MovegenerationDumps, PositionDiagram) {
    initializeEngineForTests();
    Position empty;
    clearPosition(&empty);
    initializePosition(&empty);
    testing::internal::CaptureStdout();
    logPosition(&empty);
    std::string expected;
    // Eight rows of stars, one star for each empty square. The ranks are printed from the eighth
    // down to the first, as the diagram further below shows.
    for (int r = 0; r < 8; r++) expected += "********\n";
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected + "White to move\n");

    auto variation = variationFrom("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    testing::internal::CaptureStdout();
    logPosition(&variation->singlePosition);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "rnbqkbnr\npppppppp\n********\n********\n****P***\n********\nPPPP*PPP\n"
              "RNBQKBNR\nBlack to move\n");
}

TEST(MovegenerationDumps, MovelistDump) {
    Movelist list;
    initMovelist(&list, nullptr);
    list.moves[0] = getMove(E2, E4, 0, 0);
    list.moves[1] = getMove(E7, E8, QUEEN, -5);
    list.numberOfMoves = 2;
    testing::internal::CaptureStdout();
    dumpMovelist(&list);
    // Moves are numbered from 1, promotions are marked with =Q, and the value stands in brackets
    // with its sign. The heading for bad captures is printed even when that list is empty.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\nmoves:\n1. e2-e4 (0)\n2. e7-e8=Q (-5)\nbad captures\n\n");

    // Full lists are cut at the text limit instead of overrunning it.
    for (int i = 0; i < MAX_MOVES; i++)
        list.moves[i] = list.badCaptures[i] = getMove(A2, A3, 0, -30000);
    list.numberOfMoves = list.numberOfBadCaptures = MAX_MOVES;
    testing::internal::CaptureStdout();
    dumpMovelist(&list);
    const std::string text = testing::internal::GetCapturedStdout();
    // The text stops at 4095 characters, with one more character behind it. The start must still
    // be intact, which the next check confirms.
    EXPECT_EQ(text.size(), 4095u + 1u);
    EXPECT_EQ(text.substr(0, 19), "\nmoves:\n1. a2-a3 (-");
}

TEST(MovegenerationDumps, VariationDumpDoesNotWaitWithoutATerminal) {
    // On a terminal dumpVariation would wait for RETURN and hang the run, so the test is skipped.
    // With redirected input it prints the prompt and returns.
    if (isatty(STDIN_FILENO)) GTEST_SKIP() << "the halt would wait for a key";
    auto variation = variationFrom(START_FEN);
    makeMove(variation.get(), moveFromText("e2e4"));
    makeMove(variation.get(), moveFromText("c7c5"));
    testing::internal::CaptureStdout();
    dumpVariation(variation.get());
    // The diagram shows the position after both moves, while the line below it lists the path from
    // the root. The hash value is taken from the position itself, so the test does not depend on
    // particular keys.
    const std::string expected =
        "rnbqkbnr\npp*ppppp\n********\n**p*****\n****P***\n********\nPPPP*PPP\nRNBQKBNR\n"
        "White to move\ne2-e4 c7-c5 \nnodeCount: 0 hashValue: " +
        std::to_string(variation->singlePosition.hashValue) +
        "\nProgram halted. Hit RETURN to continue.";
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);

    auto atRoot = variationFrom(START_FEN);
    testing::internal::CaptureStdout();
    dumpVariation(atRoot.get());
    // With no moves made, the path line is empty, which gives the two line breaks in a row. The
    // search text stops before the hash value.
    EXPECT_NE(testing::internal::GetCapturedStdout().find("White to move\n\nnodeCount: 0 "),
              std::string::npos);
}

// ---------------------------------------------------------------- capacities

TEST(MovegenerationCapacities, OddSetUpsStayInsideTheLists) {
    // More men than a game can have: the saved target sets are clamped and
    // nothing is written past a list (no position has 250 pseudo-legal
    // moves, so the move lists' guards are only a safety net).
    const char* const fens[] = {
        "QQQQQQQQ/QQQQQQQQ/8/3k4/8/8/8/QQQQQQQK w - - 0 1",
        "QQQQQQQQ/QQQQQQQQ/8/3k4/8/8/NNNNNNNN/BBBBBBBK w - - 0 1",
        "7K/8/8/8/3k4/8/qqqqqqqq/qqqqqqqQ b - - 0 1",
    };
    for (const char* fen : fens) {
        auto variation = variationFrom(fen);
        Position* position = &variation->singlePosition;
        // Runs the standard, evasion, check and pre-quiescence schemes in turn on each position,
        // whether or not the side to move is in check.
        for (int scheme = 0; scheme < 4; scheme++) {
            Movelist list;
            switch (scheme) {
                case 0:
                    initStandardMovelist(&list, position, &variation->plyInfo[0], zeroHistory,
                                         NO_MOVE, 0);
                    break;
                case 1:
                    initStandardMovelist(&list, position, &variation->plyInfo[0], zeroHistory,
                                         NO_MOVE, 1);
                    break;
                case 2: initCheckMovelist(&list, position, zeroHistory); break;
                default:
                    initPreQuiescenceMovelist(&list, position, &variation->plyInfo[0], zeroHistory,
                                              NO_MOVE, 0);
                    break;
            }
            int handedOut = 0;
            // The limits are checked after every single move, not just at the end, because the
            // lists grow stage by stage and may be refilled in between.
            for (Move move = getNextMove(&list); move != NO_MOVE; move = getNextMove(&list)) {
                EXPECT_LE(list.numberOfMoves, MAX_MOVES);
                EXPECT_LE(list.numberOfBadCaptures, MAX_MOVES);
                EXPECT_LE(list.numberOfSavedTargets, MAX_SAVED_TARGETS);
                EXPECT_TRUE(moveIsPseudoLegal(position, move)) << fen;
                handedOut++;
            }
            // The evasion scheme is forced here even where the king is not attacked, so it may
            // rightly hand out nothing.
            if (scheme != 1) {
                EXPECT_GT(handedOut, 0) << fen << " scheme " << scheme;
            }
            // Comparing the pointers is enough, since fen is copied from the same array. Only this
            // position under the standard scheme is required to reach the limit exactly.
            if (fen == fens[0] && scheme == 0) {
                // 23 men: the sets of the last ones are not kept.
                EXPECT_EQ(list.numberOfSavedTargets, MAX_SAVED_TARGETS);
            }
        }
        // The complete path through generating, filtering and sorting has to respect the same
        // limit, and each of these positions still has at least one legal move.
        Movelist out;
        getLegalMoves(variation.get(), &out);
        EXPECT_LE(out.numberOfMoves, MAX_MOVES);
        EXPECT_GT(out.numberOfMoves, 0);
    }
}
