/*
 * Checks the bitboard layer against hand-written tables and, for sliding pieces, against a slow
 * ray walk. The fixture prepares the shared lookup tables before each test, so the tests may run
 * in any order. Squares number from a1 = 0 to h8 = 63, eight to a rank, and the expected iteration
 * orders rest on that numbering. Slider attacks are checked in a chain: the ray walk vouches for
 * the magic lookups, and the magic lookups then vouch for the lane lookups. Many comparisons go
 * through text(), so that a failure prints square names instead of a 64-bit number.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "board/bitboard.h"
#include "board/types.h"
#include "tests/test_support.h"

namespace {

Bitboard squares(std::initializer_list<int> list) {
    Bitboard set = 0;
    // Bitboard{1} makes the shift 64 bits wide; a plain int could not reach squares from 32 up. A
    // square listed twice is simply set once.
    for (int square : list) set |= Bitboard{1} << square;
    return set;
}

std::string name(int square) {
    return std::string{static_cast<char>('a' + file(square)),
                       static_cast<char>('1' + rank(square))};
}

// Lists the squares in ascending order, so equal sets give equal strings and comparing texts is as
// strict as comparing the sets. The empty set gives "{}".
std::string text(Bitboard set) {
    std::string result = "{";
    for (int square = 0; square < 64; square++) {
        // The string already holds the opening brace, so a size above 1 means that a square went
        // before and a blank is due.
        if ((set >> square) & 1) result += (result.size() > 1 ? " " : "") + name(square);
    }
    return result + "}";
}

class BitboardTest : public ::testing::Test {
protected:
    // Runs before every single test, so the initialization is requested many times in one process
    // and must bear repetition.
    void SetUp() override { initializeEngineForTests(); }
};

// The slow reference: walk each ray up to the edge or the first piece.
Bitboard walkRays(int square, Bitboard occupancy, const int (&directions)[4][2]) {
    Bitboard attacks = 0;
    for (const auto& d : directions) {
        // Starts one step away from the square, so the square itself is never part of the result
        // and a piece standing on it has no effect.
        int f = file(square) + d[0];
        int r = rank(square) + d[1];
        while (f >= 0 && f < 8 && r >= 0 && r < 8) {
            const Bitboard bit = Bitboard{1} << getSquare(f, r);
            // The bit is added before the occupancy test, so the first piece on a ray counts as
            // attacked, whatever its colour, and the squares behind it do not.
            attacks |= bit;
            if (occupancy & bit) break;
            f += d[0];
            r += d[1];
        }
    }
    return attacks;
}

// File step first, rank step second. The [4][2] shape must stay, because walkRays takes a
// reference to exactly that array type.
constexpr int rookDirections[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
constexpr int bishopDirections[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

}  // namespace

TEST_F(BitboardTest, InitializationIsIdempotent) {
    // The blockers cover both halves of a queen lookup: d6 lies on the file of d4, while f6 and b2
    // lie on its diagonals. A second initialization that disturbed either the rook or the bishop
    // entries for this occupancy would change the result.
    const Bitboard before = getMagicQueenMoves(D4, squares({D6, F6, B2}));
    EXPECT_EQ(initializeModuleBitboard(), 0);
    EXPECT_EQ(getMagicQueenMoves(D4, squares({D6, F6, B2})), before);
    EXPECT_EQ(testModuleBitboard(), 0);
}

// getNextSquare returns the highest square and removes it from the set. For c3, b7, h1, e4, a8 the
// numbers are 18, 49, 7, 28, 56, so the order is a8, b7, e4, c3, h1.
TEST_F(BitboardTest, NextSquareVisitsHighestFirst) {
    struct Case {
        Bitboard set;
        std::vector<int> order;
    };
    const std::vector<Case> cases = {
        {0, {}},
        {squares({A1, H8}), {H8, A1}},
        {squares({A1}), {A1}},
        {squares({C3, B7, H1, E4, A8}), {A8, B7, E4, C3, H1}},
        {squares({H2, A3, G2}), {A3, H2, G2}},
    };
    for (const Case& c : cases) {
        // A copy, because the iteration empties the set it is given and c.set is still needed for
        // the failure text.
        Bitboard set = c.set;
        std::vector<int> visited;
        int square;
        while ((square = getNextSquare(&set)) != NO_SQUARE) visited.push_back(square);
        EXPECT_EQ(visited, c.order) << text(c.set);
        EXPECT_EQ(set, 0u);
        // NO_SQUARE ends the loop above, so an exhausted set must go on returning it.
        EXPECT_EQ(getNextSquare(&set), NO_SQUARE);
        EXPECT_EQ(set, 0u) << "an empty set stays empty";
    }
    Bitboard all = ~Bitboard{0};
    for (int expected = 63; expected >= 0; expected--) ASSERT_EQ(getNextSquare(&all), expected);
}

// getSetSquares works through four 16-bit chunks from the low end, but lists each chunk from its
// highest bit down, so the list is not sorted overall. Squares a7, h6, b5, c4, d3 are 48, 47, 33,
// 26, 19: chunk 1 gives c4, d3, chunk 2 gives h6, b5, chunk 3 gives a7.
TEST_F(BitboardTest, SetSquaresListChunksUpwardEachHighestFirst) {
    struct Case {
        Bitboard set;
        std::vector<int> order;
    };
    const std::vector<Case> cases = {
        {0, {}},
        {squares({A1, B1, A3}), {B1, A1, A3}},
        {squares({H8, A1}), {A1, H8}},
        {squares({A7, H6, B5, C4, D3}), {C4, D3, H6, B5, A7}},
        {squares({A2, H2, B1}), {H2, A2, B1}},
    };
    for (const Case& c : cases) {
        std::uint8_t list[64];
        // 0xAA is 170, which is no square number, so a stray write for the empty set would show.
        for (std::uint8_t& entry : list) entry = 0xAA;
        const int count = getSetSquares(c.set, list);
        ASSERT_EQ(count, static_cast<int>(c.order.size())) << text(c.set);
        for (int i = 0; i < count; i++)
            EXPECT_EQ(list[i], c.order[i]) << text(c.set) << " at " << i;
        if (c.set == 0) {
            for (std::uint8_t entry : list) EXPECT_EQ(entry, 0xAA) << "nothing written";
        }
    }

    std::uint8_t list[64];
    ASSERT_EQ(getSetSquares(~Bitboard{0}, list), 64);
    // With i = 0 the formula gives 15, with i = 15 it gives 0, and with i = 16 it jumps to 31:
    // each block of 16 runs downward while the blocks run upward. The list needs room for all 64
    // entries.
    for (int i = 0; i < 64; i++) EXPECT_EQ(list[i], 16 * (i / 16) + 15 - i % 16) << i;
}

// These tables are indexed by a 16-bit chunk, that is two ranks at once. The overlay ORs the two
// bytes together: 0x0102 becomes 0x01 | 0x02 = 0x03. The highest bit of 0 is -1, because 0 already
// stands for the lowest bit.
TEST_F(BitboardTest, ChunkTables) {
    struct Case {
        int value, highest, count, overlay;
    };
    const std::vector<Case> cases = {
        {0, -1, 0, 0},        {1, 0, 1, 1},         {65535, 15, 16, 255},  {0x8000, 15, 1, 0x80},
        {0x00F0, 7, 4, 0xF0}, {0x0102, 8, 2, 0x03}, {0x5555, 14, 8, 0x55},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(highestBit[c.value], c.highest) << c.value;
        EXPECT_EQ(numSetBits[c.value], c.count) << c.value;
        EXPECT_EQ(rankOverlay[c.value], c.overlay) << c.value;
    }
    for (int chunk = 0; chunk < 4; chunk++) {
        // 0x8001 has only the outermost bits of a chunk, 15 and 0. The stored squares are absolute
        // numbers, so for chunk 2 they are 47 and 32 and the reader adds no offset.
        const SetSquaresInfo& info = setSquares[chunk][0x8001];
        EXPECT_EQ(info.count, 2);
        EXPECT_EQ(info.square[0], 16 * chunk + 15);
        EXPECT_EQ(info.square[1], 16 * chunk);
    }
}

// The overlay has one bit per file holding any square, with file a as bit 0. The width is the
// distance between the outermost files: c3, e5, d1 use files 2 to 4, which gives width 2 and
// overlay 0x1C. Width 0 fits both the empty set and a set on one file, so it cannot tell them
// apart.
TEST_F(BitboardTest, CountsWidthAndOverlay) {
    struct Case {
        Bitboard set;
        int count, width, overlay;
    };
    const std::vector<Case> cases = {
        {0, 0, 0, 0},
        {squares({A2, H7}), 2, 7, 0x81},
        {squares({E5}), 1, 0, 0x10},
        {squares({C3, E5, D1}), 3, 2, 0x1C},
        {squares({B8, B1, B4}), 3, 0, 0x02},
        {squares({G1, B8}), 2, 5, 0x42},
        {~Bitboard{0}, 64, 7, 0xFF},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(getNumberOfSetSquares(c.set), c.count) << text(c.set);
        EXPECT_EQ(getWidth(c.set), c.width) << text(c.set);
        EXPECT_EQ(getRankOverlay(c.set), c.overlay) << text(c.set);
    }
}

TEST_F(BitboardTest, FileRankColorAndEdgeMasks) {
    EXPECT_EQ(getSquaresOfFile(FILE_C), squares({C1, C2, C3, C4, C5, C6, C7, C8}));
    EXPECT_EQ(getSquaresOfRank(RANK_2), squares({A2, B2, C2, D2, E2, F2, G2, H2}));
    EXPECT_TRUE(testSquare(darkSquares, A1));
    EXPECT_TRUE(testSquare(lightSquares, H1));
    EXPECT_TRUE(testSquare(darkSquares, H8));
    EXPECT_EQ(lightSquares | darkSquares, ~Bitboard{0});
    // Together with the line above this makes the two colours a partition: no square is missing
    // and none is counted twice.
    EXPECT_EQ(lightSquares & darkSquares, 0u);
    EXPECT_EQ(getNumberOfSetSquares(lightSquares), 32);
    // Four edges of 8 squares, less the four corners counted twice: 32 - 4 = 28.
    EXPECT_EQ(getNumberOfSetSquares(border), 28);
    EXPECT_EQ(nonA, ~getSquaresOfFile(FILE_A));
    EXPECT_EQ(nonH, ~getSquaresOfFile(FILE_H));
    // The ranks from which a pawn's next advance promotes, not the promotion ranks themselves.
    EXPECT_EQ(promotionCandidates[WHITE], getSquaresOfRank(RANK_7));
    EXPECT_EQ(promotionCandidates[BLACK], getSquaresOfRank(RANK_2));
    // The result is exactly 1 or 0, not the masked bit, so it keeps its value when held in an int
    // even for high squares.
    EXPECT_EQ(testSquare(squares({E4}), E4), 1);
    EXPECT_EQ(testSquare(squares({E4}), E5), 0);
    EXPECT_EQ(minValue[H8] | maxValue[H8], ~Bitboard{0});
}

// "Above" means ahead as the given colour sees the board, so for black it runs toward rank 1. The
// masks hold whole ranks and not just the square's own file.
TEST_F(BitboardTest, ColorRelativeHalves) {
    EXPECT_EQ(squaresAbove[WHITE][E7], getSquaresOfRank(RANK_8));
    EXPECT_EQ(squaresBelow[WHITE][B2], getSquaresOfRank(RANK_1));
    EXPECT_EQ(squaresAbove[BLACK][E2], getSquaresOfRank(RANK_1));
    EXPECT_EQ(squaresBelow[BLACK][B7], getSquaresOfRank(RANK_8));
    EXPECT_EQ(squaresAbove[WHITE][H8], 0u);
    EXPECT_EQ(squaresAbove[BLACK][A1], 0u);
    // The square's own rank belongs to neither half: above and below for d4 need rank 4 added
    // before they cover the board.
    EXPECT_EQ(squaresAbove[WHITE][D4] | squaresBelow[WHITE][D4] | getSquaresOfRank(RANK_4),
              ~Bitboard{0});
}

// The sets are cumulative discs: each holds everything up to the given distance, the square itself
// included. Plain distance counts king steps, so b2 is 1 away from a1. Taxi distance adds file and
// rank differences, so b2 is 2 away and the farthest corner 7 + 7 = 14.
TEST_F(BitboardTest, DistanceRings) {
    EXPECT_EQ(squaresInDistance[0][E4], squares({E4}));
    EXPECT_EQ(squaresInDistance[1][A1], squares({A1, A2, B1, B2}));
    EXPECT_EQ(squaresInDistance[7][A1], ~Bitboard{0});
    EXPECT_EQ(squaresInTaxiDistance[1][A1], squares({A1, A2, B1}));
    EXPECT_EQ(squaresInTaxiDistance[0][H8], squares({H8}));
    EXPECT_EQ(squaresInTaxiDistance[13][A1], ~squares({H8}));
    EXPECT_EQ(squaresInTaxiDistance[14][A1], ~Bitboard{0});

    struct Case {
        Bitboard set;
        int square, minimum, maximum;
    };
    const std::vector<Case> cases = {
        {0, E4, 0, 0},
        {squares({E4}), E4, 1, 0},  // the square itself counts from distance 1 up
        {squares({H8}), A1, 7, 7},
        {squares({C3, E6, F4}), E4, 1, 2},
        {squares({A1, H1}), D1, 3, 4},
    };
    // From e4, the squares c3, e6 and f4 are 2, 2 and 1 king steps away, hence minimum 1 and
    // maximum 2. An empty set gives 0 for both, so a caller that cares must test for emptiness
    // first.
    for (const Case& c : cases) {
        EXPECT_EQ(getMinimumDistance(c.set, c.square), c.minimum) << text(c.set);
        EXPECT_EQ(getMaximumDistance(c.set, c.square), c.maximum) << text(c.set);
    }
}

// The rows are indexed by piece type, but for pawns by the coloured piece code, as their direction
// differs. Pawn rows hold only the diagonal capture squares, with no advances: e2 gives d3 and f3.
// Pawns on their last rank have none.
TEST_F(BitboardTest, EmptyBoardMoveSets) {
    struct Case {
        int row, square;
        Bitboard moves;
    };
    const std::vector<Case> cases = {
        {KING, A1, squares({A2, B1, B2})},
        {KING, H4, squares({H3, H5, G3, G4, G5})},
        {KNIGHT, A1, squares({B3, C2})},
        {KNIGHT, G7, squares({E8, E6, F5, H5})},
        {ROOK, A1, (getSquaresOfFile(FILE_A) | getSquaresOfRank(RANK_1)) & ~squares({A1})},
        {BISHOP, B1, squares({A2, C2, D3, E4, F5, G6, H7})},
        {QUEEN, H8,
         (getSquaresOfFile(FILE_H) | getSquaresOfRank(RANK_8) |
          squares({A1, B2, C3, D4, E5, F6, G7})) &
             ~squares({H8})},
        {WHITE_PAWN, E2, squares({D3, F3})},
        {WHITE_PAWN, A2, squares({B3})},
        {WHITE_PAWN, H7, squares({G8})},
        {WHITE_PAWN, H8, 0},
        {BLACK_PAWN, A1, 0},
        {BLACK_PAWN, B8, squares({A7, C7})},
        {BLACK_PAWN, H2, squares({G1})},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text(generalMoves[c.row][c.square]), text(c.moves))
            << "row " << c.row << " " << name(c.square);
    }
    // These indices carry no moves, so looking one up yields the empty set.
    for (int row : {0, 1, 2, 3, 5, 7, 9, 11}) {
        for (int square = 0; square < 64; square++) EXPECT_EQ(generalMoves[row][square], 0u);
    }
    for (int square = 0; square < 64; square++) {
        for (int row : {KING, ROOK, KNIGHT, BISHOP, QUEEN, WHITE_PAWN, BLACK_PAWN}) {
            // No piece attacks its own square, even on an empty board.
            EXPECT_FALSE(testSquare(generalMoves[row][square], square));
        }
        EXPECT_EQ(getKingMoves(square), generalMoves[KING][square]);
        EXPECT_EQ(getKnightMoves(square), generalMoves[KNIGHT][square]);
    }
}

// Rights are bits: 1 and 2 are white's king and queen side, 4 and 8 black's. Only the bits of the
// given colour count, so white with 12 gets nothing. Every square between king and rook must be
// empty, which is why a piece on b1 stops the queen side. The result covers rights and occupancy
// alone: whether the king passes an attacked square is not an input here.
TEST_F(BitboardTest, CastlingDestinations) {
    struct Case {
        int color, rights;
        Bitboard allPieces, destinations;
    };
    // Kings and rooks at home must not count as obstacles to their own castling.
    const Bitboard homeRanks = squares({A1, E1, H1, A8, E8, H8});
    const std::vector<Case> cases = {
        {WHITE, 3, 0, squares({C1, G1})},
        {WHITE, 3, squares({B1}), squares({G1})},
        {WHITE, 3, squares({F1}), squares({C1})},
        {WHITE, 3, squares({G1, D1}), 0},
        {WHITE, 1, homeRanks, squares({G1})},
        {WHITE, 2, homeRanks, squares({C1})},
        {WHITE, 15, homeRanks | squares({B8, F8}), squares({C1, G1})},
        {WHITE, 12, 0, 0},
        {BLACK, 3, 0, 0},
        {BLACK, 12, 0, squares({C8, G8})},
        {BLACK, 12, homeRanks | squares({B1, F1}), squares({C8, G8})},
        {BLACK, 15, squares({G8}), squares({C8})},
        {BLACK, 8, squares({D8}), 0},
        {BLACK, 4, squares({B8, C8, D8}), squares({G8})},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text(getCastlingMoves(c.color, c.rights, c.allPieces)), text(c.destinations))
            << "color " << c.color << " rights " << c.rights << " " << text(c.allPieces);
    }
    // With both white rights, index 2 leaves only g1, the same result as the case above with a
    // piece on b1.
    EXPECT_EQ(castlings[WHITE][3][2], squares({G1}));
}

TEST_F(BitboardTest, LinesBetweenAndBehind) {
    struct Case {
        int a, b;
        Bitboard between, behind;  // behind: beyond b seen from a
    };
    const std::vector<Case> cases = {
        {A1, H8, squares({B2, C3, D4, E5, F6, G7}), 0},
        {A1, B2, 0, squares({C3, D4, E5, F6, G7, H8})},
        {A2, C3, 0, 0},  // no common line
        {E1, E8, squares({E2, E3, E4, E5, E6, E7}), 0},
        {E4, E2, squares({E3}), squares({E1})},
        {D4, G4, squares({E4, F4}), squares({H4})},
        {H1, F3, squares({G2}), squares({E4, D5, C6, B7, A8})},
        {C6, B7, 0, squares({A8})},
        {B2, A1, 0, 0},
        {D4, D4, 0, 0},
        {A1, C2, 0, 0},  // a knight's jump is no line
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text(getSquaresBetween(c.a, c.b)), text(c.between)) << name(c.a) << name(c.b);
        // The order of the two ends must not matter for the squares between them, and neither end
        // is included.
        EXPECT_EQ(text(getSquaresBetween(c.b, c.a)), text(c.between)) << name(c.b) << name(c.a);
        // Here the order does matter: the first argument is the piece to look behind, the second
        // the viewpoint. Seen from e4, behind e2 lies e1.
        EXPECT_EQ(text(getSquaresBehind(c.b, c.a)), text(c.behind)) << name(c.a) << name(c.b);
    }
    // Unlike getSquaresBetween, this result includes the targets a4 and d4 themselves.
    EXPECT_EQ(text(getMultipleSquaresBetween(A1, squares({A4, D4}))),
              text(squares({A2, A3, A4, B2, C3, D4})));
    EXPECT_EQ(getMultipleSquaresBetween(E4, 0), 0u);
}

// Flipping mirrors the ranks and keeps the files: h5 becomes h4. Doing it twice must restore the
// set, so each case is also run backwards.
TEST_F(BitboardTest, Flipping) {
    struct Case {
        Bitboard set, flipped;
    };
    const std::vector<Case> cases = {
        {squares({A1}), squares({A8})},
        {squares({E2, E7}), squares({E2, E7})},
        {squares({C3, H5}), squares({C6, H4})},
        {0, 0},
        {getSquaresOfRank(RANK_1), getSquaresOfRank(RANK_8)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text(getFlippedBitboard(c.set)), text(c.flipped));
        EXPECT_EQ(getFlippedBitboard(c.flipped), c.set);
    }
}

// Shifts must drop the squares that would leave the board. Without that, a3 (16) moved left would
// land on h2 (15), and h3 (23) moved right on a4 (24). The pawn targets need the same care, so a2
// attacks only b3.
TEST_F(BitboardTest, ShiftsPawnTargetsAndFlood) {
    EXPECT_EQ(text(shiftLeft(squares({A3, B3, H5}))), text(squares({A3, G5})));
    EXPECT_EQ(text(shiftRight(squares({A3, H3, G5}))), text(squares({B3, H5})));
    EXPECT_EQ(text(getLateralSquares(squares({A1, E4}))), text(squares({B1, D4, F4})));
    EXPECT_EQ(text(getWhitePawnTargets(squares({A2, H2, E4}))), text(squares({B3, G3, D5, F5})));
    EXPECT_EQ(text(getWhitePawnTargets(squares({C8}))), text(0));
    EXPECT_EQ(text(getBlackPawnTargets(squares({A7, H7, E5}))), text(squares({B6, G6, D4, F4})));
    EXPECT_EQ(text(getBlackPawnTargets(squares({C1}))), text(0));

    struct Case {
        Bitboard set, flooded;
    };
    const std::vector<Case> cases = {
        {0, 0},
        {squares({A1}), squares({A2, B1, B2})},
        {squares({H8}), squares({G8, G7, H7})},
        {squares({D4, E4}), squares({C3, D3, E3, F3, C4, D4, E4, F4, C5, D5, E5, F5})},
        {squares({D4, F4}), squares({C3, D3, E3, F3, G3, C4, E4, G4, C5, D5, E5, F5, G5})},
    };
    for (const Case& c : cases) {
        Bitboard set = c.set;
        // floodBoard replaces the set with the neighbours of its squares and does not keep the old
        // ones. A lone a1 vanishes from its own result, while d4 and e4 both stay because each is
        // a neighbour of the other.
        floodBoard(&set);
        EXPECT_EQ(text(set), text(c.flooded)) << text(c.set);
    }
}

// Counts king steps from the square until a target is reached or the region stops growing. Round
// the wall it takes 6 steps to a7, one to b8, one to c7 and 6 down to c1, which makes 14. The
// number alone does not tell whether the target was reached: the blocked cases return 2 and 1.
TEST_F(BitboardTest, FloodValue) {
    struct Case {
        int square;
        Bitboard targets, passable;
        int steps;
    };
    const Bitboard all = ~Bitboard{0};
    const std::vector<Case> cases = {
        {A1, squares({B2}), all, 1},
        {A1, squares({H8}), all, 7},
        {A1, squares({C1}), all, 2},
        // A wall on file b with a gap on b8 forces the way round.
        {A1, squares({C1}), all & ~squares({B1, B2, B3, B4, B5, B6, B7}), 14},
        // A target that is not passable is never reached; the region around
        // a1 is filled after one step and stops growing at the second.
        {A1, squares({B1}), squares({A2, B2}), 2},
        {E4, squares({E6}), 0, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(getFloodValue(c.square, c.targets, c.passable), c.steps)
            << name(c.square) << " " << text(c.targets);
    }
}

// A double step is open from the pawn's own starting rank only, and a piece directly in front
// stops both steps. The interested square is where a pawn would have to stand to advance here: for
// white on e4 it is e3 if that is occupied, otherwise e2. It is given even when empty, so a caller
// must still intersect it with the pawns.
TEST_F(BitboardTest, PawnAdvancesAndInterestedPawns) {
    struct Case {
        int color, square;
        Bitboard allPieces, advances, interested;
    };
    const std::vector<Case> cases = {
        {WHITE, E2, 0, squares({E3, E4}), squares({E1})},
        {WHITE, E2, squares({E4}), squares({E3}), squares({E1})},
        {WHITE, E2, squares({E3}), 0, squares({E1})},
        {WHITE, E3, 0, squares({E4}), squares({E2})},
        {WHITE, E4, 0, squares({E5}), squares({E2})},
        {WHITE, E4, squares({E3}), squares({E5}), squares({E3})},
        {WHITE, A7, squares({A8}), 0, squares({A6})},
        {WHITE, A1, 0, squares({A2}), 0},
        {BLACK, D7, 0, squares({D6, D5}), squares({D8})},
        {BLACK, D7, squares({D5}), squares({D6}), squares({D8})},
        {BLACK, D7, squares({D6}), 0, squares({D8})},
        {BLACK, D5, 0, squares({D4}), squares({D7})},
        {BLACK, D5, squares({D6}), squares({D4}), squares({D6})},
        {BLACK, H2, 0, squares({H1}), squares({H3})},
        {BLACK, H8, 0, squares({H7}), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text(getPawnAdvances(c.color, c.square, c.allPieces)), text(c.advances))
            << c.color << " " << name(c.square) << " " << text(c.allPieces);
        EXPECT_EQ(text(getInterestedPawns(c.color, c.square, c.allPieces)), text(c.interested))
            << c.color << " " << name(c.square) << " " << text(c.allPieces);
    }
}

// The occupancy carries no colours, so moves include every first blocker and the caller must
// remove its own men. For pawns the captures are the occupied diagonal squares only. For other
// pieces they equal the moves, empty squares included, so those must still be masked with the
// enemy men.
TEST_F(BitboardTest, MovesByPiece) {
    const Bitboard occupancy = squares({E2, D3, F3, E4, B5, H5, D6, A7});
    struct Case {
        int piece, square;
        Bitboard moves, captures;
    };
    const std::vector<Case> cases = {
        {WHITE_PAWN, E2, squares({D3, F3, E3}), squares({D3, F3})},  // e4 stops the double step
        {WHITE_PAWN, G2, squares({F3, G3, G4}), squares({F3})},
        {BLACK_PAWN, E5, 0, 0},  // blocked by e4, nothing to take
        {BLACK_PAWN, C6, squares({B5, C5}), squares({B5})},
        {BLACK_KNIGHT, C4, squares({A3, A5, B2, B6, D2, D6, E3, E5}),
         squares({A3, A5, B2, B6, D2, D6, E3, E5})},
        {WHITE_KING, E3, squares({D2, E2, F2, D3, F3, D4, E4, F4}),
         squares({D2, E2, F2, D3, F3, D4, E4, F4})},
        {WHITE_ROOK, E3, squares({E2, D3, F3, E4}), squares({E2, D3, F3, E4})},
        {BLACK_BISHOP, C4, squares({B5, D5, E6, F7, G8, B3, A2, D3}),
         squares({B5, D5, E6, F7, G8, B3, A2, D3})},
        {WHITE_QUEEN, E5, squares({E4, E6, E7, E8, D5, C5, B5, F5, G5, H5, D6,
                                   F6, G7, H8, D4, C3, B2, A1, F4, G3, H2}),
         squares(
             {E4, E6, E7, E8, D5, C5, B5, F5, G5, H5, D6, F6, G7, H8, D4, C3, B2, A1, F4, G3, H2})},
        {NO_PIECE, E5, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text(getMoves(c.square, c.piece, occupancy)), text(c.moves))
            << c.piece << " " << name(c.square);
        EXPECT_EQ(text(getCaptureMoves(c.square, c.piece, occupancy)), text(c.captures))
            << c.piece << " " << name(c.square);
    }
    EXPECT_EQ(text(getPawnCaptures(WHITE_PAWN, E2, occupancy)), text(squares({D3, F3})));
    EXPECT_EQ(text(getPawnCaptures(BLACK_PAWN, E5, occupancy)), text(0));
}

// A premask holds the squares whose occupancy can change a slider's attacks. The last square of
// each ray is left out, since a piece there hides nothing. A rook in a corner keeps 6 + 6 = 12
// squares, elsewhere 10 or 11.
TEST_F(BitboardTest, Premasks) {
    for (int square = 0; square < 64; square++) {
        const bool corner = square == A1 || square == H1 || square == A8 || square == H8;
        const int rookSize = getNumberOfSetSquares(preMaskRook[square]);
        EXPECT_TRUE(corner ? rookSize == 12 : rookSize == 10 || rookSize == 11) << name(square);
        const bool centre = square == D4 || square == E4 || square == D5 || square == E5;
        const int bishopSize = getNumberOfSetSquares(preMaskBishop[square]);
        EXPECT_TRUE(centre ? bishopSize == 9 : bishopSize >= 5 && bishopSize <= 7) << name(square);
        // Holds for bishops only: a rook on a4 needs the edge squares a2 to a7 of its own file.
        EXPECT_EQ(preMaskBishop[square] & border, 0u);
        EXPECT_EQ(magicSquareInfoRook[square].preMask, preMaskRook[square]);
        EXPECT_EQ(magicSquareInfoBishop[square].preMask, preMaskBishop[square]);
        EXPECT_EQ(magicSquareInfoRook[square].magicNumber, magicRookNumber[square]);
        EXPECT_EQ(magicSquareInfoBishop[square].magicNumber, magicBishopNumber[square]);
    }
    EXPECT_EQ(text(preMaskRook[A4]), text(squares({A2, A3, A5, A6, A7, B4, C4, D4, E4, F4, G4})));
    // An edge is excluded unless the square lies on it. For a4 file a therefore stays in, while
    // file h and ranks 1 and 8 drop out.
    EXPECT_EQ(text(getPremaskExclusions(A4)),
              text(getSquaresOfFile(FILE_H) | getSquaresOfRank(RANK_1) | getSquaresOfRank(RANK_8)));
    EXPECT_EQ(getPremaskExclusions(H8), getSquaresOfFile(FILE_A) | getSquaresOfRank(RANK_1));
    EXPECT_EQ(getPremaskExclusions(D5), border);
}

// Pieces on a8 or h1 leave the attacks of a rook on a1 unchanged, and d5 and f3 do not concern a
// rook on e4. Both follow from the lookup masking the occupancy first.
TEST_F(BitboardTest, MagicLookupCases) {
    struct Case {
        int kind;  // ROOK, BISHOP or QUEEN
        int square;
        Bitboard occupancy, attacks;
    };
    const Bitboard a1Lines = squares({A2, A3, A4, A5, A6, A7, A8, B1, C1, D1, E1, F1, G1, H1});
    const std::vector<Case> cases = {
        {ROOK, A1, squares({A4, D1}), squares({A2, A3, A4, B1, C1, D1})},
        {ROOK, A1, 0, a1Lines},
        {ROOK, A1, squares({A8}), a1Lines},
        {ROOK, A1, squares({H1}), a1Lines},
        {ROOK, A1, squares({A2, B1}), squares({A2, B1})},
        {ROOK, E4, squares({E2, E7, B4, G4, D5, F3}),
         squares({E3, E2, E5, E6, E7, D4, C4, B4, F4, G4})},
        {BISHOP, C1, squares({E3, B2, D2}), squares({B2, D2})},
        {BISHOP, D4, 0, squares({A1, B2, C3, E5, F6, G7, H8, A7, B6, C5, E3, F2, G1})},
        {BISHOP, H8, squares({A1}), squares({G7, F6, E5, D4, C3, B2, A1})},
        {QUEEN, D1, squares({D2, C2, E2}), squares({C1, B1, A1, E1, F1, G1, H1, D2, C2, E2})},
    };
    for (const Case& c : cases) {
        const Bitboard attacks = c.kind == ROOK     ? getMagicRookMoves(c.square, c.occupancy)
                                 : c.kind == BISHOP ? getMagicBishopMoves(c.square, c.occupancy)
                                                    : getMagicQueenMoves(c.square, c.occupancy);
        EXPECT_EQ(text(attacks), text(c.attacks)) << name(c.square) << " " << text(c.occupancy);
    }
}

// Every square, every subset of its premask, plus pieces off the premask
// (edge squares and squares off the lines), against walking the rays.
TEST_F(BitboardTest, MagicLookupMatchesRayWalkForAllSubsets) {
    struct Kind {
        const Bitboard* preMask;
        // A pointer to the whole array, so that dereferencing it gives the reference walkRays
        // expects.
        const int (*directions)[4][2];
        Bitboard (*lookup)(int, Bitboard);
        const char* name;
    };
    const Kind kinds[] = {
        {preMaskRook, &rookDirections, getMagicRookMoves, "rook"},
        {preMaskBishop, &bishopDirections, getMagicBishopMoves, "bishop"},
    };
    // The generator below only shifts and XORs, so it would stay at zero for ever if started
    // there. A fixed start makes every run use the same occupancies.
    std::uint64_t noise = 0x9E3779B97F4A7C15ULL;
    for (const Kind& kind : kinds) {
        for (int square = 0; square < 64; square++) {
            const Bitboard mask = kind.preMask[square];
            int failures = 0;
            Bitboard subset = 0;
            // The empty subset comes first and also marks the end, so the test has to stand at the
            // bottom of the loop.
            do {
                noise ^= noise << 13;
                noise ^= noise >> 7;
                noise ^= noise << 17;
                // Each subset is tried bare and with random pieces off the mask. Those must not
                // change the attacks, and ~mask keeps them from altering the subset itself.
                for (Bitboard extra : {Bitboard{0}, noise & ~mask}) {
                    const Bitboard occupancy = subset | extra;
                    // The counter rises only on a mismatch, because && skips it otherwise. At most
                    // three occupancies are printed for a square; the rest are just counted.
                    if (kind.lookup(square, occupancy) !=
                            walkRays(square, occupancy, *kind.directions) &&
                        ++failures <= 3) {
                        ADD_FAILURE() << kind.name << " " << name(square) << " " << text(occupancy);
                    }
                }
                // Steps to the next subset of the mask by letting the borrow run across the unset
                // bits. For mask 101 it goes 000, 001, 100, 101 and back to 000. A corner rook
                // with 12 mask bits has 4096 subsets.
                subset = (subset - mask) & mask;
            } while (subset != 0);
            ASSERT_EQ(failures, 0) << kind.name << " " << name(square);
        }
    }
}

TEST_F(BitboardTest, LaneLookupsAndObstacles) {
    // One byte per lane, where a lane is a rank, a file or a diagonal in either direction. A
    // square lies on four lanes, so changing it means changing four bytes.
    std::uint8_t obstacles[NUMBER_OF_LANES];
    const Bitboard occupancy = squares({B2, E4, E7, G4, C6, H1, D3});
    calculateObstacles(occupancy, obstacles);
    for (int square = 0; square < 64; square++) {
        EXPECT_EQ(getRookMoves(square, obstacles), getMagicRookMoves(square, occupancy))
            << name(square);
        EXPECT_EQ(getBishopMoves(square, obstacles), getMagicBishopMoves(square, occupancy))
            << name(square);
    }

    // Lane numbers and bit orders of one square: d3 (file 3, rank 2).
    EXPECT_EQ(hLaneNumber[D3], 2);
    EXPECT_EQ(vLaneNumber[D3], 11);
    // The values fit 16 + file - rank + 7 for this direction: d3 gives 16 + 3 - 2 + 7 = 24. For
    // the other diagonals 31 + file + rank fits: 31 + 3 + 2 = 36. The corner squares below check
    // the ends of both ranges.
    EXPECT_EQ(uLaneNumber[D3], 24);
    EXPECT_EQ(dLaneNumber[D3], 36);
    // Within a rank lane the files run from the high bit down: file a is bit 7, so file d is bit
    // 4.
    EXPECT_EQ(squareLaneInfo[D3].setMask[RANK_LANE], 1 << 4);
    EXPECT_EQ(squareLaneInfo[D3].setMask[FILE_LANE], 1 << 5);
    EXPECT_EQ(squareLaneInfo[D3].setMask[A1H8_LANE], 1 << 5);
    EXPECT_EQ(squareLaneInfo[D3].setMask[H1A8_LANE], 1 << 2);
    EXPECT_EQ(uLaneNumber[H1], 30);
    EXPECT_EQ(uLaneNumber[A8], 16);
    EXPECT_EQ(dLaneNumber[A1], 31);
    EXPECT_EQ(dLaneNumber[H8], 45);

    // Clearing and setting a square moves the lookups with it.
    clearObstacleSquare(E4, obstacles);
    // With e4 gone the rook on e2 sees up the file as far as e7.
    EXPECT_EQ(getRookMoves(E2, obstacles), getMagicRookMoves(E2, occupancy & ~squares({E4})));
    setObstacleSquare(E4, obstacles);
    EXPECT_EQ(getRookMoves(E2, obstacles), getMagicRookMoves(E2, occupancy));
    std::uint8_t recomputed[NUMBER_OF_LANES];
    calculateObstacles(occupancy, recomputed);
    // The rook on e2 reads only two of the four lanes through e4. Comparing every byte with a
    // fresh calculation also covers the diagonals.
    for (int lane = 0; lane < NUMBER_OF_LANES; lane++) EXPECT_EQ(obstacles[lane], recomputed[lane]);

    // 0x40 is bit 6, which is file b in the rank lane's order. The blocker itself belongs to the
    // result.
    EXPECT_EQ(hlane[A1][0x40], squares({B1}));  // b1 blocks on the first rank
    EXPECT_EQ(obsi[A1].moves[RANK_LANE][0x40], squares({B1}));
    EXPECT_EQ(dlane[H1][0x00], squares({G2, F3, E4, D5, C6, B7, A8}));
}
