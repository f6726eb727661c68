/*
 * Pins the static evaluation to known numbers: lookup tables at chosen squares, pawn structure
 * sets, the blended material balance and the winning-chances scale. The position tests share one
 * path: a FEN string goes through setUp into a Position, getPawnInfo derives an EvaluationState
 * from it where pawn sets are needed, and the results are compared with literal values or
 * bitboards. The lookup tables have to be filled by initializeEngineForTests before they are read,
 * which is why setUp and squares call it themselves. The winning-chances cases run a second time
 * with the colours exchanged, so both sides must follow the same rules.
 */
#include "search/evaluation.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "board/bitboard.h"
#include "board/fen.h"
#include "board/position.h"
#include "tests/test_support.h"

namespace {

// The order is clear, read, initialise, and the tests evaluate a position after all three steps.
// EXPECT is used because ASSERT needs a void function, so a FEN that fails to parse is reported
// with its text and a Position is still returned.
Position setUp(const std::string& fen) {
    initializeEngineForTests();
    Position position;
    clearPosition(&position);
    EXPECT_EQ(readFen(fen.c_str(), &position), 0) << fen;
    initializePosition(&position);
    return position;
}

// The position mirrored top to bottom with the colours exchanged.
std::string mirrorFen(const std::string& fen) {
    // The first space ends the piece placement. The same offset is where sscanf picks up the
    // remaining fields below.
    const size_t boardEnd = fen.find(' ');
    std::string board = fen.substr(0, boardEnd);
    std::vector<std::string> ranks;
    size_t start = 0;
    // Eight ranks have seven slashes, so the loop collects seven ranks and the push after it adds
    // the last one, which has no slash behind it.
    for (size_t slash; (slash = board.find('/', start)) != std::string::npos; start = slash + 1) {
        ranks.push_back(board.substr(start, slash - start));
    }
    ranks.push_back(board.substr(start));
    std::string mirrored;
    // The test runs before the decrement, so the body sees size - 1 down to 0 and the unsigned
    // index never wraps inside it. Rank 1 comes out first and takes the place of rank 8.
    for (size_t i = ranks.size(); i-- > 0;) {
        for (char c : ranks[i]) {
            // Swapping the case exchanges the colours, and digits pass through toupper unchanged.
            // Characters keep their order within a rank, so files are not mirrored.
            mirrored += std::isupper(static_cast<unsigned char>(c))
                            ? static_cast<char>(std::tolower(c))
                            : static_cast<char>(std::toupper(c));
        }
        if (i > 0) mirrored += '/';
    }
    // Seven characters plus the terminator fill each buffer exactly, matching the %7s limits. The
    // counters keep these defaults if the FEN ends before them.
    char side[8], castling[8], enPassant[8];
    int halfMoves = 0, moveNumber = 1;
    std::sscanf(fen.c_str() + boardEnd, " %7s %7s %7s %d %d", side, castling, enPassant,
                &halfMoves, &moveNumber);
    std::string rights;
    // Each candidate letter is kept if its case-swapped form was in the original: "KQ" gives "kq",
    // and full rights come out as "kqKQ".
    for (char c : std::string("kqKQ")) {
        const char original = std::isupper(static_cast<unsigned char>(c))
                                  ? static_cast<char>(std::tolower(c))
                                  : static_cast<char>(std::toupper(c));
        if (std::strchr(castling, original) != nullptr) rights += c;
    }
    std::string ep = enPassant;
    // The en passant file stays and the rank flips between 3 and 6, so e3 becomes e6. A dash has
    // no second character and must be left out.
    if (ep != "-") ep[1] = ep[1] == '3' ? '6' : '3';
    return mirrored + (side[0] == 'w' ? " b " : " w ") + (rights.empty() ? "-" : rights) + " " +
           ep + " " + std::to_string(halfMoves) + " " + std::to_string(moveNumber);
}

const char* const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Combines one mask per square with OR, so order and repeats do not matter and an empty list gives
// 0.
Bitboard squares(std::initializer_list<int> list) {
    initializeEngineForTests();  // case tables are built before any set-up
    Bitboard result = 0;
    for (int square : list) result |= minValue[square];
    return result;
}

// The braces zero the state first, so a field that getPawnInfo does not write reads as an empty
// set instead of an indeterminate value.
EvaluationState pawnInfo(const Position& position) {
    EvaluationState state{};
    getPawnInfo(&position, &state);
    return state;
}

}  // namespace

