/*
 * Tests the chess position code by comparing state kept up to date move by move with state
 * computed afresh. Tests read a FEN into a Position or Variation, check the derived fields, then
 * make moves and take them back, expecting the earlier record to return field by field. A small
 * move generator feeds the exhaustive and perft tests, where illegal moves are sorted out only
 * after being made. The engine tables are global, so a test sets them up through
 * initializeEngineForTests before it reads a position, and tests that need distinctive
 * piece-square sums swap in a random table through a fixture.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "board/bitboard.h"
#include "board/fen.h"
#include "board/keytable.h"
#include "board/position.h"
#include "search/hash.h"
#include "tests/test_support.h"

namespace {

constexpr const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// The order matters: clear the record, fill in what the FEN says, then let initializePosition
// derive counts, sums and keys from it. That last step also drops castling rights and en passant
// squares the board contradicts. A FEN that fails to read marks the test as failed, but the
// function still returns a position.
Position positionFromFen(const char* fen) {
    Position position{};
    clearPosition(&position);
    EXPECT_EQ(readFen(fen, &position), 0) << fen;
    initializePosition(&position);
    return position;
}

std::string fenOf(const Position& position) {
    // A FEN fits easily: 64 piece letters and 7 slashes make 71 characters, and the remaining
    // fields add only a few short words.
    char text[256];
    getFen(&position, text);
    return text;
}

std::vector<std::string> split(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        if (c == ' ') {
            // The check for an empty word makes runs of spaces count as one separator, so callers
            // get no empty moves.
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    // The last word has no space behind it and would be lost without this. Empty text gives an
    // empty list.
    if (!word.empty()) words.push_back(word);
    return words;
}

// Every field, so that a stale or wrongly updated one shows by name.
void expectSamePosition(const Position& actual, const Position& expected,
                        const std::string& where) {
    // The checks are EXPECT, not ASSERT, so one wrong update lists each field it touched instead
    // of stopping at the first.
    for (int square = 0; square < 64; square++) {
        EXPECT_EQ(actual.piece[square], expected.piece[square]) << where << " square " << square;
    }
    EXPECT_EQ(actual.activeColor, expected.activeColor) << where;
    EXPECT_EQ(actual.castlingRights, expected.castlingRights) << where;
    EXPECT_EQ(actual.enPassantSquare, expected.enPassantSquare) << where;
    EXPECT_EQ(actual.moveNumber, expected.moveNumber) << where;
    EXPECT_EQ(actual.halfMoveClock, expected.halfMoveClock) << where;
    EXPECT_EQ(actual.allPieces, expected.allPieces) << where;
    // Runs over the sixteen possible codes rather than the real pieces, so a stray bitboard under
    // an unused code is found as well.
    for (int code = 0; code < 16; code++) {
        EXPECT_EQ(actual.piecesOfType[code], expected.piecesOfType[code])
            << where << " code " << code;
    }
    for (int color = 0; color < 2; color++) {
        EXPECT_EQ(actual.piecesOfColor[color], expected.piecesOfColor[color])
            << where << " " << color;
        EXPECT_EQ(actual.king[color], expected.king[color]) << where << " " << color;
        EXPECT_EQ(actual.numberOfPieces[color], expected.numberOfPieces[color])
            << where << " " << color;
        EXPECT_EQ(actual.numberOfPawns[color], expected.numberOfPawns[color])
            << where << " " << color;
        EXPECT_EQ(actual.openingValue[color], expected.openingValue[color])
            << where << " " << color;
        EXPECT_EQ(actual.endgameValue[color], expected.endgameValue[color])
            << where << " " << color;
    }
    EXPECT_EQ(actual.pieceCount, expected.pieceCount) << where;
    EXPECT_EQ(actual.phaseWeight, expected.phaseWeight) << where;
    EXPECT_EQ(actual.phaseIndex, expected.phaseIndex) << where;
    EXPECT_EQ(actual.hashValue, expected.hashValue) << where;
    EXPECT_EQ(actual.pawnHashValue, expected.pawnHashValue) << where;
}

// The incremental fields after a move must equal a fresh computation.
void expectFreshlyComputed(const Position& position, const std::string& where) {
    // The copy keeps the board, side, rights and clocks of the played position, and
    // initializePosition rebuilds the derived fields from them. Because it also removes
    // contradicted rights and en passant squares, a move that leaves such a right behind shows up
    // here too.
    Position fresh = position;
    initializePosition(&fresh);
    expectSamePosition(position, fresh, where);
}

// Pseudo-legal moves in the sense the move maker expects: castling only
// with the right and an empty passage, promotions to all four pieces.
std::vector<Move> pseudoLegalMoves(const Position& position) {
    std::vector<Move> moves;
    const int us = position.activeColor;
    const Bitboard own = position.piecesOfColor[us];
    // Own pieces are masked out of the targets below, while the opponent's pieces stay in them as
    // captures. Pawns treat the two separately, since they move and capture on different squares.
    const Bitboard enemy = position.piecesOfColor[opponent(us)];
    const Bitboard occupied = position.allPieces;
    for (int from = 0; from < 64; from++) {
        const int code = position.piece[from];
        if (code == NO_PIECE || pieceColor(code) != us) continue;
        Bitboard targets = 0;
        switch (pieceType(code)) {
            case KING: targets = getKingMoves(from) & ~own; break;
            case KNIGHT: targets = getKnightMoves(from) & ~own; break;
            case ROOK: targets = getMagicRookMoves(from, occupied) & ~own; break;
            case BISHOP: targets = getMagicBishopMoves(from, occupied) & ~own; break;
            case QUEEN: targets = getMagicQueenMoves(from, occupied) & ~own; break;
            case PAWN: {
                const int step = us == WHITE ? 8 : -8;
                // The shift on the next line needs a square from 0 to 63, so a pawn must not stand
                // on its last rank. The positions fed in here keep to that.
                const int one = from + step;
                if (((occupied >> one) & 1) == 0) {
                    targets |= minValue[one];
                    const int startRank = us == WHITE ? RANK_2 : RANK_7;
                    // Nested in the test of the first square, so a pawn cannot jump over a piece:
                    // with e3 occupied, e2 yields neither e3 nor e4.
                    if (rank(from) == startRank && ((occupied >> (one + step)) & 1) == 0) {
                        targets |= minValue[one + step];
                    }
                }
                Bitboard captureTargets = enemy;
                // The en passant square is empty, so it is not among the enemy pieces and has to
                // be added by hand. Without it the capture would never be generated.
                if (position.enPassantSquare != NO_SQUARE) {
                    captureTargets |= minValue[position.enPassantSquare];
                }
                // The table is indexed by piece code because pawns of the two colours capture in
                // opposite directions. Only squares holding an enemy, or the en passant square,
                // survive the mask.
                targets |= generalMoves[code][from] & captureTargets;
                break;
            }
        }
        for (int to = 0; to < 64; to++) {
            if (((targets >> to) & 1) == 0) continue;
            if (pieceIsPawn(code) && (rank(to) == RANK_1 || rank(to) == RANK_8)) {
                // One pawn step to the last rank becomes four separate moves, which the perft
                // counts depend on.
                for (int newPiece : {QUEEN, ROOK, BISHOP, KNIGHT}) {
                    moves.push_back(getPackedMove(from, to, newPiece));
                }
            } else {
                moves.push_back(getOrdinaryMove(from, to));
            }
        }
    }
    // Square of the a-file corner: 0 is a1 and 56 is a8. Adding 4 gives the king's square on the
    // e-file, 5 and 6 the f- and g-file, 1 to 3 the b- to d-file.
    const int homeRank = us == WHITE ? 0 : 56;
    const std::uint8_t shortRight = us == WHITE ? WHITE_00 : BLACK_00;
    const std::uint8_t longRight = us == WHITE ? WHITE_000 : BLACK_000;
    // Only the right and the empty squares are tested. Whether the king is in check or crosses an
    // attacked square is left to makeMove and makeMoveFast, which report it through their result.
    if ((position.castlingRights & shortRight) &&
        (occupied & (minValue[homeRank + 5] | minValue[homeRank + 6])) == 0) {
        moves.push_back(getOrdinaryMove(homeRank + 4, homeRank + 6));
    }
    // The b-file square must be empty as well, because the rook passes over it even though the
    // king does not.
    if ((position.castlingRights & longRight) &&
        (occupied & (minValue[homeRank + 1] | minValue[homeRank + 2] | minValue[homeRank + 3])) ==
            0) {
        moves.push_back(getOrdinaryMove(homeRank + 4, homeRank + 2));
    }
    return moves;
}

// Produces the same notation that moveFromText is given in these tests, so a move named in a
// failure message can be pasted into a sequence.
std::string moveName(Move move) {
    std::string name;
    for (int square : {getFromSquare(move), getToSquare(move)}) {
        name += static_cast<char>('a' + file(square));
        name += static_cast<char>('1' + rank(square));
    }
    // Promotion letters are lower case for both colours. There is no default case, so an ordinary
    // move, which has no new piece, ends after its two squares.
    switch (getNewPiece(move)) {
        case QUEEN: name += 'q'; break;
        case ROOK: name += 'r'; break;
        case BISHOP: name += 'b'; break;
        case KNIGHT: name += 'n'; break;
    }
    return name;
}

// The piece-square sums are only shown right when every entry differs from
// every other, so the real (or still empty) table gives way to random
// values for the test and comes back afterwards.
class RandomPieceSquareValues : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to come before the copy, so that anything the engine setup writes into the table is
        // part of what TearDown restores.
        initializeEngineForTests();
        std::memcpy(saved_, pieceSquareValue, sizeof saved_);
        // The fixed seed gives the same table on each run with the same standard library, so a
        // failure can be repeated.
        std::mt19937 random(20240917u);
        std::uniform_int_distribution<int> value(1, 5000);
        for (auto& code : pieceSquareValue) {
            for (auto& square : code) {
                // The magnitude starts at 1, so no entry is zero. A piece left out of a sum, or
                // counted twice, therefore changes it.
                for (int& phase : square) phase = value(random) * (random() & 1 ? 1 : -1);
            }
        }
    }
    // The table is global to the test program. Left random, it would leak into tests that run
    // later; googletest calls this even when the test body has failed.
    void TearDown() override { std::memcpy(pieceSquareValue, saved_, sizeof saved_); }

    // The sums of the new variation are computed from pieceSquareValue as it stands at the call,
    // so this belongs after SetUp. The caller owns the result.
    static std::unique_ptr<Variation> variationAt(const char* fen) {
        auto variation = std::make_unique<Variation>();
        initializeVariation(variation.get(), fen);
        return variation;
    }

private:
    // Indexed by piece code, square and game phase. Its size drives both memcpy calls, so its
    // dimensions must match those of pieceSquareValue.
    int saved_[16][64][2];
};

// ---------------------------------------------------------------- Position

TEST(PositionSetup, InitialPosition) {
    initializeEngineForTests();
    const Position position = positionFromFen(START_FEN);
    // Each side contributes 12: a queen counts 4, two rooks 2 each and the four minor pieces 1
    // each. The index runs the other way, from 0 with full material to 256 with bare kings.
    EXPECT_EQ(position.phaseWeight, 24);
    EXPECT_EQ(position.phaseIndex, 0);
    for (int color = WHITE; color <= BLACK; color++) {
        EXPECT_EQ(position.numberOfPieces[color], 16);
        EXPECT_EQ(position.numberOfPawns[color], 8);
        // A piece code is the type combined with the colour, which occupies the lowest bit, so the
        // loop variable can be merged in directly.
        EXPECT_EQ(getPieceCount(&position, QUEEN | color), 1);
        EXPECT_EQ(getPieceCount(&position, ROOK | color), 2);
        EXPECT_EQ(getPieceCount(&position, BISHOP | color), 2);
        EXPECT_EQ(getPieceCount(&position, KNIGHT | color), 2);
        EXPECT_EQ(getPieceWeight(&position, color), 12);
    }
    EXPECT_EQ(position.king[WHITE], E1);
    EXPECT_EQ(position.king[BLACK], E8);
    // All four castling bits are set: 1 and 2 for white's short and long side, 4 and 8 for
    // black's.
    EXPECT_EQ(position.castlingRights, 15);

    // Rebuilds both keys from the table alone, independently of the position code. Each piece
    // contributes the entry at code * 64 + square, joined by XOR.
    std::uint64_t pieces = 0, pawns = 0;
    for (int square = 0; square < 64; square++) {
        const int code = position.piece[square];
        if (code == NO_PIECE) continue;
        pieces ^= GENERATED_KEYTABLE[code * 64 + square];
        if (pieceIsPawn(code)) pawns ^= GENERATED_KEYTABLE[code * 64 + square];
    }
    // The rights are hashed as one entry indexed by the four-bit value, here 15, not one entry per
    // right. No en passant term appears because no square is set.
    EXPECT_EQ(position.hashValue, pieces ^ GENERATED_KEYTABLE[15]);
    // The pawn key covers pawns only; neither the kings nor the castling rights enter it.
    EXPECT_EQ(position.pawnHashValue, pawns);
}

TEST(PositionSetup, BareKingsAndSideToMove) {
    initializeEngineForTests();
    const Position white = positionFromFen("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    const Position black = positionFromFen("4k3/8/8/8/8/8/8/4K3 b - - 0 1");
    EXPECT_EQ(white.phaseWeight, 0);
    EXPECT_EQ(white.phaseIndex, 256);
    // With no pawns on the board the pawn key is the empty XOR, and kings do not enter the packed
    // piece count either.
    EXPECT_EQ(white.pawnHashValue, 0u);
    EXPECT_EQ(white.pieceCount, 0u);
    // Rights 0 still contribute their key.
    EXPECT_EQ(white.hashValue, GENERATED_KEYTABLE[WHITE_KING * 64 + E1] ^
                                   GENERATED_KEYTABLE[BLACK_KING * 64 + E8] ^
                                   GENERATED_KEYTABLE[0]);
    // The side to move has no table entry of its own: the key is complemented when black is to
    // move. Code that changes the side must therefore invert the whole key.
    EXPECT_EQ(black.hashValue, ~white.hashValue);
}

TEST(PositionSetup, ContradictedRightsAndEnPassantSquaresAreDropped) {
    initializeEngineForTests();
    struct Case {
        const char* fen;
        int castlingRights;
        int enPassantSquare;
    };
    // A right survives only if king and rook both stand at home: without the h1 rook 15 becomes
    // 14, and with the king on f1 both white bits go, leaving 12. An en passant square is kept
    // only when the side not on move has a pawn in front of it. That some pawn could really
    // capture there is not required, as the kept e3 case shows.
    const std::vector<Case> cases = {
        {"r3k2r/8/8/8/8/8/8/R3K3 w KQkq - 0 1", 14, NO_SQUARE},
        {"r3k2r/8/8/8/8/8/8/R4K1R w KQkq - 0 1", 12, NO_SQUARE},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 15, NO_SQUARE},
        {"1r2k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", 7, NO_SQUARE},
        {"r3k1r1/8/8/8/8/8/8/R3K2R b KQkq - 0 1", 11, NO_SQUARE},
        {"r3k2r/8/8/8/8/8/8/R2K3R b KQkq - 0 1", 12, NO_SQUARE},
        {"4k3/8/8/8/4P3/8/8/4K3 w - e3 0 1", 0, NO_SQUARE},
        {"4k3/8/8/8/4P3/8/8/4K3 b - e3 0 1", 0, E3},
        {"4k3/8/8/8/4p3/8/8/4K3 b - e3 0 1", 0, NO_SQUARE},
        {"4k3/8/8/3p4/8/8/8/4K3 w - d6 0 1", 0, D6},
        {"4k3/8/8/3p4/8/8/8/4K3 b - d6 0 1", 0, NO_SQUARE},
    };
    for (const Case& c : cases) {
        const Position position = positionFromFen(c.fen);
        EXPECT_EQ(position.castlingRights, c.castlingRights) << c.fen;
        EXPECT_EQ(position.enPassantSquare, c.enPassantSquare) << c.fen;
        // The key carries the validated terms only.
        Position stripped = position;
        // Rebuilding with no rights and no en passant square gives a key that lacks the terms
        // under test, so they can be added back from the table.
        stripped.castlingRights = 0;
        stripped.enPassantSquare = NO_SQUARE;
        initializePosition(&stripped);
        // The entry for rights 0 is part of the stripped key and has to be taken out before the
        // real one goes in. This also holds with black to move, since XOR with a term gives the
        // same result before or after a complement.
        std::uint64_t expected =
            stripped.hashValue ^ GENERATED_KEYTABLE[0] ^ GENERATED_KEYTABLE[c.castlingRights];
        if (c.enPassantSquare != NO_SQUARE) expected ^= GENERATED_KEYTABLE[c.enPassantSquare];
        EXPECT_EQ(position.hashValue, expected) << c.fen;
    }
}

TEST(PositionSetup, TwoKingsOfOneColourRecordTheHigherSquare) {
    initializeEngineForTests();
    const Position position = positionFromFen("4k3/8/8/8/8/8/3K4/6K1 w - - 0 1");
    // With squares numbered from a1 upwards, d2 is 11 and g1 is 6, so d2 is the one that must be
    // recorded.
    EXPECT_EQ(position.king[WHITE], D2);
}

TEST(PositionTables, CountsAndPhase) {
    initializeEngineForTests();
    // Kings and pawns add nothing to pieceCount; pawns are counted separately in numberOfPawns.
    for (int code : {WHITE_KING, BLACK_KING, WHITE_PAWN, BLACK_PAWN}) {
        EXPECT_EQ(pieceCountWeight[code], 0) << code;
    }
    // Each weight is a single bit at the start of that piece's field, so adding weights counts
    // pieces inside one integer: a second white rook raises the sum from 16 to 32.
    EXPECT_EQ(pieceCountWeight[BLACK_KNIGHT], 1 << 28);
    EXPECT_EQ(pieceCountWeight[WHITE_ROOK], 1 << 4);
    // The values follow (24 - weight) * 256 / 24, rounded to the nearest integer: weight 1 gives
    // 245.3 and so 245, weight 23 gives 10.7 and so 11.
    EXPECT_EQ(phaseIndexValue[0], 256);
    EXPECT_EQ(phaseIndexValue[1], 245);
    EXPECT_EQ(phaseIndexValue[12], 128);
    EXPECT_EQ(phaseIndexValue[23], 11);
    // Promotions can lift the weight above the 24 of the initial position, so the table goes on
    // with zeros instead of ending there.
    for (int weight = 24; weight <= MAX_PHASE_WEIGHT; weight++) {
        ASSERT_EQ(phaseIndexValue[weight], 0) << weight;
    }
    // These are masks to be ANDed with the rights, each lacking the bits that the square governs:
    // a1 clears 2, h1 clears 1, e1 clears both. A rook going from a1 to a8 touches two masks, and
    // 15 & 13 & 7 leaves 5, the two short castlings.
    EXPECT_EQ(remainingCastlings[A1], 13);
    EXPECT_EQ(remainingCastlings[E1], 12);
    EXPECT_EQ(remainingCastlings[H1], 14);
    EXPECT_EQ(remainingCastlings[A8], 7);
    EXPECT_EQ(remainingCastlings[E8], 3);
    EXPECT_EQ(remainingCastlings[H8], 11);
    EXPECT_EQ(remainingCastlings[D4], 15);
    EXPECT_EQ(basicValue[WHITE_KING], 30000);
    EXPECT_EQ(basicValue[BLACK_PAWN], 90);
    EXPECT_EQ(basicValue[WHITE_QUEEN], 975);
    EXPECT_EQ(basicValue[BLACK_ROOK], 500);
    EXPECT_EQ(basicValue[WHITE_BISHOP], 330);
    EXPECT_EQ(basicValue[BLACK_KNIGHT], 330);
}

TEST(PositionSetup, HeavyArmiesStayInsideThePhaseTable) {
    initializeEngineForTests();
    // 30 queens: a weight of 120, far past anything a game can reach.
    const Position position =
        positionFromFen("QQQQQQQQ/QQQQQQQQ/8/3k4/8/K7/qqqqqqq1/qqqqqqq1 w - - 0 1");
    EXPECT_EQ(position.phaseWeight, 120);
    EXPECT_EQ(position.phaseIndex, 0);
    // The stored field and the function must agree, even for this much material.
    EXPECT_EQ(phaseIndex(&position), 0);
}

TEST(PositionQueries, DistancesAndInterestedPieces) {
    initializeEngineForTests();
    const Position position = positionFromFen("4k3/8/8/8/8/8/4P3/4K1N1 w - - 0 1");
    // There is no white queen, so the answer is one more than any real distance on the board: 8
    // against a largest king distance of 7, and 15 against a largest taxi distance of 14.
    EXPECT_EQ(getMinimalDistance(&position, E4, WHITE_QUEEN), 8);
    EXPECT_EQ(getMinimalTaxiDistance(&position, E4, WHITE_QUEEN), 15);
    EXPECT_EQ(getMinimalDistance(&position, E4, WHITE_PAWN), 2);
    // The pawn stands on e2 itself, and the result is 1, not 0.
    EXPECT_EQ(getMinimalDistance(&position, E2, WHITE_PAWN), 1);
    // From g1 to h3 is one file and two ranks, which makes 3.
    EXPECT_EQ(getMinimalTaxiDistance(&position, H3, WHITE_KNIGHT), 3);

    struct Case {
        const char* fen;
        int square, color;
        Bitboard expected;
    };
    // The expected pieces are those that could move to the empty square. A pawn on e2 reaches e4
    // only over an empty e3; with a second pawn on e3 only that one counts. In the rook and queen
    // case the knight on c4 shuts out the a4 rook. A king on the square itself is not reported.
    const std::vector<Case> cases = {
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", E4, WHITE, minValue[E2]},
        {"4k3/8/8/8/8/4n3/4P3/4K3 w - - 0 1", E4, WHITE, 0},
        {"4k3/8/8/8/8/4P3/4P3/4K3 w - - 0 1", E4, WHITE, minValue[E3]},
        {"4k3/4p3/8/8/8/8/8/4K3 b - - 0 1", E5, BLACK, minValue[E7]},
        // Pawn captures do not count; king, knight and sliders do.
        {"4k3/8/8/8/8/3P4/8/4K3 w - - 0 1", E4, WHITE, 0},
        {"4k3/8/8/8/3K4/8/5N2/R7 w - - 0 1", E4, WHITE, minValue[D4] | minValue[F2]},
        {"4k3/8/8/8/R1n4Q/8/8/4K3 w - - 0 1", E4, WHITE, minValue[H4]},
        {"4k3/8/8/8/8/8/8/K7 w - - 0 1", A1, WHITE, 0},
    };
    for (const Case& c : cases) {
        const Position p = positionFromFen(c.fen);
        EXPECT_EQ(getInterestedPieces(&p, c.square, c.color), c.expected) << c.fen;
    }
}

TEST(PositionQueries, KingSafetyAndAttackers) {
    initializeEngineForTests();
    const Position check = positionFromFen("4k3/8/8/8/8/8/8/r3K3 w - - 0 1");
    // Active means the side to move. White is to move and in check from a1, while the black king
    // on e8 is not attacked.
    EXPECT_EQ(activeKingIsSafe(&check), 0);
    EXPECT_EQ(passiveKingIsSafe(&check), 1);
    // The same board with black to move: now the attacked white king belongs to the side that has
    // just moved, which no legal move can leave behind.
    const Position illegal = positionFromFen("4k3/8/8/8/8/8/8/r3K3 b - - 0 1");
    EXPECT_EQ(passiveKingIsSafe(&illegal), 0);
    const Position pawns = positionFromFen("4k3/8/8/8/8/3p4/8/4K3 w - - 0 1");
    // A black pawn on d3 attacks c2 and e2, not d2 straight ahead of it.
    EXPECT_EQ(getDirectAttackers(&pawns, E2, BLACK, pawns.allPieces), minValue[D3]);
    EXPECT_EQ(getDirectAttackers(&pawns, D2, BLACK, pawns.allPieces), 0u);
    // Occupancy given apart from the board: the rook x-rays through e1.
    EXPECT_EQ(getDirectAttackers(&check, F1, BLACK, check.allPieces), 0u);
    EXPECT_EQ(getDirectAttackers(&check, F1, BLACK, check.allPieces & ~minValue[E1]), minValue[A1]);
}

TEST(PositionDebugging, LegalityIdentityAndFlip) {
    initializeEngineForTests();
    Position position =
        positionFromFen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    EXPECT_EQ(positionIsLegal(&position), 1);
    EXPECT_EQ(positionsAreIdentical(&position, &position), 1);

    Position flipped = position;
    // The flip mirrors the ranks and swaps the colours, including side to move and rights.
    // initializePosition then brings the derived fields in line with the new board.
    flipPosition(&flipped);
    initializePosition(&flipped);
    EXPECT_EQ(fenOf(flipped),
              "r3k2r/pppbbppp/2n2q1P/1P2p3/3pn3/BN2PNP1/P1PPQPB1/R3K2R b KQkq - 0 1");
    EXPECT_EQ(positionIsLegal(&flipped), 1);
    EXPECT_EQ(positionsAreIdentical(&position, &flipped), 0);
    // Flipping is its own inverse, so a second flip must lead back to the starting position.
    flipPosition(&flipped);
    EXPECT_EQ(positionsAreIdentical(&position, &flipped), 1);

    Position broken = position;
    // d4 is empty, so the toggled bit claims a piece that the board array does not have. The
    // legality test has to notice such disagreement, not only broken chess rules.
    broken.allPieces ^= minValue[D4];
    EXPECT_EQ(positionIsLegal(&broken), 0);
    Position adjacent = positionFromFen("8/8/8/8/8/8/8/Kk6 w - - 0 1");
    EXPECT_EQ(positionIsLegal(&adjacent), 0);
}

// ---------------------------------------------------------------- make and unmake

struct Sequence {
    const char* name;
    const char* fen;
    const char* moves;
    // Null-terminated text owned by someone else: the record only points to it, so built strings
    // have to outlive the call that uses it.
    const char* expectedFen;  // after all moves
};

// Plays the moves from the FEN, checking the whole position after each one, then takes them back
// in reverse and compares with the copies saved on the way. The results of makeMove and
// makeMoveFast are not looked at, so the moves in a sequence should be legal.
void playAndTakeBack(const Sequence& s, bool fast) {
    auto variation = std::make_unique<Variation>();
    initializeVariation(variation.get(), s.fen);
    const std::vector<std::string> moves = split(s.moves);
    std::vector<Position> before;
    for (const std::string& text : moves) {
        before.push_back(variation->singlePosition);
        // makeMoveFast relies on values prepared for the position it starts from, so they are
        // renewed before each move.
        if (fast) initializePlyInfo(variation.get());
        const std::uint64_t key = variation->singlePosition.hashValue;
        if (fast) {
            makeMoveFast(variation.get(), moveFromText(text));
        } else {
            makeMove(variation.get(), moveFromText(text));
        }
        // A move stores the key of the position it leaves and then raises ply, so the entry sits
        // one below the current ply. After the first move that is the offset itself.
        EXPECT_EQ(variation->positionHistory[POSITION_HISTORY_OFFSET + variation->ply - 1], key);
        expectFreshlyComputed(variation->singlePosition, std::string(s.name) + " after " + text);
    }
    EXPECT_EQ(variation->ply, static_cast<int>(moves.size()));
    EXPECT_EQ(fenOf(variation->singlePosition), s.expectedFen) << s.name;
    // The index is unsigned, so it is tested before it is lowered. The body sees size - 1 down to
    // 0, and an empty list skips the loop.
    for (size_t i = moves.size(); i-- > 0;) {
        unmakeLastMove(variation.get());
        expectSamePosition(variation->singlePosition, before[i],
                           std::string(s.name) + " taking back " + moves[i]);
    }
    EXPECT_EQ(variation->ply, 0);
}

std::vector<Sequence> handMadeSequences() {
    // The expected FENs show some rules of the move maker. A double step records the square behind
    // the pawn even if nothing can capture there. The move number stays as given in the start FEN,
    // also after black has moved. A null move leaves the half-move clock alone: it is 1 after
    // g1f3, still 1 after the null move and 2 after b1c3.
    std::vector<Sequence> sequences = {
        {"quiet and capture", START_FEN, "g1f3 b8c6 f3e5 c6e5",
         "r1bqkbnr/pppppppp/8/4n3/8/8/PPPPPPPP/RNBQKB1R w KQkq - 0 1"},
        {"double step always sets the square", START_FEN, "e2e4",
         "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"},
        {"square vanishes after the next move", START_FEN, "e2e4 g8f6",
         "rnbqkb1r/pppppppp/5n2/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 1 1"},
        {"white captures en passant", "rnbqkbnr/ppp1pppp/8/3P4/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 2",
         "e7e5 d5e6", "rnbqkbnr/ppp2ppp/4P3/8/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 2"},
        {"black captures en passant", "rnbqkbnr/pppp1ppp/8/8/4p3/8/PPPPPPPP/RNBQKBNR w KQkq - 0 3",
         "d2d4 e4d3", "rnbqkbnr/pppp1ppp/8/8/8/3p4/PPP1PPPP/RNBQKBNR w KQkq - 0 3"},
        {"en passant on the rim", "4k3/8/8/8/p7/8/1P6/4K3 w - - 0 1", "b2b4 a4b3",
         "4k3/8/8/8/8/1p6/8/4K3 w - - 0 1"},
        {"short and long castling", "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 5 1",
         "e1g1 e8c8", "2kr3r/pppppppp/8/8/8/8/PPPPPPPP/R4RK1 w - - 0 1"},
        {"long and short castling", "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 5 1",
         "e1c1 e8g8", "r4rk1/pppppppp/8/8/8/8/PPPPPPPP/2KR3R w - - 0 1"},
        {"rook captures rook, rights go", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "a1a8 h8h1",
         "R3k3/8/8/8/8/8/8/4K2r w - - 0 1"},
        {"bishop takes the h8 rook", "r3k2r/8/8/8/8/8/1B6/R3K2R w KQkq - 0 1", "b2h8",
         "r3k2B/8/8/8/8/8/8/R3K2R b KQq - 0 1"},
        {"king and rook moves lose rights", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
         "h1h2 e8d8 a1b1", "r2k3r/8/8/8/8/8/7R/1R2K3 b - - 3 1"},
        {"null move keeps the clock", START_FEN, "g1f3 null b1c3",
         "rnbqkbnr/pppppppp/8/8/8/2N2N2/PPPPPPPP/R1BQKB1R b KQkq - 2 1"},
        {"null move clears en passant", START_FEN, "e2e4 null d2d4",
         "rnbqkbnr/pppppppp/8/8/3PP3/8/PPP2PPP/RNBQKBNR b KQkq d3 0 1"},
    };
    return sequences;
}

TEST_F(RandomPieceSquareValues, HandMadeSequencesKeepEveryField) {
    for (const Sequence& s : handMadeSequences()) {
        // Each sequence runs through both move makers, which must leave identical positions
        // although they obtain the piece-square sums in different ways.
        playAndTakeBack(s, false);
        playAndTakeBack(s, true);
    }
}

TEST_F(RandomPieceSquareValues, PromotionsToEveryPiece) {
    // White promotes quietly or by capture, black answers the other way.
    const char* fen = "1n2k3/P7/8/8/8/8/7p/4K1R1 w - - 0 1";
    const std::vector<char> letters = {'q', 'r', 'b', 'n'};
    for (char letter : letters) {
        // The move text uses small letters for both sides, but in the FEN a white piece needs a
        // capital: 'q' becomes 'Q'.
        const char upper = static_cast<char>(letter - 'a' + 'A');
        const std::string quietThenCapture = std::string("a7a8") + letter + " h2g1" + letter;
        const std::string captureThenQuiet = std::string("a7b8") + letter + " h2h1" + letter;
        // White's new piece appears on a8 beside the untouched knight, and black's replaces the
        // rook on g1. The second FEN has the opposite pattern: the knight on b8 is replaced, the
        // rook on g1 stays.
        const std::string fenA =
            std::string(1, upper) + "n2k3/8/8/8/8/8/8/4K1" + letter + "1 w - - 0 1";
        const std::string fenB =
            std::string("1") + upper + "2k3/8/8/8/8/8/8/4K1R" + letter + " w - - 0 1";
        const std::string nameA = std::string("promotion ") + letter + " quiet, capture";
        const std::string nameB = std::string("promotion ") + letter + " capture, quiet";
        // The names and texts are kept in local strings because Sequence holds bare pointers, and
        // they must stay valid until the call returns.
        playAndTakeBack({nameA.c_str(), fen, quietThenCapture.c_str(), fenA.c_str()}, false);
        playAndTakeBack({nameB.c_str(), fen, captureThenQuiet.c_str(), fenB.c_str()}, true);
    }
    // The capture on b8 changes counts and phase for both sides.
    auto variation = variationAt(fen);
    // A copy, since the move changes the original in place; the reference taken after the move
    // reads the live position.
    const Position before = variation->singlePosition;
    makeMove(variation.get(), moveFromText("a7b8r"));
    const Position& after = variation->singlePosition;
    EXPECT_EQ(getPieceCount(&after, WHITE_ROOK), 2);
    EXPECT_EQ(getPieceCount(&after, BLACK_KNIGHT), 0);
    // The captured knight takes away 1 and the new rook brings 2, so the weight goes from 3 to 4.
    EXPECT_EQ(after.phaseWeight, before.phaseWeight - 1 + 2);
    EXPECT_EQ(after.numberOfPawns[WHITE], 0);
    // Pawns and kings are included in this count, so a promotion leaves it unchanged for white
    // while the capture costs black one piece.
    EXPECT_EQ(after.numberOfPieces[WHITE], before.numberOfPieces[WHITE]);
    EXPECT_EQ(after.numberOfPieces[BLACK], before.numberOfPieces[BLACK] - 1);
}

TEST_F(RandomPieceSquareValues, EveryMoveAndReplyOfTestPositions) {
    // Chosen to bring castling on both sides, promotions with and without capture, pins and en
    // passant captures into reach within two plies.
    const std::vector<const char*> fens = {
        START_FEN,
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/Pp2P3/2N2Q1p/1PPBBPPP/R3K2R b KQkq a3 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
        "8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1",
        "8/8/8/k2Pp2R/8/8/8/7K w - e6 0 1",
        "8/8/8/8/K1pP3r/8/8/7k b - d3 0 1",
        "6k1/8/8/3pP3/8/8/B7/7K w - d6 0 1",
    };
    for (const char* fen : fens) {
        auto variation = variationAt(fen);
        // The saved copies root and middle serve two purposes: the loops generate from them while
        // the variation changes, and each take-back is compared with them.
        const Position root = variation->singlePosition;
        for (Move move : pseudoLegalMoves(root)) {
            const std::string name = std::string(fen) + " " + moveName(move);
            // Must be asked before the move, because moveIsCheck judges a move that has not yet
            // been made. Afterwards the side to move is the one that may be in check, so its
            // king's safety gives the independent answer.
            const int givesCheck = moveIsCheck(move, &variation->singlePosition);
            makeMove(variation.get(), move);
            expectFreshlyComputed(variation->singlePosition, name);
            EXPECT_EQ(givesCheck, activeKingIsSafe(&variation->singlePosition) ? 0 : 1) << name;
            const Position middle = variation->singlePosition;
            // Prepared once for the position after the first move and then used for each reply,
            // since every reply starts from that same position.
            initializePlyInfo(variation.get());
            for (Move reply : pseudoLegalMoves(middle)) {
                // First moves go through makeMove and replies through makeMoveFast, so both are
                // covered. Moves that leave the mover's own king attacked are not filtered out:
                // their fields have to be right too, because the legality test comes only after
                // the move.
                makeMoveFast(variation.get(), reply);
                expectFreshlyComputed(variation->singlePosition, name + " " + moveName(reply));
                unmakeLastMove(variation.get());
                expectSamePosition(variation->singlePosition, middle, name + " " + moveName(reply));
                // One fault would otherwise repeat itself in a flood of messages for the many
                // moves that follow.
                if (HasFailure()) return;
            }
            unmakeLastMove(variation.get());
            expectSamePosition(variation->singlePosition, root, name);
            if (HasFailure()) return;
        }
    }
}

// Legal moves by making each pseudo-legal one: illegal castlings report
// themselves, everything else leaves the mover's king attacked.
std::uint64_t perft(Variation* variation, int depth) {
    // The position itself counts as one node at depth 0. From the initial position the counts for
    // depths 1, 2 and 3 are 20, 400 and 8902.
    if (depth == 0) return 1;
    std::uint64_t nodes = 0;
    // One call per node serves the whole loop, including the moves tried after a deeper call has
    // returned.
    initializePlyInfo(variation);
    for (Move move : pseudoLegalMoves(variation->singlePosition)) {
        // A nonzero result marks a castling out of or through an attack, and the king may look
        // safe afterwards, so both tests are needed. After the move the side that moved is the
        // passive one.
        if (makeMoveFast(variation, move) == 0 && passiveKingIsSafe(&variation->singlePosition)) {
            nodes += perft(variation, depth - 1);
        }
        // Stands outside the condition because an illegal move has been made as well and must be
        // taken back before the next one is tried.
        unmakeLastMove(variation);
    }
    return nodes;
}

TEST(MakeMove, PerftCountsOfPublicPositions) {
    initializeEngineForTests();
    struct Case {
        const char* fen;
        int depth;
        std::uint64_t nodes;
    };
    // The two positions with 9467 nodes are the same one with colours swapped and ranks mirrored,
    // so a difference between them points to code that treats one colour wrongly.
    const std::vector<Case> cases = {
        {START_FEN, 3, 8902},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3, 97862},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 4, 43238},
        {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 3, 9467},
        {"r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1", 3, 9467},
        {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 3, 62379},
    };
    for (const Case& c : cases) {
        auto variation = std::make_unique<Variation>();
        initializeVariation(variation.get(), c.fen);
        const Position before = variation->singlePosition;
        EXPECT_EQ(perft(variation.get(), c.depth), c.nodes) << c.fen;
        // Thousands of moves have been made and taken back by now, so a slip in unmaking that did
        // not alter the count can still show here.
        expectSamePosition(variation->singlePosition, before, c.fen);
    }
}

TEST(MakeMove, SelfTestPasses) {
    initializeEngineForTests();
    EXPECT_EQ(testModulePosition(), 0);
}

TEST_F(RandomPieceSquareValues, EnPassantUnmakeRestoresTheVictimsSums) {
    // makeMoveFast would hide this: its sums come from initializePlyInfo.
    auto variation = variationAt("4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1");
    const Position before = variation->singlePosition;
    makeMove(variation.get(), moveFromText("d5e6"));
    // Shows first that the capture really changed black's sum, which is certain because no random
    // entry is zero. Without that, the equality after taking back could hold for a move that did
    // nothing.
    EXPECT_NE(variation->singlePosition.openingValue[BLACK], before.openingValue[BLACK]);
    unmakeLastMove(variation.get());
    EXPECT_EQ(variation->singlePosition.openingValue[BLACK], before.openingValue[BLACK]);
    EXPECT_EQ(variation->singlePosition.endgameValue[BLACK], before.endgameValue[BLACK]);
}

TEST(MakeMove, NullMoveChangesOnlySideEnPassantAndKey) {
    initializeEngineForTests();
    auto variation = std::make_unique<Variation>();
    initializeVariation(variation.get(), "4k3/8/8/8/4Pp2/8/8/4K3 b - e3 7 30");
    const Position before = variation->singlePosition;
    EXPECT_EQ(makeMove(variation.get(), NULLMOVE), 0);
    // The expected record is the old one with three fields changed, so the half-move clock of 7,
    // the move number, the sums and the counts must stay as they were.
    Position expected = before;
    expected.activeColor = WHITE;
    expected.enPassantSquare = NO_SQUARE;
    // The complement changes the side to move, and the XOR removes the term of the en passant
    // square that is gone. Either order gives the same key.
    expected.hashValue = ~before.hashValue ^ GENERATED_KEYTABLE[E3];
    expectSamePosition(variation->singlePosition, expected, "null move");
    unmakeLastMove(variation.get());
    expectSamePosition(variation->singlePosition, before, "null move taken back");
}

TEST(MakeMove, CastlingThroughAttackedSquares) {
    initializeEngineForTests();
    struct Case {
        const char* fen;
        const char* move;
        int result;
        int kingSafe;  // after the move
    };
    // The result is 1 when the king starts in check or crosses an attacked square. An attacked
    // target square does not count there: it gives 0, and the king is then found unsafe, like
    // after any other illegal move. A bishop on a6 hits f1 and yields 1, one on a7 hits g1 and
    // yields 0 with an unsafe king.
    const std::vector<Case> cases = {
        {"4k3/8/b7/8/8/8/8/4K2R w K - 0 1", "e1g1", 1, 1},   // f1 attacked
        {"4k3/b7/8/8/8/8/8/4K2R w K - 0 1", "e1g1", 0, 0},   // only g1 attacked
        {"4k3/8/8/8/8/8/8/r3K2R w K - 0 1", "e1g1", 1, 1},   // e1 in check (rook a1)
        {"4r1k1/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", 1, 1},  // e1 in check (rook e8)
        {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", 0, 1},
        {"4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", 0, 1},
        // b1 may be attacked in long castling; the king does not pass it.
        {"1r2k3/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", 0, 1},
        {"3rk3/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", 1, 1},  // d1 attacked
        {"r3k3/8/8/8/8/8/5n2/4K3 b q - 0 1", "e8c8", 0, 1},
        {"r3k3/8/8/8/8/8/8/3RK3 b q - 0 1", "e8c8", 1, 1},   // d8 attacked
        {"r3k3/1P6/8/8/8/8/8/4K3 b q - 0 1", "e8c8", 0, 0},  // pawn hits a8, c8
        {"r3k3/3P4/8/8/8/8/8/4K3 b q - 0 1", "e8c8", 1, 0},  // pawn checks e8
        {"4k2r/8/8/8/8/8/8/4KN2 b k - 0 1", "e8g8", 0, 1},
        {"4k2r/8/8/8/8/8/8/4K1N1 b k - 0 1", "e8g8", 0, 1},
        {"4k2r/8/7N/8/8/8/8/4K3 b k - 0 1", "e8g8", 0, 0},  // only g8 attacked
    };
    for (const Case& c : cases) {
        auto variation = std::make_unique<Variation>();
        initializeVariation(variation.get(), c.fen);
        EXPECT_EQ(makeMove(variation.get(), moveFromText(c.move)), c.result) << c.fen;
        // Once a castling has been reported as illegal the king's safety no longer matters, so the
        // last column is compared only for a result of 0.
        if (c.result == 0) {
            EXPECT_EQ(passiveKingIsSafe(&variation->singlePosition), c.kingSafe) << c.fen;
        }
    }
}

TEST(MoveIsCheck, Cases) {
    initializeEngineForTests();
    struct Case {
        const char* fen;
        const char* move;
        int check;
    };
    // Each move is judged from the position before it. An en passant capture clears two squares at
    // once: with the rook on a5, pawns on b5 and c5 and the king on h5, b5c6 takes both pawns off
    // the rank and opens it for the rook.
    const std::vector<Case> cases = {
        // Discovered checks.
        {"7k/8/8/8/8/8/1R6/B6K w - - 0 1", "b2b3", 1},
        {"7k/8/8/8/8/8/1N6/B6K w - - 0 1", "b2d3", 1},
        {"7k/8/8/8/8/2N5/1N6/B6K w - - 0 1", "b2d1", 0},  // c3 still blocks
        {"4k3/8/8/8/4N3/8/8/K3R3 w - - 0 1", "e4c3", 1},
        {"4k3/8/8/8/8/8/4P3/K3R3 w - - 0 1", "e2e4", 0},  // stays on the file
        {"7k/8/8/3pP3/8/8/8/B6K w - d6 0 1", "e5d6", 1},  // the capturing pawn opens
        // Direct checks.
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a8", 1},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a7", 0},
        {"4k3/8/8/8/8/8/8/4KB2 w - - 0 1", "f1b5", 1},
        {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1", "d1h5", 1},
        {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1", "d1d7", 1},
        {"4k3/8/8/8/8/8/8/3NK3 w - - 0 1", "d1c3", 0},
        {"4k3/8/8/5N2/8/8/8/4K3 w - - 0 1", "f5d6", 1},
        {"4k3/8/8/8/8/8/3P4/4K3 w - - 0 1", "d2d4", 0},
        {"4k3/8/3P4/8/8/8/8/4K3 w - - 0 1", "d6d7", 1},
        {"8/8/8/8/8/3p4/8/4K2k b - - 0 1", "d3d2", 1},
        // Promotions, seen through the square the pawn leaves.
        {"8/1P6/8/8/8/8/8/1k2K3 w - - 0 1", "b7b8q", 1},
        {"8/1P6/8/8/8/8/8/1k2K3 w - - 0 1", "b7b8r", 1},
        {"8/1P6/8/8/8/8/8/1k2K3 w - - 0 1", "b7b8b", 0},
        {"8/1P6/8/8/8/8/8/1k2K3 w - - 0 1", "b7b8n", 0},
        {"8/1P6/2k5/8/8/8/8/4K3 w - - 0 1", "b7b8n", 1},
        {"8/1P6/8/8/5k2/8/8/7K w - - 0 1", "b7b8b", 1},
        {"2n5/1P6/8/8/8/8/8/2k4K w - - 0 1", "b7c8q", 1},
        // En passant: the victim leaves a line to the king.
        {"8/8/8/RPp4k/8/8/8/4K3 w - c6 0 1", "b5c6", 1},
        {"8/8/8/k1pP3R/8/8/8/7K w - c6 0 1", "d5c6", 1},
        {"8/8/8/k1pP3R/8/8/8/7K w - - 0 1", "d5d6", 0},
        {"8/8/8/8/K1Pp3r/8/8/7k b - c3 0 1", "d4c3", 1},
        {"8/8/8/8/k1Pp3R/8/8/7K b - c3 0 1", "d4c3", 0},  // exposes its own king only
        {"6k1/8/8/3pP3/8/8/B7/7K w - d6 0 1", "e5d6", 1},
        {"6k1/8/8/3pP3/8/1N6/B7/7K w - d6 0 1", "e5d6", 0},
        {"3k4/8/8/3pP3/8/8/8/3R3K w - d6 0 1", "e5d6", 0},  // the pawn on d6 blocks
        {"8/2k5/8/3pP3/8/8/8/7K w - d6 0 1", "e5d6", 1},
        // ... also when the capturing pawn stood between the victim and the king.
        {"8/8/8/k2Pp2R/8/8/8/7K w - e6 0 1", "d5e6", 1},
        {"8/8/8/8/K2pP2r/8/8/7k b - e3 0 1", "d4e3", 1},
        {"8/8/8/8/K1pP3r/8/8/7k b - d3 0 1", "c4d3", 1},
        // Castling: the rook checks along the file it lands on.
        {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", 1},
        {"5k2/5p2/8/8/8/8/8/4K2R w K - 0 1", "e1g1", 0},
        {"3k4/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", 1},
        {"r3k3/8/8/8/8/8/8/3K4 b q - 0 1", "e8c8", 1},
        {"4k2r/8/8/8/8/8/8/6K1 b k - 0 1", "e8g8", 0},
        {"4k2r/8/8/8/8/8/8/5K2 b k - 0 1", "e8g8", 1},
    };
    for (const Case& c : cases) {
        // A plain Position is enough, as moveIsCheck needs neither a history nor a move actually
        // being made.
        const Position position = positionFromFen(c.fen);
        EXPECT_EQ(moveIsCheck(moveFromText(c.move), &position), c.check) << c.fen << " " << c.move;
    }
}

TEST(KillerMoves, NewMoveShiftsOldOne) {
    Move killers[2] = {NO_MOVE, NO_MOVE};
    const Move a = getMove(E2, E4, 0, WHITE_PAWN);
    const Move b = getMove(G1, F3, 0, WHITE_KNIGHT);
    registerKillerMove(killers, a);
    EXPECT_EQ(killers[0], a);
    EXPECT_EQ(killers[1], NO_MOVE);
    // Registering the first killer again must change nothing. If it shifted the slots, both would
    // hold the same move and the older killer would be lost.
    registerKillerMove(killers, a);
    EXPECT_EQ(killers[0], a);
    EXPECT_EQ(killers[1], NO_MOVE);
    // A new move takes the first slot and pushes the previous one to the second.
    registerKillerMove(killers, b);
    EXPECT_EQ(killers[0], b);
    EXPECT_EQ(killers[1], a);
    // The same squares with another piece code are a different killer.
    const Move c = getMove(G1, F3, 0, WHITE_BISHOP);
    registerKillerMove(killers, c);
    EXPECT_EQ(killers[0], c);
    EXPECT_EQ(killers[1], b);
}

// ---------------------------------------------------------------- Variation

TEST(VariationSetup, HistoryIndex) {
    initializeEngineForTests();
    const Position start = positionFromFen(START_FEN);
    // The index is built from the piece's base, the target square and two material classes with
    // strides of 64 and 512. For e2e4 that is 20480 for a white pawn, 28 for e4, and class 7
    // twice. The largest offset, 63 + 448 + 3584 = 4095, just fits between two bases, which lie
    // 4096 apart.
    EXPECT_EQ(historyIndex(moveFromText("e2e4"), &start), 20480 + 28 + 64 * 7 + 512 * 7);
    EXPECT_EQ(historyIndex(moveFromText("g1f3"), &start), 16384 + 21 + 64 * 7 + 512 * 7);
    const Position pawns = positionFromFen("4k3/p7/8/8/8/8/7P/4K3 w - - 0 1");
    // With only kings and pawns left both classes are 0, so just the base and the target square
    // remain.
    EXPECT_EQ(historyIndex(moveFromText("h2h4"), &pawns), pieceIndex[WHITE_PAWN] + H4);
    // White is to move here, yet the black king's base is used: the piece on the starting square
    // decides, not the side to move.
    EXPECT_EQ(historyIndex(moveFromText("e8d8"), &pawns), pieceIndex[BLACK_KING] + D8);
    // Material classes stop at 7; the highest index stays inside the tables.
    const Position many = positionFromFen("qqqqkqqq/qqqqqqqq/8/8/8/8/QQQQQQQQ/QQQQKQQQ b - - 0 1");
    EXPECT_EQ(historyIndex(moveFromText("h8h6"), &many),
              pieceIndex[BLACK_QUEEN] + H6 + 64 * 7 + 512 * 7);
    EXPECT_LT(historyIndex(moveFromText("h8h6"), &many), HISTORY_SIZE);
}

TEST(VariationSetup, HistoryTablesResetAndShrink) {
    // Static, because three tables of this size would weigh on the stack. The variation only
    // points to them and does not own them.
    static std::uint16_t value[HISTORY_SIZE], total[HISTORY_SIZE], hit[HISTORY_SIZE];
    auto variation = std::make_unique<Variation>();
    variation->historyValue = value;
    variation->historyTotalCount = total;
    variation->historyHitCount = hit;
    // A leftover entry, to show that the reset really writes the value table and does not merely
    // find it empty.
    value[7] = 99;
    resetHistoryValues(variation.get());
    resetHistoryHitValues(variation.get());
    for (int i = 0; i < HISTORY_SIZE; i++) {
        ASSERT_EQ(value[i], 0);
        // The two counters restart at 1 while the values restart at 0.
        ASSERT_EQ(total[i], 1);
        ASSERT_EQ(hit[i], 1);
    }
    const std::uint16_t before[] = {0, 1, 2, 3, 16385, 65535};
    // Halving rounds up, so a count of 1 stays 1 and 3 becomes 2. The last case needs arithmetic
    // wider than 16 bits: 65535 + 1 would wrap to 0 and give 0 instead of 32768.
    const std::uint16_t after[] = {0, 1, 1, 2, 8193, 32768};
    for (int i = 0; i < 6; i++) {
        // The samples lie at the start of one table, the end of the second and inside the third,
        // so a loop that stops short of the last entry is noticed.
        value[i] = total[HISTORY_SIZE - 1 - i] = hit[i + 100] = before[i];
    }
    shrinkHistoryValues(variation.get());
    shrinkHistoryHitValues(variation.get());
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(value[i], after[i]) << before[i];
        EXPECT_EQ(total[HISTORY_SIZE - 1 - i], after[i]) << before[i];
        EXPECT_EQ(hit[i + 100], after[i]) << before[i];
    }
}

TEST(VariationSetup, DrawScore) {
    auto variation = std::make_unique<Variation>();
    // The score is given from the view of the named colour, and the other side gets its negative.
    setDrawScore(variation.get(), -10, BLACK);
    EXPECT_EQ(variation->drawScore[WHITE], 10);
    EXPECT_EQ(variation->drawScore[BLACK], -10);
    setDrawScore(variation.get(), 25, WHITE);
    EXPECT_EQ(variation->drawScore[WHITE], 25);
    EXPECT_EQ(variation->drawScore[BLACK], -25);
}

TEST(VariationSetup, InitializeVariationStoresReducedRightsTwice) {
    initializeEngineForTests();
    auto variation = std::make_unique<Variation>();
    // The FEN claims four rights, but white has only the h1 rook and black only the a8 rook. Both
    // stored positions must hold the reduced set, not the text's claim.
    initializeVariation(variation.get(), "r3k3/8/8/8/8/8/8/4K2R w KQkq - 0 1");
    EXPECT_EQ(variation->ply, 0);
    EXPECT_EQ(variation->singlePosition.castlingRights, WHITE_00 | BLACK_000);
    EXPECT_EQ(variation->startPosition.castlingRights, WHITE_00 | BLACK_000);
    expectSamePosition(variation->startPosition, variation->singlePosition, "start position");
    expectFreshlyComputed(variation->singlePosition, "initializeVariation");
}

// Keys of a game set up before in the same record would be false repetitions.
TEST(VariationSetup, InitializeVariationClearsTheKeyHistory) {
    initializeEngineForTests();
    auto variation = std::make_unique<Variation>();
    // A recognisable value in each entry, so that any slot the setup fails to clear is reported by
    // its index.
    for (std::uint64_t& key : variation->positionHistory) key = 999;
    initializeVariation(variation.get(), "6k1/5ppp/8/8/8/8/8/R5K1 w - - 60 40");
    for (int i = 0; i < POSITION_HISTORY_SIZE; i++) {
        EXPECT_EQ(variation->positionHistory[i], 0u) << i;
    }
}

TEST(VariationSetup, PrepareSearchResetsKillersOfSearchPlies) {
    initializeEngineForTests();
    auto variation = std::make_unique<Variation>();
    // Marks all entries, including those beyond the search plies, to show exactly how far the
    // reset reaches.
    for (PlyInfo& entry : variation->plyInfo) {
        entry.killerMove[0] = entry.killerMove[1] = 77;
        entry.ancestorKillerMove[0] = 55;
    }
    variation->nodeCount = 12345;
    variation->drawScore[WHITE] = 3;
    variation->drawScore[BLACK] = -3;
    variation->ply = 4;
    // Sets ply to 0 and clears the key history, so the marker in the history and the ply of 5 can
    // only be planted after this call.
    initializeVariation(variation.get(), START_FEN);
    variation->positionHistory[3] = 999;
    variation->ply = 5;
    prepareSearch(variation.get());
    for (int ply = 0; ply < PLY_INFO_SIZE; ply++) {
        // Only the first 64 plies are reset; later entries keep their 77, and the ancestor killers
        // keep their 55 throughout.
        const Move expected = ply < 64 ? NO_MOVE : 77;
        EXPECT_EQ(variation->plyInfo[ply].killerMove[0], expected) << ply;
        EXPECT_EQ(variation->plyInfo[ply].killerMove[1], expected) << ply;
        EXPECT_EQ(variation->plyInfo[ply].ancestorKillerMove[0], 55u) << ply;
    }
    EXPECT_EQ(variation->nodeCount, 0u);
    EXPECT_EQ(variation->drawScore[WHITE], 0);
    EXPECT_EQ(variation->drawScore[BLACK], 0);
    EXPECT_EQ(variation->hashtable, &globalHashtable);
    // The game played so far must survive the start of a search, so ply and the stored keys are
    // left untouched.
    EXPECT_EQ(variation->ply, 5);
    EXPECT_EQ(variation->positionHistory[3], 999u);
}

TEST(VariationSetup, SetBasePositionFromItsOwnWorkingPosition) {
    initializeEngineForTests();
    auto variation = std::make_unique<Variation>();
    initializeVariation(variation.get(), START_FEN);
    makeMove(variation.get(), moveFromText("e2e4"));
    const Position after = variation->singlePosition;
    // The source lies inside the record being written, so setBasePosition must not clear or
    // overwrite the working position before it has finished reading it.
    setBasePosition(variation.get(), &variation->singlePosition);
    EXPECT_EQ(variation->ply, 0);
    expectSamePosition(variation->singlePosition, after, "working position");
    expectSamePosition(variation->startPosition, after, "start position");

    // The same call with a position from outside, into a record that has not been set up before.
    auto other = std::make_unique<Variation>();
    setBasePosition(other.get(), &after);
    expectSamePosition(other->singlePosition, after, "copied working position");
    expectSamePosition(other->startPosition, after, "copied start position");
}

TEST(VariationSetup, UnreadableTextStillGivesDefinedFields) {
    initializeEngineForTests();
    // An empty text, plain rubbish, an empty board with an impossible side letter, and a FEN that
    // ends after the castling field.
    const std::vector<const char*> texts = {"", "garbage", "8/8/8/8/8/8/8/8 x - - 0 1",
                                            "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq"};
    for (const char* text : texts) {
        auto variation = std::make_unique<Variation>();
        // Fills the record with a pattern that breaks the checks below wherever it survives: 0xA5
        // is 165, far above the highest castling value of 15. A field passes only if the setup
        // wrote it.
        std::memset(static_cast<void*>(&variation->singlePosition), 0xA5, sizeof(Position));
        initializeVariation(variation.get(), text);
        const Position& p = variation->singlePosition;
        EXPECT_TRUE(p.activeColor == WHITE || p.activeColor == BLACK) << text;
        EXPECT_LE(p.castlingRights, 15) << text;
        EXPECT_EQ(p.enPassantSquare, NO_SQUARE) << text;
        for (int color = WHITE; color <= BLACK; color++) {
            // Even without a king on the board the recorded square must lie from 0 to 63, because
            // it is used as an index into tables of 64 squares.
            EXPECT_GE(p.king[color], 0) << text;
            EXPECT_LT(p.king[color], 64) << text;
        }
        // The derived fields must match whatever board came out of the unreadable text.
        expectFreshlyComputed(p, text);
    }
}

}  // namespace
