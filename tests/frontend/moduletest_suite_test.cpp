// The self-test suite in the repository's root: every game a position the
// runner can search, and every mate problem sound (the listed keys are
// exactly the moves that mate in n, and nothing mates sooner).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "board/fen.h"
#include "board/movegeneration.h"
#include "board/position.h"
#include "frontend/pgn.h"
#include "tests/frontend/pgn_fixtures.h"

namespace {

// Static storage makes this table all zeros. Every Variation built below borrows it through
// historyValue, so it has to outlive them.
std::uint16_t zeroHistory[HISTORY_SIZE];

// Each pass cuts one path component: /r/tests/frontend/x.cpp becomes /r/tests/frontend, then
// /r/tests, then /r. The build must therefore pass a path with a directory in front of tests.
std::string suitePath() {
    std::string path = __FILE__;
    for (int i = 0; i < 3; i++) path = path.substr(0, path.find_last_of('/'));
    return path + "/moduletest.pgn";
}

// Plain minimax over all legal moves: does the side to move mate within n?
bool matesWithin(Variation* variation, int n);

// Here n counts the attacker's moves including this one. The move is made, judged through the
// replies and taken back on the single way out, so the caller's move list still fits the board.
bool moveMatesWithin(Variation* variation, Move move, int n) {
    makeMove(variation, move);
    Movelist replies;
    getLegalMoves(variation, &replies);
    bool mates;
    if (replies.numberOfMoves == 0) {
        // The defender is now to move. No reply while in check is mate; no reply with a safe king
        // is stalemate and does not count.
        mates = !activeKingIsSafe(&variation->singlePosition);
    } else {
        // With n at 1 any legal reply refutes the move. Otherwise every reply must run into
        // matesWithin(n - 1), and the first that escapes ends the loop.
        mates = n > 1;
        for (int i = 0; i < replies.numberOfMoves && mates; i++) {
            makeMove(variation, replies.moves[i] & 0xFFFF);
            mates = matesWithin(variation, n - 1);
            unmakeLastMove(variation);
        }
    }
    unmakeLastMove(variation);
    return mates;
}

bool matesWithin(Variation* variation, int n) {
    Movelist moves;
    getLegalMoves(variation, &moves);
    for (int i = 0; i < moves.numberOfMoves; i++) {
        if (moveMatesWithin(variation, moves.moves[i] & 0xFFFF, n)) return true;
    }
    return false;
}

// Tries every root move instead of stopping at the first success, so a second, unlisted solution
// also lands in the set.
std::set<Move> keysMatingWithin(const char* fen, int n) {
    auto variation = std::make_unique<Variation>();
    initializeVariation(variation.get(), fen);
    variation->historyValue = zeroHistory;
    Movelist moves;
    getLegalMoves(variation.get(), &moves);
    std::set<Move> keys;
    for (int i = 0; i < moves.numberOfMoves; i++) {
        const Move move = moves.moves[i] & 0xFFFF;
        if (moveMatesWithin(variation.get(), move, n)) keys.insert(move);
    }
    return keys;
}

}  // namespace

TEST(ModuleTestSuite, EveryGameIsASearchablePositionWithSolutions) {
    initializeEngineForTests();
    PGNFile file;
    ASSERT_EQ(openPGNFile(&file, suitePath().c_str()), 0) << suitePath();
    EXPECT_GE(file.numberOfGames, 10);
    int mateProblems[4] = {0, 0, 0, 0};
    for (std::int64_t number = 1; number <= file.numberOfGames; number++) {
        GamePointer game(getGame(&file, number));
        ASSERT_NE(game, nullptr) << number;
        EXPECT_STRNE(game->setUp, "") << number;
        EXPECT_STRNE(game->black, "") << number;
        Position position;
        EXPECT_EQ(readPlayableFen(game->fen, &position), 0) << number;
        ASSERT_NE(game->firstMove, nullptr) << number;

        const char* mark = std::strstr(game->white, "[#");
        if (mark == nullptr) continue;
        // A mark of "[#3]" gives 3. Text without digits gives 0, which the range checks reject
        // before n indexes mateProblems.
        const int n = std::atoi(mark + 2);
        ASSERT_GE(n, 1);
        ASSERT_LE(n, 3);
        mateProblems[n]++;
        std::set<Move> listed;
        // All solutions of a problem stand at the root: the first move and the alternatives
        // chained to it.
        for (const Gamemove* m = game->firstMove; m != nullptr; m = m->alternative) {
            listed.insert(gameMove2Move(m));
        }
        EXPECT_EQ(keysMatingWithin(game->fen, n), listed) << game->white;
        EXPECT_TRUE(keysMatingWithin(game->fen, n - 1).empty()) << game->white;
    }
    // Without these minimums a suite that had lost its marks would pass with no mate ever
    // searched.
    EXPECT_GE(mateProblems[2], 1);
    EXPECT_GE(mateProblems[3], 1);
    closePGNFile(&file);
}