// ---------------------------------------------------------------- tables

struct SquareValueCase {
    // The code and the square are the first two indexes of pieceSquareValue; the opening and
    // endgame numbers are expected at third index 0 and 1.
    int code;
    int square;
    int opening;
    int endgame;
};

// Literal samples fix the values themselves; the sweep after them ties the two colours together
// over the whole board.
TEST(EvaluationTables, PieceSquareValuesWithDefaultWeights) {
    initializeEngineForTests();
    const std::vector<SquareValueCase> cases = {
        {WHITE_PAWN, E4, 100, 90},    {WHITE_PAWN, D5, 90, 90},     {WHITE_PAWN, E2, 80, 90},
        {WHITE_PAWN, A2, 60, 90},     {WHITE_PAWN, C1, 75, 90},     {WHITE_KNIGHT, E4, 345, 335},
        {WHITE_KNIGHT, D5, 350, 335}, {WHITE_KNIGHT, A1, 280, 285}, {WHITE_KNIGHT, A8, 195, 285},
        {WHITE_KNIGHT, G1, 290, 295}, {WHITE_BISHOP, E4, 338, 331}, {WHITE_BISHOP, A1, 312, 307},
        {WHITE_BISHOP, C1, 314, 316}, {WHITE_BISHOP, B2, 330, 319}, {WHITE_BISHOP, A8, 322, 307},
        {WHITE_ROOK, A1, 459, 500},   {WHITE_ROOK, E4, 468, 500},   {WHITE_QUEEN, E4, 975, 983},
        {WHITE_QUEEN, A1, 967, 951},  {WHITE_QUEEN, E1, 969, 967},  {WHITE_KING, G1, 50, -48},
        {WHITE_KING, E1, 10, -24},    {WHITE_KING, E4, -30, 24},    {WHITE_KING, E8, -70, -24},
        {BLACK_KNIGHT, A1, 195, 285}, {BLACK_KING, G8, 50, -48},    {BLACK_PAWN, E5, 100, 90},
    };
    for (const SquareValueCase& c : cases) {
        EXPECT_EQ(pieceSquareValue[c.code][c.square][0], c.opening) << c.code << " " << c.square;
        EXPECT_EQ(pieceSquareValue[c.code][c.square][1], c.endgame) << c.code << " " << c.square;
    }
    // Codes below 4 must score zero everywhere. An odd code must equal the even code before it on
    // the square with its rank flipped by ^ 56: a black pawn on e5 scores what a white pawn on e4
    // does, 100 and 90.
    for (int code = 0; code < 16; code++) {
        for (int square = 0; square < 64; square++) {
            if (code < 4) {
                EXPECT_EQ(pieceSquareValue[code][square][0], 0);
                EXPECT_EQ(pieceSquareValue[code][square][1], 0);
            } else if (code & 1) {
                EXPECT_EQ(pieceSquareValue[code][square][0],
                          pieceSquareValue[code - 1][square ^ 56][0]);
                EXPECT_EQ(pieceSquareValue[code][square][1],
                          pieceSquareValue[code - 1][square ^ 56][1]);
            }
        }
    }
}

// The samples rise ever more steeply: from index 8 to 10 the value grows by 4, from 96 to 127 by
// 514.
TEST(EvaluationTables, ExpoValueRows) {
    initializeEngineForTests();
    const std::vector<std::pair<int, int>> rows = {
        {0, 0},   {1, 1},   {2, 3},   {3, 5},   {4, 7},    {6, 12},   {8, 16},   {10, 20},  {12, 25},
        {16, 35}, {20, 46}, {24, 57}, {32, 83}, {48, 149}, {64, 239}, {96, 527}, {127, 1041},
    };
    for (const auto& row : rows) EXPECT_EQ(expoValue[row.first], row.second) << row.first;
    EXPECT_EQ(expoFactor[0], 1024);
    EXPECT_EQ(expoFactor[127], 11685);
}

