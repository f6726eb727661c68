/*
 * Checks the move tree of a PGNGame and its conversion to and from a Variation. The fixture holds
 * one of each: play() extends the main line, initializeVariationFromGame turns the game into a
 * current position plus a history of earlier hash keys, and the tests compare both with FENs and
 * with the positions stored in the moves. initializeGameFromVariation is tested in the other
 * direction. TearDown releases the tree through resetPGNGame, so every node and comment a test
 * links into it must come from malloc.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/position.h"
#include "frontend/pgn.h"
#include "tests/test_support.h"

namespace {

struct GameFixture : testing::Test {
    PGNGame game{};
    std::unique_ptr<Variation> variation{new Variation{}};

    void SetUp() override {
        initializeEngineForTests();
        initializePGNGame(&game);
    }
    void TearDown() override { resetPGNGame(&game); }

    // Each move is appended after the game's last one, so the list must be legal in sequence. A
    // failed ASSERT leaves only this helper; the calling test runs on.
    void play(const std::vector<std::string>& moves) {
        for (const std::string& move : moves) {
            ASSERT_EQ(appendMove(&game, moveFromText(move)), 0) << move;
        }
    }

    // Computes the key from a FEN in a separate Variation, so the expected value does not depend
    // on the game under test.
    std::uint64_t keyOf(const char* fen) {
        Variation scratch{};
        initializeVariation(&scratch, fen);
        return scratch.singlePosition.hashValue;
    }

    std::string fenOfVariation() {
        char text[FEN_BUFFER_SIZE];
        getFen(&variation->singlePosition, text);
        return text;
    }
};

// Knight moves out and back: 4 plies that return to the start position.
const std::vector<std::string> KNIGHT_CYCLE = {"g1f3", "g8f6", "f3g1", "f6g8"};

}  // namespace

TEST_F(GameFixture, AfterE4E5TheHistoryHoldsTwoKeysAndZeros) {
    // The fixture's Variation starts zeroed, so only junk put here first can show that the unused
    // slots are really cleared.
    for (int i = 0; i < POSITION_HISTORY_OFFSET; i++) variation->positionHistory[i] = 12345;
    play({"e2e4", "e7e5"});
    initializeVariationFromGame(variation.get(), &game);

    EXPECT_EQ(variation->singlePosition.activeColor, WHITE);
    EXPECT_EQ(variation->singlePosition.moveNumber, 2);
    EXPECT_EQ(variation->ply, 0);
    EXPECT_EQ(fenOfVariation(), "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2");
    EXPECT_EQ(variation->startPosition.hashValue, variation->singlePosition.hashValue);
    // The history is filled from its end: slot 99 is the position before the last move, slot 98
    // the one before that. The current position is not in it, so two plies give two keys.
    EXPECT_EQ(variation->positionHistory[99],
              keyOf("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"));
    EXPECT_EQ(variation->positionHistory[98], keyOf(PGN_START_FEN));
    for (int i = 0; i < 98; i++) EXPECT_EQ(variation->positionHistory[i], 0u) << i;
}

TEST_F(GameFixture, LongGameKeepsTheLastHundredKeys) {
    for (int cycle = 0; cycle < 30; cycle++) play(KNIGHT_CYCLE);  // 120 plies
    play({"e2e4"});
    initializeVariationFromGame(variation.get(), &game);

    const Gamemove* move = game.lastMove;
    // A move stores the position before it was played, so walking back through the moves matches
    // the slots from 99 down to 0.
    for (int i = 99; i >= 0; i--, move = move->previous) {
        ASSERT_EQ(variation->positionHistory[i], move->position.hashValue) << i;
    }
    // The 21 oldest positions are not kept.
    int older = 0;
    for (; move != nullptr; move = move->previous) older++;
    // 120 knight plies and e2e4 make 121 stored positions; the newest 100 fill the slots and 21
    // remain.
    EXPECT_EQ(older, 21);
    EXPECT_EQ(variation->singlePosition.moveNumber, 61);
    EXPECT_EQ(variation->singlePosition.activeColor, BLACK);
    EXPECT_EQ(variation->singlePosition.halfMoveClock, 0);
    // The stored position precedes e2e4 and still counts 120 quiet plies, while the pawn move has
    // reset the clock in the position after it.
    EXPECT_EQ(game.lastMove->position.halfMoveClock, 120);
}

TEST_F(GameFixture, EarlierLongerGameLeavesNoKeysBehind) {
    for (int cycle = 0; cycle < 30; cycle++) play(KNIGHT_CYCLE);
    initializeVariationFromGame(variation.get(), &game);
    // Slot 0 must really be filled by the long game, or the zero checks below would prove nothing.
    ASSERT_NE(variation->positionHistory[0], 0u);

    resetPGNGame(&game);
    play({"d2d4", "d7d5"});
    initializeVariationFromGame(variation.get(), &game);
    EXPECT_NE(variation->positionHistory[99], 0u);
    EXPECT_EQ(variation->positionHistory[98], keyOf(PGN_START_FEN));
    for (int i = 0; i < 98; i++) EXPECT_EQ(variation->positionHistory[i], 0u) << i;

    // A game without moves has no earlier positions, so all 100 slots must be zero.
    resetPGNGame(&game);
    initializeVariationFromGame(variation.get(), &game);
    for (int i = 0; i < 100; i++) EXPECT_EQ(variation->positionHistory[i], 0u) << i;
}

TEST_F(GameFixture, GameWithoutMovesStartsFromItsSetUp) {
    initializeVariationFromGame(variation.get(), &game);
    EXPECT_EQ(fenOfVariation(), PGN_START_FEN);

    std::strcpy(game.setUp, "1");
    std::strcpy(game.fen, "4k3/8/8/8/8/8/4P3/4K3 b - - 3 40");
    initializeVariationFromGame(variation.get(), &game);
    EXPECT_EQ(fenOfVariation(), "4k3/8/8/8/8/8/4P3/4K3 b - - 3 40");

    // Moves from a set-up position count on from its move number.
    play({"e8d7", "e2e4"});
    initializeVariationFromGame(variation.get(), &game);
    // Black's e8d7 completes move 40, and after White's e2e4 the number is 41. The pawn move also
    // resets the clock from 4 to 0 and sets the en passant square e3.
    EXPECT_EQ(fenOfVariation(), "8/3k4/8/8/4P3/8/8/4K3 b - e3 0 41");
}

TEST_F(GameFixture, AppendRefusesIllegalMovesAndKeepsPromotions) {
    std::strcpy(game.setUp, "1");
    std::strcpy(game.fen, "8/4P3/8/8/8/k7/8/4K3 w - - 0 1");
    EXPECT_EQ(appendMove(&game, moveFromText("e7e6")), -1);
    // A refused move must leave no node behind, neither in an empty game nor, further down, after
    // an existing last move.
    EXPECT_EQ(game.firstMove, nullptr);
    EXPECT_EQ(game.lastMove, nullptr);

    ASSERT_EQ(appendMove(&game, moveFromText("e7e8q")), 0);
    Gamemove* first = game.firstMove;
    EXPECT_EQ(first, game.lastMove);
    EXPECT_EQ(first->newPiece, QUEEN);
    EXPECT_EQ(gameMove2Move(first), moveFromText("e7e8q"));

    EXPECT_EQ(appendMove(&game, moveFromText("e8e7")), -1);  // black to move
    EXPECT_EQ(game.lastMove, first);
    EXPECT_EQ(first->next, nullptr);
    EXPECT_EQ(appendMove(&game, NO_MOVE), -1);
}

TEST_F(GameFixture, TakebackThenAppendReplacesTheLine) {
    play({"e2e4", "e7e5", "g1f3"});
    takebackLastMove(&game);
    takebackLastMove(&game);
    // Three plies less two leave one node, which is then both first and last.
    EXPECT_EQ(game.lastMove, game.firstMove);
    play({"c7c5"});
    EXPECT_EQ(game.firstMove->next, game.lastMove);
    EXPECT_EQ(game.lastMove->next, nullptr);
    EXPECT_EQ(game.lastMove->to, C5);

    takebackLastMove(&game);
    takebackLastMove(&game);
    // Taking back the only move empties the list, and the next append has to set firstMove anew.
    EXPECT_EQ(game.lastMove, nullptr);
    play({"d2d4"});
    EXPECT_EQ(game.firstMove, game.lastMove);
    EXPECT_EQ(game.firstMove->to, D4);
}

TEST_F(GameFixture, VariationsChainAndFreeWithTheTree) {
    play({"e2e4", "e7e5"});
    Gamemove* replaced = game.lastMove;
    // Builds a heap node with a heap comment, as the tree is freed node by node. It takes the
    // position of the replaced move, because a variation starts from the same position as the move
    // it replaces.
    auto variationMove = [&](const char* text) {
        Gamemove* move = static_cast<Gamemove*>(std::malloc(sizeof(Gamemove)));
        *move = move2Gamemove(moveFromText(text));
        move->position = replaced->position;
        move->comment = static_cast<char*>(std::malloc(4));
        std::strcpy(move->comment, "abc");
        return move;
    };
    Gamemove* first = variationMove("c7c5");
    Gamemove* second = variationMove("e7e6");
    Gamemove* third = variationMove("c7c6");
    addAlternativeMove(replaced, first);
    addAlternativeMove(replaced, second);
    addAlternativeMove(replaced, third);
    // All three were added to the same replaced move, yet each hangs on the one before:
    // addAlternativeMove appends at the end of the chain. It also gives the new node the replaced
    // move's predecessor, here e2e4.
    EXPECT_EQ(replaced->alternative, first);
    EXPECT_EQ(first->alternative, second);
    EXPECT_EQ(second->alternative, third);
    EXPECT_EQ(third->previous, game.firstMove);

    // Lines inside variations with variations of their own, thousands deep;
    // the tree goes with the game in TearDown.
    Gamemove* tail = first;
    for (int i = 0; i < 3000; i++) {
        Gamemove* next = variationMove(i % 2 ? "g8f6" : "g1f3");
        // The back link is set before a side variation is added, since that variation takes its
        // predecessor from this node. Only the links matter here; the moves are not playable in
        // sequence.
        next->previous = tail;
        tail->next = next;
        if (i % 100 == 0) addAlternativeMove(next, variationMove("b1c3"));
        tail = next;
    }
}

TEST_F(GameFixture, GameFromVariationTakesStartAndPv) {
    initializeVariation(variation.get(), "4k3/8/8/8/8/8/4P3/4K3 w - - 0 7");
    auto& pv = variation->principalVariation;
    const char* moves[] = {"e2e4", "e8d7", "e4e5", "d7c6", "e5e6", "c6d6", "e6e7", "d6d7", "e7e8q"};
    // Nine legal plies, one more than the limit, so the final promotion must be dropped.
    pv.length = 9;
    for (int i = 0; i < 9; i++) pv.move[i] = static_cast<std::uint16_t>(moveFromText(moves[i]));
    initializeGameFromVariation(variation.get(), &game, true);
    EXPECT_STREQ(game.setUp, "1");
    EXPECT_STREQ(game.fen, "4k3/8/8/8/8/8/4P3/4K3 w - - 0 7");
    int count = 0;
    for (const Gamemove* m = game.firstMove; m != nullptr; m = m->next) count++;
    EXPECT_EQ(count, 8);  // at most eight moves of the line

    // NO_MOVE ends the line at index 2 although length still says 9. A count of two also shows
    // that the eight earlier moves were replaced and not extended.
    pv.move[2] = static_cast<std::uint16_t>(NO_MOVE);
    initializeGameFromVariation(variation.get(), &game, true);
    count = 0;
    for (const Gamemove* m = game.firstMove; m != nullptr; m = m->next) count++;
    EXPECT_EQ(count, 2);

    // Without the line only the start is taken over, and the moves of the previous call must be
    // gone.
    initializeGameFromVariation(variation.get(), &game, false);
    EXPECT_EQ(game.firstMove, nullptr);
}
