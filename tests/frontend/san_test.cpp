/*
 * Checks the conversion between moves and short algebraic text in both directions. One shared
 * table of positions, coordinate moves and expected texts feeds the first two tests: one compares
 * the written text, the other reads it back and expects the same move. The third gives the reader
 * hand-written tokens, with annotations and nonsense among them. Each row gets a freshly set up
 * Variation from one helper, so no row depends on what an earlier one did to a position.
 */
#include "frontend/san.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/position.h"
#include "tests/test_support.h"

namespace {

// Static storage makes it all zeros. The variations built below only point to it, so it must
// outlive them.
std::uint16_t zeroHistory[HISTORY_SIZE];

// The engine is initialized on each call, ahead of the position setup, so callers need no order of
// their own. The caller owns the result.
std::unique_ptr<Variation> variationFrom(const char* fen) {
    initializeEngineForTests();
    auto variation = std::make_unique<Variation>();
    initializeVariation(variation.get(), fen);
    variation->historyValue = zeroHistory;
    return variation;
}

// Two positions with many disambiguation forms: knights and queens that
// share files and ranks, a pinned knight, checks uncovered by a knight.
const char* const KNIGHTS = "r2qkb1r/ppp2ppp/3p4/5b2/3PN3/n4N2/PPP1QPPP/R3K2R w KQkq - 0 1";
// Three black queens reach c3: the one on b4 shares its file with b2 and its rank with d4, so it
// needs both in its text, while b2 is told apart by its rank and d4 by its file.
const char* const QUEENS = "r3k2r/n3nppp/3n2P1/8/1q1q4/2B5/1q1pRPPP/5RK1 b kq - 0 1";

// The move is written as from and to squares plus an optional promotion letter: a7b8n is the
// capture axb8=N+. A text in parentheses marks a move the position does not allow.
struct SanCase {
    const char* fen;
    const char* move;
    const char* san;
};

const std::vector<SanCase> sanCases = {
    {KNIGHTS, "d4d5", "d5"},
    {KNIGHTS, "e1g1", "O-O"},
    {KNIGHTS, "e1c1", "O-O-O"},
    {KNIGHTS, "e4d6", "Nxd6+"},
    // Double check by the knight and the uncovered queen, and no escape.
    {KNIGHTS, "e4f6", "Nf6#"},
    {KNIGHTS, "f3g5", "Nfg5"},
    // The knight uncovers the queen's check along the e-file.
    {KNIGHTS, "e4g5", "Neg5+"},
    {KNIGHTS, "b2a3", "bxa3"},
    {KNIGHTS, "e2e5", "(illegal move: e2-e5)"},
    // The knight on e7 is pinned by the rook on e2.
    {QUEENS, "e7f5", "(illegal move: e7-f5)"},
    {QUEENS, "d2d1b", "d1=B"},
    {QUEENS, "b4c3", "Qb4xc3"},
    {QUEENS, "b2c3", "Q2xc3"},
    {QUEENS, "d4c3", "Qdxc3"},
    // The pinned second knight causes no disambiguation.
    {QUEENS, "d6f5", "Nf5"},
    {QUEENS, "d6c8", "Ndc8"},
    {QUEENS, "e8g8", "O-O"},
    {QUEENS, "e8c8", "O-O-O"},
    {"8/2k5/8/8/4Q2Q/8/8/K6Q w - - 0 1", "h4e1", "Qh4e1"},
    {"8/2k5/8/8/4Q2Q/8/8/K6Q w - - 0 1", "h1e1", "Q1e1"},
    {"8/2k5/8/8/4Q2Q/8/8/K6Q w - - 0 1", "e4e1", "Qee1"},
    {"7k/8/8/8/8/4R3/8/4R1K1 w - - 0 1", "e1e2", "R1e2"},
    {"7k/8/8/8/8/4R3/8/4R1K1 w - - 0 1", "e3e2", "R3e2"},
    {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "a1a8", "Ra8#"},
    // Stalemate gets no mark.
    {"k7/8/8/8/8/8/8/1Q5K w - - 0 1", "b1b6", "Qb6"},
    {"1r6/P7/2k5/8/8/8/8/6K1 w - - 0 1", "a7b8n", "axb8=N+"},
    {"1r6/P7/2k5/8/8/8/8/6K1 w - - 0 1", "a7a8q", "a8=Q+"},
    {"1r6/P7/2k5/8/8/8/8/6K1 w - - 0 1", "a7a8r", "a8=R"},
    {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", "exd6"},
    {"4k3/8/8/8/8/8/3p4/r3K3 w - - 0 1", "e1d2", "Kxd2"},
    {"4k3/8/8/8/8/8/3p4/r3K3 w - - 0 1", "e1d1", "(illegal move: e1-d1)"},
    {"r3k2r/8/8/8/8/8/8/3K4 b kq - 0 1", "e8c8", "O-O-O+"},
};

}  // namespace

TEST(SanWriter, MovesInTheirPositions) {
    for (const SanCase& c : sanCases) {
        auto variation = variationFrom(c.fen);
        // A copy, not a reference: the writer works on the live variation, and the checks below
        // show whether it left the position as it found it.
        const Position before = variation->singlePosition;
        char text[SAN_TEXT_SIZE];
        generateMoveText(variation.get(), moveFromText(c.move), text);
        EXPECT_STREQ(text, c.san) << c.fen << " " << c.move;
        EXPECT_EQ(variation->singlePosition.hashValue, before.hashValue) << c.move;
        EXPECT_EQ(variation->ply, 0) << c.move;
    }
}

TEST(SanWriter, ReadsBackAsTheSameMove) {
    for (const SanCase& c : sanCases) {
        auto variation = variationFrom(c.fen);
        char text[SAN_TEXT_SIZE];
        generateMoveText(variation.get(), moveFromText(c.move), text);
        // Illegal moves yield a message instead of a move text, recognizable by its opening
        // parenthesis, and there is nothing to read back.
        if (text[0] == '(') continue;
        // The reader gets the position the writer has just worked on, so this also relies on the
        // writer leaving it unchanged.
        EXPECT_EQ(moveToText(parsePGNMove(text, &variation->singlePosition)), c.move) << text;
    }
}

// The reader takes the move at the start of the token and ignores the rest: "Nc3 e5" gives b1c3.
// "none" is the expected text where no move can be read.
TEST(SanReader, TokensInTheirPositions) {
    struct Case {
        const char* fen;
        const char* token;
        const char* move;
    };
    const char* const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
    const char* const CASTLING = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
    const char* const CASTLING_BLACK = "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1";
    const char* const PROMOTION = "k2r4/4P3/8/8/8/8/8/4K3 w - - 0 1";
    // Both knights reach d2. Without a hint the reader settles for the one on f3, the higher
    // square, and does not refuse the token; a file, a rank or a full square picks the other.
    const char* const KNIGHTS_ON_D2 = "4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1";
    const char* const PINNED = "4r1k1/8/8/8/4N3/8/8/1N2K3 w - - 0 1";
    const char* const ROOKS = "7k/8/8/4R3/8/8/8/R5K1 w - - 0 1";
    const std::vector<Case> cases = {
        {START, "e4", "e2e4"},
        {START, "e3", "e2e3"},
        {START, "e4!?", "e2e4"},
        {START, "Nf3+", "g1f3"},
        {START, "Nc3 e5", "b1c3"},
        {"4k3/8/8/8/8/4P3/8/4K3 w - - 0 1", "e4", "e3e4"},
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", "e5", "e7e5"},
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", "Nf6", "g8f6"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "exd6", "e5d6"},
        {"r1bqkbnr/pppp1ppp/2n5/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 2 4", "Qxf7#", "h5f7"},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "Rd1)", "a1d1"},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "Rd1(1. Ra2)", "a1d1"},
        {START, "Nf3{good}", "g1f3"},
        {CASTLING, "O-O", "e1g1"},
        {CASTLING, "O-O{short}", "e1g1"},
        {CASTLING, "O-O+", "e1g1"},
        {CASTLING, "O-O-O", "e1c1"},
        {CASTLING, "O-O-O#", "e1c1"},
        {CASTLING_BLACK, "O-O", "e8g8"},
        {CASTLING_BLACK, "O-O-O", "e8c8"},
        {PROMOTION, "e8=N", "e7e8n"},
        {PROMOTION, "exd8=N{knight}", "e7d8n"},
        {PROMOTION, "e8=Q", "e7e8q"},
        {PROMOTION, "e8=q", "e7e8q"},
        {PROMOTION, "e8=R+", "e7e8r"},
        {PROMOTION, "exd8=B", "e7d8b"},
        {PROMOTION, "e8", "e7e8"},
        {KNIGHTS_ON_D2, "Nbd2", "b1d2"},
        {KNIGHTS_ON_D2, "Nfd2", "f3d2"},
        {KNIGHTS_ON_D2, "Nd2", "f3d2"},
        {KNIGHTS_ON_D2, "N1d2", "b1d2"},
        {KNIGHTS_ON_D2, "Nb1d2", "b1d2"},
        {KNIGHTS_ON_D2, "Nxd2", "f3d2"},
        // The higher knight is pinned, so the other one moves; with a hint
        // the pinned one is returned for the caller's legality test.
        {PINNED, "Nd2", "b1d2"},
        {PINNED, "Ned2", "e4d2"},
        {ROOKS, "R1e1", "a1e1"},
        {ROOKS, "Rae1", "a1e1"},
        {ROOKS, "Re1", "e5e1"},
        {"8/2k5/8/8/4Q2Q/8/8/K6Q w - - 0 1", "Qh4e1", "h4e1"},
        {"8/2k5/8/8/4Q2Q/8/8/K6Q w - - 0 1", "Qh4-e1", "h4e1"},
        // Unreadable tokens and squares off the board.
        {START, "axi5", "none"},
        {START, "ix5", "none"},
        {START, "e9", "none"},
        {START, "e0", "none"},
        {START, "e", "none"},
        {START, "e1", "none"},
        {CASTLING_BLACK, "e8", "none"},
        {START, "Nz3", "none"},
        {START, "Ng9", "none"},
        {START, "Kx", "none"},
        {START, "Nd4", "none"},
        {START, "Pe4", "none"},
        {START, "draw", "none"},
        {START, "x", "none"},
        {START, "", "none"},
        {START, "1.e4", "none"},
    };
    for (const Case& c : cases) {
        auto variation = variationFrom(c.fen);
        EXPECT_EQ(moveToText(parsePGNMove(c.token, &variation->singlePosition)), c.move)
            << c.fen << " '" << c.token << "'";
    }
}