// The indexes are pawn colour, side to move, pawn square and defending king square. From a8 the
// king costs 80 when the pawn's side moves but 52 when it has the move itself; on e8, already in
// front of the pawn, the move makes no difference.
TEST(EvaluationTables, PassedPawnDefenderMalus) {
    initializeEngineForTests();
    struct Case {
        int toMove;
        int king;
        int malus;
    };
    // White pawn on e5, stop square e6.
    for (const Case& c : std::vector<Case>{{WHITE, E8, 26}, {BLACK, E8, 26}, {WHITE, A8, 80},
                                           {BLACK, A8, 52}}) {
        EXPECT_EQ(passedPawnDefenderMalus[WHITE][c.toMove][E5][c.king], c.malus) << c.king;
    }
    // The mirrored Black pawn on e4 with the colours to move exchanged.
    EXPECT_EQ(passedPawnDefenderMalus[BLACK][WHITE][E4][A1], 52);
    EXPECT_EQ(passedPawnDefenderMalus[BLACK][BLACK][E4][A1], 80);
    // No pawn can stand on the first or last rank, so both rows (file and 56 + file) must be zero
    // for each king square.
    for (int color = 0; color < 2; color++) {
        for (int toMove = 0; toMove < 2; toMove++) {
            for (int file = 0; file < 8; file++) {
                for (int king = 0; king < 64; king++) {
                    EXPECT_EQ(passedPawnDefenderMalus[color][toMove][file][king], 0);
                    EXPECT_EQ(passedPawnDefenderMalus[color][toMove][56 + file][king], 0);
                }
            }
        }
    }
}

TEST(EvaluationTables, KingChaseAndCentreDistance) {
    initializeEngineForTests();
    for (int centre : {D4, E4, D5, E5}) {
        EXPECT_EQ(centerDistance[centre], 0);
        EXPECT_EQ(kingChaseMalus[2][centre], 0);
    }
    // The larger of the file and rank distances counts, not their sum: c7 is one file and two
    // ranks away from the centre and gives 2.
    EXPECT_EQ(centerDistance[A1], 3);
    EXPECT_EQ(centerDistance[C7], 2);
    for (int corner : {A1, H1, A8, H8}) EXPECT_EQ(kingChaseMalus[2][corner], 9);
    // Index 0 puts the high malus on the dark corners a1 and h8, index 1 on the light corners a8
    // and h1. Index 2 treats all four corners alike with 9.
    EXPECT_EQ(kingChaseMalus[0][A1], 24);
    EXPECT_EQ(kingChaseMalus[0][H8], 24);
    EXPECT_EQ(kingChaseMalus[0][A8], 3);
    EXPECT_EQ(kingChaseMalus[0][H1], 3);
    EXPECT_EQ(kingChaseMalus[1][A8], 24);
    EXPECT_EQ(kingChaseMalus[1][H1], 24);
    EXPECT_EQ(kingChaseMalus[1][A1], 3);
    EXPECT_EQ(kingChaseMalus[1][H8], 3);
}

TEST(EvaluationTables, PawnGeometry) {
    initializeEngineForTests();
    auto set = [](std::initializer_list<int> squares) {
        Bitboard result = 0;
        for (int square : squares) result |= minValue[square];
        return result;
    };
    // The corridor starts one square ahead of the pawn and runs to the promotion rank; the pawn's
    // own square is not part of it.
    EXPECT_EQ(passedPawnCorridor[WHITE][E5], set({E6, E7, E8}));
    EXPECT_EQ(passedPawnCorridor[BLACK][E5], set({E4, E3, E2, E1}));
    // The rectangle includes the pawn's own rank. One step from promotion it is two squares wide
    // and two high, and on a rook file it extends to one side only because the board ends there.
    EXPECT_EQ(passedPawnRectangle[WHITE][A7], set({A7, B7, A8, B8}));
    EXPECT_EQ(passedPawnRectangle[BLACK][H2], set({G1, H1, G2, H2}));
    // Defenders stand ahead of the pawn on neighbouring files, supporters level with it or behind.
    // Ahead and behind swap with the colour, so Black's supporters of h7 are on g7 and g8.
    EXPECT_EQ(candidateDefenders[WHITE][A6], set({B7, B8}));
    EXPECT_EQ(candidateSupporters[BLACK][H7], set({G7, G8}));
    EXPECT_EQ(candidateSupporters[WHITE][B2], set({A1, A2, C1, C2}));
    EXPECT_EQ(companionFiles[A3], squaresOfFile[FILE_B]);
    EXPECT_EQ(butterflySquares[E4], set({D3, D4, D5, F3, F4, F5}));
    // The set runs from the rook towards the centre and ends at the c-file or the f-file, so a
    // rook on c1 or e1 has none.
    EXPECT_EQ(rookBlockers[A1], set({B1, C1}));
    EXPECT_EQ(rookBlockers[B1], set({C1}));
    EXPECT_EQ(rookBlockers[C1], 0u);
    EXPECT_EQ(rookBlockers[E1], 0u);
    EXPECT_EQ(rookBlockers[H1], set({F1, G1}));
    EXPECT_EQ(rookBlockers[G8], set({F8}));
    EXPECT_EQ(rookTraps[BLACK], set({A8, B8, C8, A7, B7, F8, G8, H8, G7, H7}));
    // The zone leaves out the king's own square: a pawn on f2 or h2 hits
    // only g1 among the squares around it.
    EXPECT_EQ(kingAttacks[G1].pawnAttackers[BLACK], set({E2, G2, E3, F3, G3, H3}));
    // The neighbours of a8 are a7, b7 and b8. White pawns hit b8 from a7 and c7, a7 from b6, and
    // b7 from a6 and c6.
    EXPECT_EQ(kingAttacks[A8].pawnAttackers[WHITE], set({A6, B6, C6, A7, C7}));
}

