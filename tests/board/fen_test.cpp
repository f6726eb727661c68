/*
 * Checks reading and writing of position texts in three layers. readFen is tested for syntax alone
 * and accepts boards without kings; getFen must reproduce what readFen took in; readPlayableFen
 * adds the chess rules and the derived state such as the hash. Positions start out filled with
 * impossible values, so a test can see which fields a failed read had already written. The reader
 * works left to right and stores as it goes: after an error the earlier fields are new and the
 * later ones untouched.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/position.h"
#include "tests/test_support.h"

namespace {

constexpr const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// A position whose basic fields hold values no reader would write, so that
// fields a failed read never reached are seen to keep them.
Position filledPosition() {
    Position position{};
    // A queen on every square shows whether the reader clears the board before it places men.
    for (int& content : position.piece) content = WHITE_QUEEN;
    position.activeColor = 7;
    position.castlingRights = 99;
    position.enPassantSquare = 77;
    position.halfMoveClock = -5;
    position.moveNumber = -6;
    return position;
}

std::string fenOf(const Position& position) {
    // Larger than FEN_BUFFER_SIZE, the room that the longest text needs.
    char text[256];
    getFen(&position, text);
    return text;
}

bool boardIsEmpty(const Position& position) {
    for (int content : position.piece) {
        if (content != NO_PIECE) return false;
    }
    return true;
}

// Castling letters are ORed into the rights, so KK is 1 and not 2, and a dash resets them: KQ-k
// ends as 4. The move number is read leniently: a missing or non-numeric one is 0 and trailing
// characters are ignored. Numbers saturate at a thousand million in either direction instead of
// overflowing.
TEST(ReadFen, FieldsOfValidTexts) {
    struct Case {
        const char* text;
        int activeColor, castlingRights, enPassantSquare, halfMoveClock, moveNumber;
    };
    const std::vector<Case> cases = {
        {START_FEN, WHITE, 15, NO_SQUARE, 0, 1},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR  w  KQkq  -  0  1", WHITE, 15, NO_SQUARE, 0,
         1},
        {"8/8/8/8/8/8/8/8 w - - 0 1", WHITE, 0, NO_SQUARE, 0, 1},
        {"8/8/8/8/8/8/8/8 b KK - 3 9", BLACK, 1, NO_SQUARE, 3, 9},
        {"8/8/8/8/8/8/8/8 b KQ-k - 0 1", BLACK, 4, NO_SQUARE, 0, 1},
        {"8/8/8/8/8/8/8/8 bkq - 0 1", BLACK, 12, NO_SQUARE, 0, 1},  // castling right after the side
        {"8/8/8/8/8/8/8/8 b - e3 0 1", BLACK, 0, E3, 0, 1},
        {"8/8/8/8/8/8/8/8 w - h6 0 1", WHITE, 0, H6, 0, 1},
        {"8/8/8/8/8/8/8/8 w - e30 1", WHITE, 0, E3, 0, 1},   // the clock may follow directly
        {"8/8/8/8/8/8/8/8 w - e3 0 1", WHITE, 0, E3, 0, 1},  // the side does not matter here
        {"8/8/8/8/8/8/8/8 w - - 5 ", WHITE, 0, NO_SQUARE, 5, 0},
        {"8/8/8/8/8/8/8/8 w - - 5 -3", WHITE, 0, NO_SQUARE, 5, -3},
        {"8/8/8/8/8/8/8/8 w - - 5 +7x", WHITE, 0, NO_SQUARE, 5, 7},
        {"8/8/8/8/8/8/8/8 w - - 5 abc", WHITE, 0, NO_SQUARE, 5, 0},
        {"8/8/8/8/8/8/8/8 w - - 99999999999999 99999999999999", WHITE, 0, NO_SQUARE, 1000000000,
         1000000000},
        {"8/8/8/8/8/8/8/8 w - - 0 -99999999999999", WHITE, 0, NO_SQUARE, 0, -1000000000},
        // Ten digits whose tenfold exceeds 32 bits saturate like longer ones.
        {"8/8/8/8/8/8/8/8 w - - 3000000000 -4000000000", WHITE, 0, NO_SQUARE, 1000000000,
         -1000000000},
    };
    for (const Case& c : cases) {
        // Filled afresh for every case, so a value left by the case before cannot satisfy a check.
        Position position = filledPosition();
        EXPECT_EQ(readFen(c.text, &position), 0) << c.text;
        EXPECT_EQ(position.activeColor, c.activeColor) << c.text;
        EXPECT_EQ(position.castlingRights, c.castlingRights) << c.text;
        EXPECT_EQ(position.enPassantSquare, c.enPassantSquare) << c.text;
        EXPECT_EQ(position.halfMoveClock, c.halfMoveClock) << c.text;
        EXPECT_EQ(position.moveNumber, c.moveNumber) << c.text;
    }
}

// Digits may run past file h without an error; only a letter placed beyond it fails, as in 53P,
// where 5 + 3 has used up the rank. Exactly eight ranks are needed, and 0 and 9 are no valid
// digits. Byte 0xCB is K (0x4B) with the top bit set, so it would pass as a king if that bit were
// masked off.
TEST(ReadFen, BoardField) {
    struct Case {
        const char* board;
        int result;
        std::vector<std::pair<int, int>> men;  // square and code; all others empty
    };
    const std::vector<Case> cases = {
        {"8/8/8/8/8/8/8/8", 0, {}},
        {"k7/8/8/8/8/8/8/7K", 0, {{A8, BLACK_KING}, {H1, WHITE_KING}}},
        // A short rank leaves the rest empty; a long run of digits is fine
        // until a letter follows it.
        {"4P/8/8/8/8/8/8/8", 0, {{E8, WHITE_PAWN}}},
        {"44/8/8/8/8/8/8/8", 0, {}},
        {"8888/8/8/8/8/8/8/8", 0, {}},
        {"p/1p/2p/3p/4p/5p/6p/7p",
         0,
         {{A8, BLACK_PAWN},
          {B7, BLACK_PAWN},
          {C6, BLACK_PAWN},
          {D5, BLACK_PAWN},
          {E4, BLACK_PAWN},
          {F3, BLACK_PAWN},
          {G2, BLACK_PAWN},
          {H1, BLACK_PAWN}}},
        {"8P/8/8/8/8/8/8/8", -1, {}},
        {"53P/8/8/8/8/8/8/8", -1, {}},
        {"K7/8/8/8/8/8/8/8/P", -1, {{A8, WHITE_KING}}},
        {"8/8/8/8/8/8/8/8/", -1, {}},
        {"8/8/8/8/8/8/8", -1, {}},
        {"8/8/8/8/8/8/R", -1, {{A2, WHITE_ROOK}}},
        {"Q7/8/8/8/8/0/8/8", -1, {{A8, WHITE_QUEEN}}},
        {"8/8/8/8/8/9/8/8", -1, {}},
        {"8/8/8/8/8/8/8/7x", -1, {}},
        {"8/8/8/8/8/8/8/7\xcb", -1, {}},
    };
    for (const Case& c : cases) {
        const std::string text = std::string(c.board) + " w - - 0 1";
        Position position = filledPosition();
        EXPECT_EQ(readFen(text.c_str(), &position), c.result) << text;
        // Men placed before the error remain: seven ranks ending in R fail but leave the rook on
        // a2, the first square of the seventh rank read. All other squares must be empty, in
        // failed reads too.
        Position expected = filledPosition();
        for (int& content : expected.piece) content = NO_PIECE;
        for (const auto& man : c.men) expected.piece[man.first] = man.second;
        for (int square = 0; square < 64; square++) {
            EXPECT_EQ(position.piece[square], expected.piece[square]) << text << " " << square;
        }
        if (c.result != 0) {
            // The fields after the board were never reached.
            EXPECT_EQ(position.activeColor, 7) << text;
            EXPECT_EQ(position.castlingRights, 99) << text;
        }
    }
}

// Each text stops or goes wrong one step later than a field that was still stored. KX keeps the K
// as 1, and a clock of -1 is written before it is refused. A caller must therefore discard the
// position when the result is -1.
TEST(ReadFen, ErrorsLeaveLaterFieldsAlone) {
    struct Case {
        const char* text;
        int activeColor, castlingRights, enPassantSquare, halfMoveClock;
    };
    const std::vector<Case> cases = {
        {"8/8/8/8/8/8/8/8", 7, 99, 77, -5},
        {"8/8/8/8/8/8/8/8 ", 7, 99, 77, -5},
        {"8/8/8/8/8/8/8/8 x - - 0 1", 7, 99, 77, -5},
        {"8/8/8/8/8/8/8/8 w", WHITE, 0, 77, -5},
        {"8/8/8/8/8/8/8/8 w ", WHITE, 0, 77, -5},
        {"8/8/8/8/8/8/8/8 b KQ", BLACK, 3, 77, -5},
        {"8/8/8/8/8/8/8/8 w KX - 0 1", WHITE, 1, 77, -5},
        {"8/8/8/8/8/8/8/8 w - ", WHITE, 0, 77, -5},
        {"8/8/8/8/8/8/8/8 w - e4 0 1", WHITE, 0, 77, -5},
        {"8/8/8/8/8/8/8/8 w - i3 0 1", WHITE, 0, 77, -5},
        {"8/8/8/8/8/8/8/8 w - e", WHITE, 0, 77, -5},
        {"8/8/8/8/8/8/8/8 w - e3x 0 1", WHITE, 0, E3, 0},
        {"8/8/8/8/8/8/8/8 w - -", WHITE, 0, NO_SQUARE, 0},
        {"8/8/8/8/8/8/8/8 w - - ", WHITE, 0, NO_SQUARE, 0},
        {"8/8/8/8/8/8/8/8 w - - 12", WHITE, 0, NO_SQUARE, 12},
        {"8/8/8/8/8/8/8/8 w - - x 1", WHITE, 0, NO_SQUARE, 0},
        {"8/8/8/8/8/8/8/8 w - - -1 1", WHITE, 0, NO_SQUARE, -1},
        {"8/8/8/8/8/8/8/8 w - - +1 1", WHITE, 0, NO_SQUARE, 1},
        {"8/8/8/8/8/8/8/8 w - - 1x 1", WHITE, 0, NO_SQUARE, 1},
    };
    for (const Case& c : cases) {
        Position position = filledPosition();
        EXPECT_EQ(readFen(c.text, &position), -1) << c.text;
        EXPECT_TRUE(boardIsEmpty(position)) << c.text;
        EXPECT_EQ(position.activeColor, c.activeColor) << c.text;
        EXPECT_EQ(position.castlingRights, c.castlingRights) << c.text;
        EXPECT_EQ(position.enPassantSquare, c.enPassantSquare) << c.text;
        EXPECT_EQ(position.halfMoveClock, c.halfMoveClock) << c.text;
        // The move number comes last and cannot fail once it is reached, so every failed read
        // leaves it alone.
        EXPECT_EQ(position.moveNumber, -6) << c.text;
    }
    Position position = filledPosition();
    EXPECT_EQ(readFen("", &position), -1);
    // Even an empty text clears the board, as that happens before the first character is examined.
    EXPECT_TRUE(boardIsEmpty(position));
    EXPECT_EQ(position.activeColor, 7);
}

TEST(ReadFen, EveryPrefixAndRandomTextIsReadSafely) {
    // Cut anywhere, a text must not be read beyond its end; only the cuts
    // after the half-move clock's blank are complete.
    const std::string full =
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 10 42";
    // The last blank separates 10 from 42. A prefix ending in "10" is incomplete, but one
    // character more, the blank, is enough: the move number then reads as 0.
    const size_t clockEnd = full.rfind(' ');
    for (size_t length = 0; length <= full.size(); length++) {
        const std::string prefix = full.substr(0, length);
        Position position = filledPosition();
        EXPECT_EQ(readFen(prefix.c_str(), &position), length > clockEnd ? 0 : -1) << prefix;
    }
    // Fixed seed, and the generator's sequence is set by the C++ standard. Reducing it with %
    // avoids the library distributions, whose results may differ between implementations, so a
    // failing round can be repeated.
    std::mt19937 random(7u);
    // Mostly characters that are valid somewhere, so that many texts get past the first few
    // squares, plus a tab and a byte outside ASCII.
    const std::string alphabet = "KQRBNPkqrbnp012345678 9/-wbacdefgh\t\xff";
    for (int round = 0; round < 2000; round++) {
        std::string text;
        const int length = static_cast<int>(random() % 90);
        for (int i = 0; i < length; i++) text += alphabet[random() % alphabet.size()];
        Position position = filledPosition();
        const int result = readFen(text.c_str(), &position);
        ASSERT_TRUE(result == 0 || result == -1) << text;
        // Holds for failed reads too: whatever is on the board must be a known piece code, since
        // such codes serve as table indices.
        for (int content : position.piece)
            ASSERT_TRUE(content == NO_PIECE || (content >= 4 && content <= 15));
        if (result == 0) {
            ASSERT_TRUE(position.activeColor == WHITE || position.activeColor == BLACK);
            ASSERT_LE(position.castlingRights, 15);
            ASSERT_TRUE(position.enPassantSquare == NO_SQUARE ||
                        (position.enPassantSquare >= A3 && position.enPassantSquare <= H6));
        }
    }
}

// The texts are already in the form getFen writes: single blanks, rights in KQkq order, empty
// squares merged into one digit. Any other spelling would read correctly but not come back
// unchanged. Legality plays no part, so pawns on the last rank and a negative move number survive.
TEST(GetFen, RoundTrips) {
    const std::vector<const char*> texts = {
        START_FEN,
        "rn3rk1/pbppq1pp/1p2pb2/4N2Q/3PN3/3B4/PPP2PPP/R3K2R w KQ - 4 11",
        "8/8/1R5p/q5pk/PR3pP1/7P/8/7K b - g3 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/8/8/8/8/8/8/8 b Qk a6 100 200",
        "1p1p1p1p/P1P1P1P1/8/8/8/8/8/7K w q - 0 -5",
    };
    for (const char* text : texts) {
        Position position{};
        ASSERT_EQ(readFen(text, &position), 0) << text;
        EXPECT_EQ(fenOf(position), text);
    }
    EXPECT_EQ(testModuleFen(), 0);
}

TEST(GetFen, CastlingOrderAndLongestText) {
    Position position{};
    ASSERT_EQ(readFen("8/8/8/8/8/8/8/8 w - - 0 1", &position), 0);
    // Set directly to check that the letters come in the fixed order, with none written for a
    // missing right.
    position.castlingRights = WHITE_000 | BLACK_00;
    EXPECT_EQ(fenOf(position), "8/8/8/8/8/8/8/8 w Qk - 0 1");

    // Every other square filled, all rights, an en passant square and the
    // widest clock numbers: the longest text there is.
    for (int square = 0; square < 64; square++) {
        // Square and file have the same parity, so this fills a chequerboard. No two empty squares
        // adjoin on a rank, so none merge and each rank takes 8 characters.
        position.piece[square] = (square + rank(square)) % 2 ? BLACK_KNIGHT : NO_PIECE;
    }
    position.activeColor = BLACK;
    position.castlingRights = 15;
    position.enPassantSquare = E3;
    // INT_MIN takes 11 characters with its sign, the widest an int can be. The reader saturates
    // well before it, so it has to be assigned here.
    position.halfMoveClock = INT_MIN;
    position.moveNumber = INT_MIN;
    char text[256];
    std::memset(text, '#', sizeof text);
    getFen(&position, text);
    // The board takes 64 characters and 7 slashes, 71 in all, and the other fields 34, which makes
    // 105. FEN_BUFFER_SIZE counts the terminator as well.
    EXPECT_EQ(std::strlen(text), static_cast<size_t>(FEN_BUFFER_SIZE - 1));
    // The first byte past a buffer of the declared size must still hold the fill character.
    EXPECT_EQ(text[FEN_BUFFER_SIZE], '#');
    EXPECT_EQ(std::string(text).substr(0, 18), "n1n1n1n1/1n1n1n1n/");
    EXPECT_EQ(std::string(text).substr(71), " b KQkq e3 -2147483648 -2147483648");
}

// ---------------------------------------------------------------- validation

TEST(ReadPlayableFen, AcceptsAndRejects) {
    // Needed before readPlayableFen; the tests above do without it.
    initializeEngineForTests();
    struct Case {
        const char* text;
        int result;
    };
    // Each rejected text is well formed apart from the one marked unreadable, and breaks a rule of
    // play: one king a side, kings apart, no pawn on an end rank, at most eight pawns and 16 men a
    // side, and the side that has just moved not in check.
    const std::vector<Case> cases = {
        {START_FEN, 0},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 0},
        {"4k3/8/8/8/8/8/8/4R1K1 b - - 0 1", 0},            // the side to move may be in check
        {"QQQQQQQQ/QQQQQQQ1/8/8/8/8/8/K6k b - - 0 1", 0},  // 15 queens still fit their counter
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq", -1},  // unreadable
        {"8/8/8/8/8/8/8/8 w - - 0 1", -1},
        {"4k3/8/8/8/8/8/8/8 w - - 0 1", -1},
        {"4k3/8/8/8/8/8/8/2K1K3 w - - 0 1", -1},
        {"4kk2/8/8/8/8/8/8/4K3 w - - 0 1", -1},
        {"8/8/8/8/8/8/8/4Kk2 w - - 0 1", -1},  // kings side by side
        {"8/8/8/8/8/8/5k2/4K3 b - - 0 1", -1},
        {"4k3/8/8/8/8/8/8/4R1K1 w - - 0 1", -1},  // the side not to move is in check
        {"4k3/8/8/8/8/8/8/4r1K1 b - - 0 1", -1},
        {"4k2P/8/8/8/8/8/8/4K3 w - - 0 1", -1},  // pawn on the last rank
        {"4k3/8/8/8/8/8/8/p3K3 w - - 0 1", -1},
        {"4k3/8/8/8/8/P7/PPPPPPPP/4K3 w - - 0 1", -1},  // nine pawns
        {"4k3/8/8/8/8/8/pppppppp/4K3 w - - 0 1", 0},
        {"QQQQQQQQ/QQQQQQQQ/8/8/8/8/8/K6k b - - 0 1", -1},  // 17 men
        {"rnbqkbnr/pppppppp/8/8/8/N7/PPPPPPPP/RNBQKBNR w KQkq - 0 1", -1},
    };
    for (const Case& c : cases) {
        Position position;
        EXPECT_EQ(readPlayableFen(c.text, &position), c.result) << c.text;
        if (c.result == 0) {
            // Rebuilding the derived state from a copy must give the same hash, so the position
            // comes back ready for use.
            Position fresh = position;
            initializePosition(&fresh);
            EXPECT_EQ(fresh.hashValue, position.hashValue) << c.text;
            EXPECT_TRUE(positionIsLegal(&position)) << c.text;
        }
    }
    Position queens;
    ASSERT_EQ(readPlayableFen("QQQQQQQQ/QQQQQQQ1/8/8/8/8/8/K6k b - - 0 1", &queens), 0);
    EXPECT_EQ(getPieceCount(&queens, WHITE_QUEEN), 15);
    // A count of 15 must not spill over into the count of another piece.
    EXPECT_EQ(getPieceCount(&queens, WHITE_ROOK), 0);
}

// The square is kept only if the double step could just have been made: the pawn stands beyond it,
// and both the square and the one the pawn came from are empty. For c6 a bishop on c7 or a knight
// on c6 rules that out. The text is still accepted, merely without the square.
TEST(ReadPlayableFen, EnPassantSquareNeedsAnEmptyPassage) {
    initializeEngineForTests();
    struct Case {
        const char* text;
        int enPassantSquare;
    };
    const std::vector<Case> cases = {
        {"rnbqkbnr/pp1ppppp/8/2pP4/8/8/PPP1PPPP/RNBQKBNR w KQkq c6 0 1", C6},
        {"rnbqk1nr/ppbppppp/8/2pP4/8/8/PPP1PPPP/RNBQKBNR w KQkq c6 0 1", NO_SQUARE},
        {"r1bqkbnr/pp1ppppp/2n5/2pP4/8/8/PPP1PPPP/RNBQKBNR w KQkq c6 0 1", NO_SQUARE},
        {"rnbqkbnr/pppp1ppp/8/8/3Pp3/8/PPP1PPPP/RNBQKBNR b KQkq d3 0 1", D3},
        {"rnbqkbnr/pppp1ppp/8/8/3Pp3/3B4/PPP1PPPP/RN1QKBNR b KQkq d3 0 1", NO_SQUARE},
        {"rnbqkbnr/pppp1ppp/8/8/3Pp3/8/PPPBPPPP/RN1QKBNR b KQkq d3 0 1", NO_SQUARE},
        // No pawn that could have made the step: dropped as ever.
        {"rnbqkbnr/pppp1ppp/8/8/4p3/8/PPPPPPPP/RNBQKBNR b KQkq d3 0 1", NO_SQUARE},
    };
    for (const Case& c : cases) {
        Position position;
        ASSERT_EQ(readPlayableFen(c.text, &position), 0) << c.text;
        EXPECT_EQ(position.enPassantSquare, c.enPassantSquare) << c.text;
        Position fresh = position;
        initializePosition(&fresh);
        // The hash must belong to the position after the square was dropped; otherwise it would
        // differ from that of the same position reached without one.
        EXPECT_EQ(fresh.hashValue, position.hashValue) << c.text;
    }
}

}  // namespace
