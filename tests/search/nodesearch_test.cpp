#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

#include "board/movegeneration.h"
#include "tests/search/search_support.h"

namespace {

constexpr int DRAW = 123;  // White's draw score here: a draw stands out, Black avoids it

int searchNode(Variation* v, int alpha, int beta, int restDepth, bool pvNode) {
    PrincipalVariation pv;
    return searchBest(v, alpha, beta, v->ply, restDepth, pvNode, false, &pv);
}

int drawScoreToMove(const Variation* v) { return v->drawScore[v->singlePosition.activeColor]; }

// ---------------------------------------------------------------- draws

TEST(SearchDraws, PerpetualCheckSavesALostPosition) {
    auto v = newVariation();
    prepareSearchVariation(v.get(), "7k/6p1/8/8/8/8/qrr2PPP/3Q2K1 w - - 0 1", 8);
    const Move best = search(v.get(), nullptr);
    EXPECT_EQ(getSignedMoveValue(best), 0);
    EXPECT_TRUE(movesAreEqual(best, moveFromText("d1h5")));
}

// A node at half-move clock 100 is a draw, even where it would be mate.
TEST(SearchDraws, FiftyMoveRuleInTheTree) {
    struct Case {
        const char* fen;
        int value;
    };
    const Case cases[] = {
        {"6k1/8/6K1/8/8/8/8/Q7 w - - 99 80", DRAW},  // Qa8 mates, but on move 100
        {"6k1/8/6K1/8/8/8/8/Q7 w - - 98 80", 29999},
    };
    auto v = newVariation();
    for (const Case& c : cases) {
        prepareSearchVariation(v.get(), c.fen, 4);
        setDrawScore(v.get(), DRAW, WHITE);
        EXPECT_EQ(getSignedMoveValue(search(v.get(), nullptr)), c.value) << c.fen;
    }
}

TEST(SearchDraws, RepetitionOfAnEarlierPosition) {
    // The game went 1.Nf3 Nf6 from the start; the node's moves go back.
    const char* start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
    struct Case {
        const char* name;
        bool gameHistory;
        std::initializer_list<const char*> moves;
        bool draw;
    };
    const Case cases[] = {
        {"game position four plies back", true, {"f3g1", "f6g8"}, true},
        {"without the game's keys", false, {"f3g1", "f6g8"}, false},
        {"repetition inside the tree", false, {"f3g1", "f6g8", "g1f3", "g8f6"}, true},
        {"two plies back is no repetition", true, {"f3g1"}, false},
    };
    auto game = newVariation();
    initializeVariation(game.get(), start);
    const std::uint64_t startKey = game->singlePosition.hashValue;
    makeMove(game.get(), moveFromText("g1f3"));
    const std::uint64_t afterKnightKey = game->singlePosition.hashValue;
    makeMove(game.get(), moveFromText("g8f6"));
    Position afterGame = game->singlePosition;

    auto v = newVariation();
    for (const Case& c : cases) {
        reachNode(v.get(), start, {});
        setBasePosition(v.get(), &afterGame);
        if (c.gameHistory) {
            v->positionHistory[98] = startKey;
            v->positionHistory[99] = afterKnightKey;
        }
        setDrawScore(v.get(), DRAW, WHITE);
        for (const char* move : c.moves) {
            makeMove(v.get(), moveFromText(move));
            v->plyInfo[v->ply - 1].moveGivesCheck = 0;
        }
        const int full = searchNode(v.get(), -30000, 30000, 4, true);
        PrincipalVariation pv;
        const int quiescence = searchBestQuiescence(v.get(), -30000, 30000, v->ply, 0, true, &pv);
        EXPECT_EQ(full == drawScoreToMove(v.get()), c.draw) << c.name << ": " << full;
        EXPECT_EQ(quiescence == drawScoreToMove(v.get()), c.draw) << c.name << ": " << quiescence;
    }
}

// Only the full-width node applies the fifty-move rule.
TEST(SearchDraws, QuiescenceIgnoresTheClock) {
    auto v = newVariation();
    reachNode(v.get(), "4k3/8/8/3q4/8/8/8/3RK3 b - - 99 80", {"e8e7"});
    ASSERT_EQ(v->singlePosition.halfMoveClock, 100);
    PrincipalVariation pv;
    EXPECT_GT(searchBestQuiescence(v.get(), -30000, 30000, 1, 0, true, &pv), 500);
    EXPECT_EQ(searchNode(v.get(), -30000, 30000, 4, true), 0);
}

// A position set up from FEN text has no earlier game positions, however
// long its clock: the keys an earlier game left in the same record must not
// make a move look like a repetition.
TEST(SearchDraws, NoFalseRepetitionAfterADifferentGame) {
    const char* fen = "6k1/5ppp/8/8/8/8/8/R5K1 w - - 60 40";
    auto v = newVariation();
    initializeVariation(v.get(), fen);
    makeMove(v.get(), moveFromText("a1a8"));
    const std::uint64_t mated = v->singlePosition.hashValue;

    // The earlier game: its whole key history holds the mated position.
    prepareSearchVariation(v.get(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 3);
    for (int i = 0; i < POSITION_HISTORY_OFFSET; i++) v->positionHistory[i] = mated;
    search(v.get(), nullptr);

    prepareSearchVariation(v.get(), fen, 3);
    const Move best = search(v.get(), nullptr);
    EXPECT_EQ(best & 0xFFFF, moveFromText("a1a8"));
    EXPECT_EQ(getSignedMoveValue(best), 29999);
}

// ---------------------------------------------------------------- node results

TEST(SearchNode, MatedAndStalemate) {
    struct Case {
        const char* name;
        const char* fen;
        const char* move;
        int value;
    };
    const Case cases[] = {
        {"mated", "k7/8/1KQ5/8/8/8/8/8 w - - 0 1", "c6b7", 1 - 30000},
        {"stalemate", "k7/8/2Q5/8/8/8/8/7K w - - 0 1", "c6b6", -DRAW},
    };
    auto v = newVariation();
    for (const Case& c : cases) {
        reachNode(v.get(), c.fen, {c.move});
        setDrawScore(v.get(), DRAW, WHITE);
        EXPECT_EQ(searchNode(v.get(), -30000, 30000, 4, true), c.value) << c.name;
    }
}

// Stored bounds cut only a non-PV node and only when deep enough; mate
// bounds outside the window return the window's edge.
TEST(SearchNode, TableCutOffs) {
    struct Case {
        const char* name;
        int value;  // as stored, relative to the node
        int importance;
        std::uint8_t flag;
        int alpha, beta;
        bool pvNode;
        int expected;  // kNoCut: the node searched
    };
    const int kNoCut = 1 << 20;
    const Case cases[] = {
        {"lower mate bound", 29950 + 3, 5, HASH_FLAG_LOWER_BOUND, 50, 100, false, 100},
        {"lower bound", 300, 5, HASH_FLAG_LOWER_BOUND, 50, 100, false, 300},
        {"upper mate bound", -29950 - 3, 5, HASH_FLAG_UPPER_BOUND, 50, 100, false, 50},
        {"upper bound", 20, 5, HASH_FLAG_UPPER_BOUND, 50, 100, false, 20},
        {"exact outside the window", 29950 + 3, 5, HASH_FLAG_EXACT, 50, 100, false, 29950},
        {"too shallow", 300, 4, HASH_FLAG_LOWER_BOUND, 50, 100, false, kNoCut},
        {"principal variation node", 300, 5, HASH_FLAG_LOWER_BOUND, 50, 100, true, kNoCut},
        {"bound inside the window", 70, 5, HASH_FLAG_LOWER_BOUND, 50, 100, false, kNoCut},
    };
    auto v = newVariation();
    for (const Case& c : cases) {
        // A quiet position at ply 3; the node searches 10 half plies.
        reachNode(v.get(), "r3k3/pp3ppp/8/8/8/8/PP3PPP/R3K3 w - - 0 1", {"a2a3", "a7a6", "b2b3"});
        setDatedEntry(v->hashtable, v->singlePosition.hashValue, c.value,
                      static_cast<std::int8_t>(c.importance), NO_MOVE, c.flag);
        const int value = searchNode(v.get(), c.alpha, c.beta, 10, c.pvNode);
        if (c.expected == kNoCut) {
            EXPECT_GT(value, -1000) << c.name;
            EXPECT_LT(value, 1000) << c.name;
            EXPECT_GT(v->nodeCount, 1u) << c.name;
        } else {
            EXPECT_EQ(value, c.expected) << c.name;
            EXPECT_EQ(v->nodeCount, 1u) << c.name;
        }
    }
}

// The side to move mates even after passing: the null move's cut must not
// fall below beta, or the parent reads a fail low.
TEST(SearchNode, NullMoveCutNeverReturnsBelowBeta) {
    auto v = newVariation();
    // Three plies to the node: Qb8 mates at once, and after a pass (Kg8
    // forced) still.
    reachNode(v.get(), "7k/8/6K1/8/8/8/8/2Q5 b - - 0 1", {"h8g8", "c1b1", "g8h8"});
    ASSERT_EQ(v->ply, 3);
    EXPECT_GE(searchNode(v.get(), 29993, 29994, 10, false), 29994);
    std::uint64_t data = 0;
    ASSERT_TRUE(getDatedEntry(v->hashtable, v->singlePosition.hashValue, &data));
    EXPECT_EQ(getHashentryFlag(data), HASH_FLAG_LOWER_BOUND);
}

}  // namespace