using PawnSet = Bitboard (EvaluationState::*)[2];

TEST(EvaluationPawns, StructureSets) {
    struct Case {
        const char* fen;
        // A pointer to member lets one table of cases address different fields; the colour then
        // picks one of the two bitboards.
        PawnSet field;
        int color;
        Bitboard expected;
    };
    using S = EvaluationState;
    initializeEngineForTests();
    // Rows with the same FEN look at different fields of it. With d7 against c4 and e4, Black's
    // pawn hits c6 and e6 now and c5 and e5 from d6; a knight stands on d5, so c4 and e4 are not
    // in the set.
    const std::vector<Case> cases = {
        // e2 behind e3 is the doubled one; neither has a neighbour file pawn.
        {"4k3/8/8/8/8/4P3/4P3/4K3 w - - 0 1", &S::doubledPawns, WHITE, squares({E2})},
        {"4k3/8/8/8/8/4P3/4P3/4K3 w - - 0 1", &S::weakPawns, WHITE, squares({E2, E3})},
        {"4k3/8/8/8/8/4P3/4P3/4K3 w - - 0 1", &S::passedPawns, WHITE, squares({E3})},
        // e3 cannot step up beside d4: f5 guards e4. d4 is passed.
        {"4k3/8/8/5p2/3P4/4P3/8/4K3 w - - 0 1", &S::weakPawns, WHITE, squares({E3})},
        {"4k3/8/8/5p2/3P4/4P3/8/4K3 w - - 0 1", &S::weakPawns, BLACK, squares({F5})},
        {"4k3/8/8/5p2/3P4/4P3/8/4K3 w - - 0 1", &S::passedPawns, WHITE, squares({D4})},
        {"4k3/8/8/5p2/3P4/4P3/8/4K3 w - - 0 1", &S::passedPawns, BLACK, 0},
        // Without the guard the pawn can advance two squares from its home rank.
        {"4k3/8/8/8/3P4/8/4P3/4K3 w - - 0 1", &S::weakPawns, WHITE, 0},
        {"4k3/8/8/5p2/3P4/8/4P3/4K3 w - - 0 1", &S::weakPawns, WHITE, squares({E2})},
        // c4 with b4 beside it is a candidate; b4 faces b6 on its file.
        {"4k3/8/1p6/8/1PP5/8/8/4K3 w - - 0 1", &S::candidatePawns, WHITE, squares({C4})},
        {"4k3/8/1p6/8/1PP5/8/8/4K3 w - - 0 1", &S::passedPawns, WHITE, 0},
        // e5 blocked by e6 but protected by d4, with no black pawn beside.
        {"4k3/8/4p3/4P3/3P4/8/8/4K3 w - - 0 1", &S::hiddenPassers, WHITE, squares({E5})},
        {"4k3/8/8/3p4/4p3/4P3/8/4K3 w - - 0 1", &S::hiddenPassers, BLACK, squares({E4})},
        // c5 and e5, each protected, fix every square of the d-file below d5.
        {"4k3/8/1p3p2/2p1p3/8/3P4/8/4K3 w - - 0 1", &S::fixedPawnSquares, WHITE,
         squares({D4, D3, D2, D1})},
        {"4k3/8/1p3p2/2p1p3/8/3P4/8/4K3 w - - 0 1", &S::weakPawns, WHITE, squares({D3})},
        // Holes on the opponent's side in front of its pawns.
        {"4k3/3p4/8/3N4/2P1P3/8/8/4K3 w - - 0 1", &S::weakSquares, BLACK, squares({D5, D6})},
        {"4k3/3p4/8/3N4/2P1P3/8/8/4K3 w - - 0 1", &S::pawnAttackableSquares, BLACK,
         squares({C6, E6, C5, E5})},
        {"4k3/3p4/8/3N4/2P1P3/8/8/4K3 w - - 0 1", &S::pawnAttackableSquares, WHITE,
         squares({B5, D5, F5, B6, D6, F6})},
        {"4k3/3p4/8/3N4/2P1P3/8/8/4K3 w - - 0 1", &S::pawnAttacks, WHITE, squares({B5, D5, F5})},
        // A pawnless board has no structure at all.
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", &S::weakSquares, WHITE, 0},
    };
    for (const Case& c : cases) {
        const EvaluationState state = pawnInfo(setUp(c.fen));
        // The parentheses are needed because indexing binds tighter than the .* operator.
        EXPECT_EQ((state.*c.field)[c.color], c.expected) << c.fen << " colour " << c.color;
    }
}

