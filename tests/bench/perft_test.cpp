// Leaf counts of the legal move tree for the standard test positions, and
// the perft program's output.
#include "bench/perft.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace {

struct PerftCase {
    const char* fen;
    std::vector<std::uint64_t> leaves;  // depth 1, 2, ...
};

// Deeper counts take longer than a unit test may; the perft program gives
// them all.
const std::vector<PerftCase> perftCases = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", {20, 400, 8902, 197281, 4865609}},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
     {48, 2039, 97862, 4085603}},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", {14, 191, 2812, 43238, 674624}},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", {6, 264, 9467, 422333}},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", {44, 1486, 62379, 2103487}},
};

}  // namespace

TEST(Perft, StandardPositions) {
    initializeEngineForTests();
    auto variation = std::make_unique<Variation>();
    for (const PerftCase& c : perftCases) {
        for (std::size_t depth = 1; depth <= c.leaves.size(); depth++) {
            ASSERT_EQ(preparePerft(variation.get(), c.fen), 0) << c.fen;
            EXPECT_EQ(perft(variation.get(), static_cast<int>(depth)), c.leaves[depth - 1])
                << c.fen << " depth " << depth;
            EXPECT_EQ(variation->ply, 0);
        }
    }
}

TEST(Perft, DivideSumsToTheTotal) {
    initializeEngineForTests();
    auto variation = std::make_unique<Variation>();
    ASSERT_EQ(preparePerft(variation.get(), perftCases[1].fen), 0);
    std::uint64_t sum = 0;
    int roots = 0;
    const std::uint64_t total = perftChildren(variation.get(), 2, [&](Move, std::uint64_t below) {
        sum += below;
        roots++;
    });
    EXPECT_EQ(total, 2039u);
    EXPECT_EQ(sum, total);
    EXPECT_EQ(roots, 48);
}

#ifdef CORVANE_PROGRAM
namespace {

// The perft program is built beside the engine.
std::string perftProgram() {
    std::string path = CORVANE_PROGRAM;
    return path.substr(0, path.find_last_of('/') + 1) + "perft";
}

std::string run(const std::string& arguments, int* status) {
    std::string output;
    if (FILE* pipe = popen((perftProgram() + " " + arguments + " 2>&1").c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
        *status = pclose(pipe);
    }
    return output;
}

}  // namespace

TEST(PerftProgram, CountFirstThenDivide) {
    int status = -1;
    const std::string output =
        run("'8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1' 2 --divide", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(output.substr(0, 4), "191\n");
    EXPECT_NE(output.find("nodes per second"), std::string::npos);
    EXPECT_NE(output.find("\nb4b1 "), std::string::npos);
    EXPECT_NE(output.find("\ne2e4 "), std::string::npos);

    const std::string promotions = run("'4k3/1P6/8/8/8/8/8/4K3 w - - 0 1' 1 --divide", &status);
    EXPECT_EQ(promotions.substr(0, 2), "9\n");  // four promotions, five king moves
    EXPECT_NE(promotions.find("\nb7b8q 1\n"), std::string::npos);
    EXPECT_NE(promotions.find("\nb7b8n 1\n"), std::string::npos);

    struct Bad {
        const char* arguments;
    };
    const std::vector<Bad> bad = {
        {""},
        {"'8/8/8/8/8/8/8/8 w - - 0 1' 1"},
        {"'not a fen' 1"},
        {"'4k3/8/8/8/8/8/8/4K3 w - - 0 1' x"},
        {"'4k3/8/8/8/8/8/8/4K3 w - - 0 1' 99"},
        {"'4k3/8/8/8/8/8/8/4K3 w - - 0 1' 1 --other"},
    };
    for (const Bad& b : bad) {
        run(b.arguments, &status);
        EXPECT_NE(status, 0) << b.arguments;
    }
}
#endif

// A set-up position with an en passant square between the king to move and
// its checker: the square is dropped on reading, so the legal move list and
// the walk (which generates escapes) agree.
TEST(Perft, EnPassantSquareInsideACheckIsDropped) {
    initializeEngineForTests();
    auto variation = std::make_unique<Variation>();
    const char* fen = "8/8/k7/8/3Pp3/8/8/4KB2 b - d3 0 1";
    ASSERT_EQ(preparePerft(variation.get(), fen), 0);
    EXPECT_EQ(variation->singlePosition.enPassantSquare, NO_SQUARE);
    Movelist legal;
    getLegalMoves(variation.get(), &legal);
    EXPECT_EQ(perft(variation.get(), 1), static_cast<std::uint64_t>(legal.numberOfMoves));
    EXPECT_EQ(legal.numberOfMoves, 4);

    // A check from elsewhere keeps the square: the capture is no escape.
    Position position;
    ASSERT_EQ(readPlayableFen("8/8/8/8/3Pp3/8/R7/k3K3 b - d3 0 1", &position), 0);
    EXPECT_EQ(position.enPassantSquare, D3);
}
