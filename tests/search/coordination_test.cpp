#include <gtest/gtest.h>

#include <thread>

#include "search/coordination.h"

// The front end keeps a Task by value; its results arrive from the search
// threads and must survive a copy.
TEST(Task, ResultWrittenByASearchThreadSurvivesACopy) {
    static Task task;
    task.type = TASK_TEST_SEARCH;
    task.mateInMoves = 2;
    task.solutions.numberOfMoves = 1;
    task.solutions.moves[0] = getOrdinaryMove(E2, E4);
    task.bestMove = 0;
    task.nodeCount = 0;
    std::thread searchThread([] {
        task.bestMove = getMove(G1, F3, 0, -35);
        task.nodeCount = 0x123456789ULL;
    });
    searchThread.join();

    static Task copy;
    copy = task;
    EXPECT_EQ(copy.type, TASK_TEST_SEARCH);
    EXPECT_EQ(copy.mateInMoves, 2);
    EXPECT_EQ(copy.solutions.numberOfMoves, 1);
    EXPECT_EQ(copy.solutions.moves[0], getOrdinaryMove(E2, E4));
    EXPECT_EQ(copy.bestMove.load(), getMove(G1, F3, 0, -35));
    EXPECT_EQ(getSignedMoveValue(copy.bestMove), -35);
    EXPECT_EQ(copy.nodeCount.load(), 0x123456789ULL);
}