TEST(EvaluationPawns, PassedPawnTest) {
    // The b6 pawn faces b4 on its own file and covers c5 in front of c4, so it stops both. The
    // h-file and its neighbour hold no black pawn.
    const Position position = setUp("4k3/8/1p6/8/1PP5/8/7P/4K3 w - - 0 1");
    EXPECT_FALSE(pawnIsPassed(&position, C4, WHITE));
    EXPECT_FALSE(pawnIsPassed(&position, B4, WHITE));
    EXPECT_TRUE(pawnIsPassed(&position, H2, WHITE));
    // No pawn stands on e5: the answer is about the square, so a pawn need not be there yet.
    EXPECT_TRUE(pawnIsPassed(&position, E5, WHITE));
    EXPECT_FALSE(pawnIsPassed(&position, B6, BLACK));
}

TEST(EvaluationBalance, MaterialBishopPairAndTempo) {
    // Material cancels out and leaves the opening tempo of 20 for whichever side moves. This also
    // needs a phase index of 0: at 1 the blend with the endgame tempo of 10 would already truncate
    // to 19.
    const Position white = setUp(START);
    EXPECT_EQ(basicPositionalBalance(&white), 20);
    const Position black = setUp("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1");
    EXPECT_EQ(basicPositionalBalance(&black), 20);

    struct Case {
        const char* fen;
        int pairOpening;  // bishop pair terms expected in White's favour
        int pairEndgame;
    };
    // Bishops on c1 and f1 stand on different square colours and earn the pair terms; b1 and f1
    // are both light, so two bishops alone are not enough.
    for (const Case& c : std::vector<Case>{{"4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1", 50, 60},
                                           {"4k3/8/8/8/8/8/8/2B1KB2 b - - 0 1", 50, 60},
                                           {"2b1kb2/8/8/8/8/8/8/4K3 w - - 0 1", -50, -60},
                                           {"4k3/8/8/8/8/8/8/1B2KB2 w - - 0 1", 0, 0},
                                           {"2b1k3/8/8/8/8/8/8/4KB2 b - - 0 1", 0, 0}}) {
        const Position position = setUp(c.fen);
        const int sign = position.activeColor == WHITE ? 1 : -1;
        // Both sums are kept from White's view, so the tempo enters with the sign of the side to
        // move and is turned positive again by the final multiplication.
        const int opening =
            position.openingValue[0] - position.openingValue[1] + c.pairOpening + 20 * sign;
        const int endgame =
            position.endgameValue[0] - position.endgameValue[1] + c.pairEndgame + 10 * sign;
        const int phase = position.phaseIndex;
        // The division comes after the two weighted terms are added; dividing each one separately
        // could lose a point.
        EXPECT_EQ(basicPositionalBalance(&position),
                  sign * (((256 - phase) * opening + phase * endgame) / 256))
            << c.fen;
    }
}

