/*
 * Pins down the bit layout of packed moves and the contents of global lookup tables. The move
 * tests need no set-up, while the geometry tests first initialize the engine and then read its
 * tables directly.
 */
#include <gtest/gtest.h>

#include "board/types.h"
#include "tests/test_support.h"

TEST(Move, PackingKeepsFieldsApartFromTheValue) {
    const Move move = getMove(E2, E4, 0, -1);
    // The value fills the upper 16 bits, so -1 reads back as 65535 unsigned. Its sign bits must
    // not spill into the squares below.
    EXPECT_EQ(move >> 16, 0xFFFFu);
    EXPECT_EQ(getSignedMoveValue(move), -1);
    EXPECT_EQ(getMoveValue(move), 65535);
    EXPECT_EQ(movesAreEqual(move, getOrdinaryMove(E2, E4)), 1);
    EXPECT_EQ(getFromSquare(move), E2);
    EXPECT_EQ(getToSquare(move), E4);

    Move promotion = getPackedMove(E7, E8, QUEEN);
    // Only the low 16 bits of the value are kept, so 0x12345 becomes 0x2345 and the squares and
    // new piece stay intact.
    setMoveValue(&promotion, 0x12345);
    EXPECT_EQ(getMoveValue(promotion), 0x2345);
    EXPECT_EQ(getFromSquare(promotion), E7);
    EXPECT_EQ(getToSquare(promotion), E8);
    EXPECT_EQ(getNewPiece(promotion), QUEEN);
    EXPECT_EQ(movesAreEqual(promotion, getPackedMove(E7, E8, KNIGHT)), 0);
}

TEST(Move, Constants) {
    EXPECT_EQ(getFromSquare(NO_MOVE), A1);
    EXPECT_EQ(getToSquare(NO_MOVE), B4);
    EXPECT_EQ(getNewPiece(NO_MOVE), 0);
    EXPECT_EQ(getFromSquare(NULLMOVE), getToSquare(NULLMOVE));
}

TEST(Geometry, DistanceTables) {
    initializeEngineForTests();
    struct Case {
        int a, b, king, horizontal, vertical, taxi;
    };
    const Case cases[] = {
        {A1, H8, 7, 7, 7, 14}, {E1, G1, 2, 2, 0, 2}, {B3, B3, 0, 0, 0, 0},
        {C2, D7, 5, 1, 5, 6},  {H1, A2, 7, 7, 1, 8},
    };
    for (const Case& c : cases) {
        // Each pair is looked up in both orders, since the tables must be symmetric.
        for (int swap = 0; swap < 2; swap++) {
            const int a = swap ? c.b : c.a, b = swap ? c.a : c.b;
            EXPECT_EQ(_distance[a][b], c.king) << a << " " << b;
            EXPECT_EQ(_horizontalDistance[a][b], c.horizontal) << a << " " << b;
            EXPECT_EQ(_verticalDistance[a][b], c.vertical) << a << " " << b;
            EXPECT_EQ(_taxiDistance[a][b], c.taxi) << a << " " << b;
        }
    }
}

TEST(Geometry, CastlingBitsAndHistoryBases) {
    initializeEngineForTests();
    EXPECT_EQ(castlingsOfColor[WHITE], 3);
    EXPECT_EQ(castlingsOfColor[BLACK], 12);
    // Codes 4 to 15 get twelve different multiples of 4096, from 0 to 11 * 4096 = 45056; codes 0
    // to 3 share base 0 with code 4.
    const int expected[16] = {0,     0,     0,     0,     0,     24576, 8192, 32768,
                              16384, 40960, 12288, 36864, 20480, 45056, 4096, 28672};
    for (int code = 0; code < 16; code++) EXPECT_EQ(pieceIndex[code], expected[code]) << code;
}