TEST(EvaluationBalance, MaterialHelpers) {
    const Position position = setUp("r3k3/pp6/8/8/8/8/PPP5/1NBQK2R w - - 0 1");
    // The last 300 is for three pawns; getPieceValue below expects the same sum without it.
    EXPECT_EQ(getMaterialValue(&position, WHITE), 300 + 300 + 950 + 500 + 300);
    EXPECT_EQ(getMaterialValue(&position, BLACK), 500 + 200);
    EXPECT_EQ(getPieceValue(&position, WHITE), 300 + 300 + 950 + 500);
    EXPECT_EQ(getOpeningPieceWeight(&position, BLACK),
              position.openingValue[BLACK] - 2 * PAWN_VALUE_OPENING);
    EXPECT_FALSE(piecesAreBalanced(&position));
    EXPECT_TRUE(hasWinningPotential(&position, BLACK));
    const Position bare = setUp("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_FALSE(hasWinningPotential(&bare, WHITE));
    // The width is a distance between files, not a count of them: a to e gives 4 although five
    // files are involved.
    EXPECT_EQ(getPawnWidth(&position, WHITE), 4);  // a2..c2 and the king on e8
    EXPECT_EQ(getPawnWidth(&position, BLACK), 4);  // a7 b7 and the king on e1
}

TEST(EvaluationBalance, FixedPawnsAndBlockingSquares) {
    // d4 meets d5 and h4 an enemy knight; e2 behind its own knight is free.
    const Position position = setUp("4k3/8/8/3p3n/3P3P/4N3/4P3/4K3 w - - 0 1");
    const EvaluationState state = pawnInfo(position);
    EXPECT_EQ(getFixedPawns(&position, &state, WHITE), squares({D4, H4}));
    EXPECT_EQ(getFixedPawns(&position, &state, BLACK), squares({D5}));
    // d4 stands directly in front of the d5 pawn and no black pawn can hit it, while e4 is hit by
    // d5.
    EXPECT_TRUE(isBlockingSquare(&position, &state, D4, WHITE));
    EXPECT_FALSE(isBlockingSquare(&position, &state, E4, WHITE));
    // e2 could hit d5 only from e4, which d5 itself guards.
    EXPECT_TRUE(isBlockingSquare(&position, &state, D5, BLACK));
    const Position unguarded = setUp("4k3/8/8/3p3n/3P3P/8/4P3/4K3 b - - 0 1");
    const EvaluationState open = pawnInfo(unguarded);
    EXPECT_TRUE(isBlockingSquare(&unguarded, &open, D5, BLACK));
    // The added f3 pawn is the one difference from the previous FEN. It supports e2-e4, from where
    // the pawn attacks d5, so the answer flips to false.
    const Position supported = setUp("4k3/8/8/3p3n/3P3P/5P2/4P3/4K3 b - - 0 1");
    const EvaluationState guarded = pawnInfo(supported);
    EXPECT_FALSE(isBlockingSquare(&supported, &guarded, D5, BLACK));  // f3 guards e4
    EXPECT_FALSE(isBlockingSquare(&position, &state, H8, WHITE));
}

TEST(EvaluationWinningChances, Rules) {
    struct Case {
        const char* fen;
        int chances;  // for White
    };
    // Many rows are near-pairs in which one detail moves the result: rook pawn plus c-pawn gives
    // 12, plus d-pawn 16; a black king on d8 in front of the d4 pawn gives 4, on e8 16. Changing a
    // rule usually means checking both rows of such a pair.
    const std::vector<Case> cases = {
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0},
        // Lone rook pawn: the defending king holds the corner ...
        {"k7/8/8/8/8/8/P7/K7 w - - 0 1", 1},
        {"8/8/8/8/8/8/P6k/K7 w - - 0 1", 16},  // ... or the pawn outruns it
        {"8/2k5/1K6/8/8/8/P7/8 w - - 0 1", 1},   // both kings equally close
        {"8/1K6/2k5/8/8/8/P7/8 w - - 0 1", 16},  // the own king is closer
        {"k7/8/8/8/8/8/1P6/K7 w - - 0 1", 16},
        // Bishop of the wrong colour with a rook pawn.
        {"k7/8/8/8/8/8/P7/K1B5 w - - 0 1", 1},
        {"1k6/8/8/8/8/8/P7/K1B5 w - - 0 1", 1},
        {"8/8/2k5/8/8/8/P7/K1B5 w - - 0 1", 16},
        {"k7/8/8/8/8/8/PP6/K1B5 w - - 0 1", 16},
        {"k7/8/8/8/8/8/P7/K2B4 w - - 0 1", 16},
        {"4k3/8/8/8/8/3b4/3BP3/4K3 w - - 0 1", 2},
        {"4k3/8/8/8/8/3n4/3BP3/4K3 w - - 0 1", 2},
        // Opposite bishops with two pawns; the same bishops' colour.
        {"4k3/3b4/8/8/2P1P3/8/3B4/4K3 w - - 0 1", 8},
        {"4k3/4b3/8/8/2P1P3/8/3B4/4K3 w - - 0 1", 16},
        {"4k3/8/8/8/8/8/2P1P3/2B1K1nn w - - 0 1", 12},
        // Minor pieces without pawns.
        {"4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1", 1},
        {"4k3/4p3/8/8/8/8/8/1N2KN2 w - - 0 1", 2},
        {"4k3/8/8/8/8/8/8/1N2K3 w - - 0 1", 1},
        {"4k3/8/8/8/8/8/8/2B1K3 w - - 0 1", 1},
        {"4k3/4p3/8/8/8/8/8/1N2K1n1 w - - 0 1", 12},
        {"4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1", 16},
        {"4k3/8/8/8/8/8/5b2/2B1KB2 w - - 0 1", 1},
        {"4k2r/8/8/8/8/8/8/2B1KB2 w - - 0 1", 1},
        {"1k6/P7/8/8/8/8/8/4K1N1 w - - 0 1", 1},
        {"8/P7/8/8/k7/8/8/4K1N1 w - - 0 1", 16},
        // Rooks.
        {"4k2r/8/8/8/8/8/8/R3K3 w - - 0 1", 2},
        {"4k3/8/8/8/8/8/P1P5/R3K3 w - - 0 1", 12},
        {"4k3/8/8/8/8/8/P2P4/R3K3 w - - 0 1", 16},
        {"4k2r/8/8/8/8/8/4P3/R3K3 w - - 0 1", 12},
        {"4k3/8/8/8/8/8/4P3/R1b1K3 w - - 0 1", 16},
        {"4k2r/8/8/8/8/8/4P3/R1b1K3 w - - 0 1", 2},
        {"4k2r/8/8/8/8/8/8/RN2K3 w - - 0 1", 2},
        {"4k2r/8/8/8/8/8/4P3/RN2K3 w - - 0 1", 16},
        {"4kb1r/8/8/8/8/8/4P3/RN2K3 w - - 0 1", 8},
        {"4kb1r/8/8/8/8/8/8/RNB1K3 w - - 0 1", 4},
        {"r3k2r/8/8/8/8/8/8/R1B1K2R w - - 0 1", 2},
        {"3qk3/8/8/8/8/8/8/R3K2R w - - 0 1", 2},
        // Queens.
        {"q3k3/8/8/8/8/8/6PP/4K2Q w - - 0 1", 12},
        {"q3k3/8/8/8/8/8/5P1P/4K2Q w - - 0 1", 16},
        {"r3k2r/8/8/8/8/8/8/3QK3 w - - 0 1", 2},
        {"4k2r/8/8/8/8/8/5b2/3QK3 w - - 0 1", 2},
        {"4kb1n/8/8/8/8/8/8/3QK3 w - - 0 1", 8},
        {"3k4/8/8/8/3P4/8/8/3QK2q w - - 0 1", 4},
        {"4k3/8/8/8/3P4/8/8/3QK2q w - - 0 1", 16},
    };
    for (const Case& c : cases) {
        const Position position = setUp(c.fen);
        EXPECT_EQ(getWinningChances(&position, WHITE), c.chances) << c.fen;
        // The mirrored case asks for Black's chances. For example, "k7/8/8/8/8/8/P7/K7 w" becomes
        // "k7/p7/8/8/8/8/8/K7 b", and Black must get the same 1 that White had.
        const Position mirrored = setUp(mirrorFen(c.fen));
        EXPECT_EQ(getWinningChances(&mirrored, BLACK), c.chances) << mirrorFen(c.fen);
    }
}
