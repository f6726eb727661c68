// White-box tests of the evaluation: they read its private tables and record.
#include "evaluation/evaluation.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "board/bitboard.h"
#include "board/fen.h"
#include "board/keytable.h"
#include "board/position.h"
#include "evaluation/evaluation_internal.h"
#include "tests/test_support.h"

namespace {

struct Caches {
    std::vector<PawnHashEntry> pawns{PAWN_HASHTABLE_SIZE};
    std::vector<KingSafetyHashEntry> kingSafety{KINGSAFETY_HASHTABLE_SIZE};
    void clear() {
        std::fill(pawns.begin(), pawns.end(), PawnHashEntry{});
        std::fill(kingSafety.begin(), kingSafety.end(), KingSafetyHashEntry{});
    }
};

Caches& caches() {
    static Caches shared;
    return shared;
}

Position setUp(const std::string& fen) {
    initializeEngineForTests();
    Position position;
    clearPosition(&position);
    EXPECT_EQ(readFen(fen.c_str(), &position), 0) << fen;
    initializePosition(&position);
    return position;
}

int evaluate(const std::string& fen, int alpha = -30000, int beta = 30000) {
    Position position = setUp(fen);
    return getValue(&position, alpha, beta, caches().pawns.data(), caches().kingSafety.data());
}

int evaluateCold(const std::string& fen) {
    caches().clear();
    return evaluate(fen);
}

// The position mirrored top to bottom with the colours exchanged.
std::string mirrorFen(const std::string& fen) {
    const size_t boardEnd = fen.find(' ');
    std::string board = fen.substr(0, boardEnd);
    std::vector<std::string> ranks;
    size_t start = 0;
    for (size_t slash; (slash = board.find('/', start)) != std::string::npos; start = slash + 1) {
        ranks.push_back(board.substr(start, slash - start));
    }
    ranks.push_back(board.substr(start));
    std::string mirrored;
    for (size_t i = ranks.size(); i-- > 0;) {
        for (char c : ranks[i]) {
            mirrored += std::isupper(static_cast<unsigned char>(c))
                            ? static_cast<char>(std::tolower(c))
                            : static_cast<char>(std::toupper(c));
        }
        if (i > 0) mirrored += '/';
    }
    char side[8], castling[8], enPassant[8];
    int halfMoves = 0, moveNumber = 1;
    std::sscanf(fen.c_str() + boardEnd, " %7s %7s %7s %d %d", side, castling, enPassant, &halfMoves,
                &moveNumber);
    std::string rights;
    for (char c : std::string("kqKQ")) {
        const char original = std::isupper(static_cast<unsigned char>(c))
                                  ? static_cast<char>(std::tolower(c))
                                  : static_cast<char>(std::toupper(c));
        if (std::strchr(castling, original) != nullptr) rights += c;
    }
    std::string ep = enPassant;
    if (ep != "-") ep[1] = ep[1] == '3' ? '6' : '3';
    return mirrored + (side[0] == 'w' ? " b " : " w ") + (rights.empty() ? "-" : rights) + " " +
           ep + " " + std::to_string(halfMoves) + " " + std::to_string(moveNumber);
}

const char* const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

TEST(EvaluationDriver, InitialPositionIsTempoForEitherSide) {
    EXPECT_EQ(evaluateCold(START), 20);
    EXPECT_EQ(evaluate("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1"), 20);
}

// Openings, middlegames with attacks on castled kings, passers, endgames of
// every winning-chance group, pawnless chases. A lone king chased by men
// without a bishop is left out: it is driven toward the light corners, which
// the mirror turns into dark ones.
const char* const VARIED_POSITIONS[] = {
    "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
    "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "r1bq1rk1/pp2nppp/2n1p3/3pP3/2pP4/P1P2N2/2P1BPPP/R1BQK2R w KQ - 0 9",
    "2rq1rk1/pb1nbppp/1p2pn2/2pp4/2PP4/1PN1PN2/PB2BPPP/2RQ1RK1 w - - 0 11",
    "r2q1rk1/ppp2ppp/2np1n2/2b1p1B1/2B1P1b1/2NP1N2/PPP2PPP/R2Q1RK1 b - - 0 8",
    "3r1rk1/pp3pp1/2p1bq1p/4n3/2B1P3/2N1Q2P/PPP3P1/3R1R1K b - - 0 20",
    "r1b2rk1/2q1bppp/p2ppn2/1p6/3BPP2/2NB4/PPP1Q1PP/R4R1K w - - 0 14",
    "6k1/5ppp/8/8/8/8/5PPP/6K1 w - - 0 1",
    "8/5pk1/6p1/7p/7P/6P1/5PK1/8 b - - 0 40",
    "8/8/4k3/8/2P5/8/8/4K3 w - - 0 1",
    "8/8/4k3/8/2P5/8/8/4K3 b - - 0 1",
    "k7/8/8/8/8/8/P7/K7 w - - 0 1",
    "8/8/8/8/8/5k2/P7/K1B5 w - - 0 1",
    "8/8/8/3k4/8/8/3BP3/4K3 b - - 0 1",
    "8/4b3/3k4/8/2P1P3/3B4/8/4K3 w - - 0 1",
    "8/8/8/4k3/8/8/2N1B3/4K3 w - - 0 1",
    "8/8/8/4k3/8/8/8/R3K3 w - - 0 1",
    "8/8/8/8/8/2k5/8/KR6 b - - 0 1",
    "3rk3/8/8/8/8/8/8/4K2R w K - 0 1",
    "6k1/6p1/8/8/8/8/5PPQ/q5K1 w - - 0 1",
    "8/5pk1/8/3R4/8/8/r4PPP/6K1 w - - 0 30",
    "8/1p3k2/p1p5/P1P2p2/1P3P2/8/6K1/8 w - - 0 45",
    "4k3/2p5/p2p4/P2P4/1PP3p1/7p/7P/4K3 w - - 0 1",
    "8/7p/5k2/5p2/p1p2P2/Pr1pPK2/1P1R3P/8 b - - 0 1",
    "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
    "rnbqkb1r/pp2pppp/5n2/2pp4/3P4/2N2N2/PPP1PPPP/R1BQKB1R w KQkq - 0 4",
    "2kr3r/ppp2ppp/2n5/2b1q3/4P3/2N2N2/PPP2PPP/R2QKB1R w KQ - 0 10",
    "r5k1/5ppp/8/8/1P6/P7/5PPP/2R3K1 w - - 0 30",
    "4r1k1/pp3ppp/8/3N4/8/1B6/PP3PPP/6K1 b - - 0 25",
    "2b3k1/6p1/8/5P2/8/8/6PP/2B3K1 w - - 0 1",
    "8/P7/8/8/8/8/6k1/4K3 b - - 0 1",
    "B7/2p5/1p6/8/8/8/8/4K2k w - - 0 1",
    "rn1qk2r/pbppbppp/1p2pn2/8/2PP4/5NP1/PP2PPBP/RNBQK2R w KQkq - 2 6",
    // Knight and rook pawns: the most advanced pawn decides for either colour.
    "8/PkN5/8/8/5K1P/8/8/8 w - - 0 1",
    "8/PkN4P/8/8/5K2/8/8/8 w - - 0 1",
};

}  // namespace

// ---------------------------------------------------------------- tables

struct SquareValueCase {
    int code;
    int square;
    int opening;
    int endgame;
};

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

TEST(EvaluationTables, ExpoValueRows) {
    initializeEngineForTests();
    const std::vector<std::pair<int, int>> rows = {
        {0, 0},   {1, 1},    {2, 3},    {3, 5},    {4, 7},      {6, 12},
        {8, 16},  {10, 20},  {12, 25},  {16, 35},  {20, 46},    {24, 57},
        {32, 83}, {48, 149}, {64, 239}, {96, 527}, {127, 1041},
    };
    for (const auto& row : rows) EXPECT_EQ(expoValue[row.first], row.second) << row.first;
    EXPECT_EQ(expoFactor[0], 1024);
    EXPECT_EQ(expoFactor[127], 11685);
}

TEST(EvaluationTables, PassedPawnDefenderMalus) {
    initializeEngineForTests();
    struct Case {
        int toMove;
        int king;
        int malus;
    };
    // White pawn on e5, stop square e6.
    for (const Case& c :
         std::vector<Case>{{WHITE, E8, 26}, {BLACK, E8, 26}, {WHITE, A8, 80}, {BLACK, A8, 52}}) {
        EXPECT_EQ(passedPawnDefenderMalus[WHITE][c.toMove][E5][c.king], c.malus) << c.king;
    }
    // The mirrored Black pawn on e4 with the colours to move exchanged.
    EXPECT_EQ(passedPawnDefenderMalus[BLACK][WHITE][E4][A1], 52);
    EXPECT_EQ(passedPawnDefenderMalus[BLACK][BLACK][E4][A1], 80);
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
    EXPECT_EQ(centerDistance[A1], 3);
    EXPECT_EQ(centerDistance[C7], 2);
    for (int corner : {A1, H1, A8, H8}) EXPECT_EQ(kingChaseMalus[2][corner], 9);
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
    EXPECT_EQ(passedPawnCorridor[WHITE][E5], set({E6, E7, E8}));
    EXPECT_EQ(passedPawnCorridor[BLACK][E5], set({E4, E3, E2, E1}));
    EXPECT_EQ(passedPawnRectangle[WHITE][A7], set({A7, B7, A8, B8}));
    EXPECT_EQ(passedPawnRectangle[BLACK][H2], set({G1, H1, G2, H2}));
    EXPECT_EQ(candidateDefenders[WHITE][A6], set({B7, B8}));
    EXPECT_EQ(candidateSupporters[BLACK][H7], set({G7, G8}));
    EXPECT_EQ(candidateSupporters[WHITE][B2], set({A1, A2, C1, C2}));
    EXPECT_EQ(companionFiles[A3], squaresOfFile[FILE_B]);
    EXPECT_EQ(butterflySquares[E4], set({D3, D4, D5, F3, F4, F5}));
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
    EXPECT_EQ(kingAttacks[A8].pawnAttackers[WHITE], set({A6, B6, C6, A7, C7}));
}

TEST(EvaluationMirror, ColourMirrorGivesTheSameValue) {
    for (const char* fen : VARIED_POSITIONS) {
        const std::string mirrored = mirrorFen(fen);
        EXPECT_EQ(evaluateCold(fen), evaluateCold(mirrored)) << fen << " / " << mirrored;
    }
}

TEST(EvaluationMirror, WarmCachesGiveTheColdValues) {
    caches().clear();
    std::vector<int> cold;
    for (const char* fen : VARIED_POSITIONS) cold.push_back(evaluateCold(fen));
    // Every entry now filled by an earlier position; both colours share them.
    for (int pass = 0; pass < 2; pass++) {
        size_t i = 0;
        for (const char* fen : VARIED_POSITIONS) {
            EXPECT_EQ(evaluate(fen), cold[i]) << fen;
            EXPECT_EQ(evaluate(mirrorFen(fen)), cold[i]) << fen;
            i++;
        }
    }
}

namespace {

Bitboard squares(std::initializer_list<int> list) {
    initializeEngineForTests();  // case tables are built before any set-up
    Bitboard result = 0;
    for (int square : list) result |= minValue[square];
    return result;
}

EvaluationState pawnInfo(const Position& position) {
    EvaluationState state{};
    getPawnInfo(&position, &state);
    return state;
}

// The pawn-structure points that a cold evaluation stores in the cache.
PawnHashEntry pawnPoints(const std::string& fen) {
    evaluateCold(fen);
    const Position position = setUp(fen);
    return caches().pawns[position.pawnHashValue & (PAWN_HASHTABLE_SIZE - 1)];
}

// A state in which a piece counts no mobility, gets no index and sees no
// king: what the piece term adds beyond that is left.
EvaluationState quietState() {
    EvaluationState state{};
    state.pawnAttackableSquares[WHITE] = state.pawnAttackableSquares[BLACK] = ~Bitboard{0};
    state.kingSafetyTable = caches().kingSafety.data();
    return state;
}

}  // namespace

// ---------------------------------------------------------------- pawn structure

using PawnSet = Bitboard (EvaluationState::*)[2];

TEST(EvaluationPawns, StructureSets) {
    struct Case {
        const char* fen;
        PawnSet field;
        int color;
        Bitboard expected;
    };
    using S = EvaluationState;
    initializeEngineForTests();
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
        EXPECT_EQ((state.*c.field)[c.color], c.expected) << c.fen << " colour " << c.color;
    }
}

TEST(EvaluationPawns, PassedPawnTest) {
    const Position position = setUp("4k3/8/1p6/8/1PP5/8/7P/4K3 w - - 0 1");
    EXPECT_FALSE(pawnIsPassed(&position, C4, WHITE));
    EXPECT_FALSE(pawnIsPassed(&position, B4, WHITE));
    EXPECT_TRUE(pawnIsPassed(&position, H2, WHITE));
    EXPECT_TRUE(pawnIsPassed(&position, E5, WHITE));
    EXPECT_FALSE(pawnIsPassed(&position, B6, BLACK));
}

TEST(EvaluationPawns, StructurePoints) {
    struct Case {
        const char* fen;
        int opening[2];
        int endgame[2];
        bool blackToo;
    };
    const std::vector<Case> cases = {
        // Doubled -10/-20; e3 isolated on an open file -20/-20; e2 isolated
        // but doubled, so not open: -10/-20.
        {"4k3/8/8/8/8/4P3/4P3/4K3 w - - 0 1", {-40, 0}, {-60, 0}, true},
        // Backward e3 on an open file; isolated f5 on an open file.
        {"4k3/8/8/5p2/3P4/4P3/8/4K3 w - - 0 1", {-16, -20}, {-10, -20}, true},
        // Candidate c4 on rank 4; isolated b6 with b4 in front, not open.
        {"4k3/8/1p6/8/1PP5/8/8/4K3 w - - 0 1", {10, -10}, {20, -20}, true},
        // Isolated, open and fixed d3: -(20 + 6) in both phases.
        {"4k3/8/1p3p2/2p1p3/8/3P4/8/4K3 w - - 0 1", {-26, 0}, {-26, 0}, false},
    };
    for (const Case& c : cases) {
        const PawnHashEntry entry = pawnPoints(c.fen);
        const Position position = setUp(c.fen);
        EXPECT_EQ(entry.key, position.pawnHashValue) << c.fen;
        for (int color = 0; color < 2; color++) {
            if (color == BLACK && !c.blackToo) continue;
            EXPECT_EQ(entry.openingPoints[color], c.opening[color]) << c.fen << " " << color;
            EXPECT_EQ(entry.endgamePoints[color], c.endgame[color]) << c.fen << " " << color;
        }
    }
}

// ---------------------------------------------------------------- balance

TEST(EvaluationBalance, MaterialBishopPairAndTempo) {
    const Position white = setUp(START);
    EXPECT_EQ(basicPositionalBalance(&white), 20);
    const Position black = setUp("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1");
    EXPECT_EQ(basicPositionalBalance(&black), 20);

    struct Case {
        const char* fen;
        int pairOpening;  // bishop pair terms expected in White's favour
        int pairEndgame;
    };
    for (const Case& c : std::vector<Case>{{"4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1", 50, 60},
                                           {"4k3/8/8/8/8/8/8/2B1KB2 b - - 0 1", 50, 60},
                                           {"2b1kb2/8/8/8/8/8/8/4K3 w - - 0 1", -50, -60},
                                           {"4k3/8/8/8/8/8/8/1B2KB2 w - - 0 1", 0, 0},
                                           {"2b1k3/8/8/8/8/8/8/4KB2 b - - 0 1", 0, 0}}) {
        const Position position = setUp(c.fen);
        const int sign = position.activeColor == WHITE ? 1 : -1;
        const int opening =
            position.openingValue[0] - position.openingValue[1] + c.pairOpening + 20 * sign;
        const int endgame =
            position.endgameValue[0] - position.endgameValue[1] + c.pairEndgame + 10 * sign;
        const int phase = position.phaseIndex;
        EXPECT_EQ(basicPositionalBalance(&position),
                  sign * (((256 - phase) * opening + phase * endgame) / 256))
            << c.fen;
    }
}

TEST(EvaluationBalance, MaterialHelpers) {
    const Position position = setUp("r3k3/pp6/8/8/8/8/PPP5/1NBQK2R w - - 0 1");
    EXPECT_EQ(getMaterialValue(&position, WHITE), 300 + 300 + 950 + 500 + 300);
    EXPECT_EQ(getMaterialValue(&position, BLACK), 500 + 200);
    EXPECT_EQ(getPieceValue(&position, WHITE), 300 + 300 + 950 + 500);
    EXPECT_EQ(getOpeningPieceWeight(&position, BLACK),
              position.openingValue[BLACK] - 2 * PAWN_VALUE_OPENING);
    EXPECT_FALSE(piecesAreBalanced(&position));
    EXPECT_TRUE(hasWinningPotential(&position, BLACK));
    const Position bare = setUp("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_FALSE(hasWinningPotential(&bare, WHITE));
    EXPECT_EQ(getPawnWidth(&position, WHITE), 4);  // a2..c2 and the king on e8
    EXPECT_EQ(getPawnWidth(&position, BLACK), 4);  // a7 b7 and the king on e1
}

TEST(EvaluationBalance, FixedPawnsAndBlockingSquares) {
    // d4 meets d5 and h4 an enemy knight; e2 behind its own knight is free.
    const Position position = setUp("4k3/8/8/3p3n/3P3P/4N3/4P3/4K3 w - - 0 1");
    const EvaluationState state = pawnInfo(position);
    EXPECT_EQ(getFixedPawns(&position, &state, WHITE), squares({D4, H4}));
    EXPECT_EQ(getFixedPawns(&position, &state, BLACK), squares({D5}));
    EXPECT_TRUE(isBlockingSquare(&position, &state, D4, WHITE));
    EXPECT_FALSE(isBlockingSquare(&position, &state, E4, WHITE));
    // e2 could hit d5 only from e4, which d5 itself guards.
    EXPECT_TRUE(isBlockingSquare(&position, &state, D5, BLACK));
    const Position unguarded = setUp("4k3/8/8/3p3n/3P3P/8/4P3/4K3 b - - 0 1");
    const EvaluationState open = pawnInfo(unguarded);
    EXPECT_TRUE(isBlockingSquare(&unguarded, &open, D5, BLACK));
    const Position supported = setUp("4k3/8/8/3p3n/3P3P/5P2/4P3/4K3 b - - 0 1");
    const EvaluationState guarded = pawnInfo(supported);
    EXPECT_FALSE(isBlockingSquare(&supported, &guarded, D5, BLACK));  // f3 guards e4
    EXPECT_FALSE(isBlockingSquare(&position, &state, H8, WHITE));
}

// ---------------------------------------------------------------- winning chances

TEST(EvaluationWinningChances, Rules) {
    struct Case {
        const char* fen;
        int chances;  // for White
    };
    const std::vector<Case> cases = {
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0},
        // Lone rook pawn: the defending king holds the corner ...
        {"k7/8/8/8/8/8/P7/K7 w - - 0 1", 1},
        {"8/8/8/8/8/8/P6k/K7 w - - 0 1", 16},    // ... or the pawn outruns it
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
        // Knight and rook pawns: the most advanced one, the h-pawn of two on
        // one rank.
        {"8/PkN5/8/8/5K1P/8/8/8 w - - 0 1", 1},
        {"8/PkN4P/8/8/5K2/8/8/8 w - - 0 1", 16},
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
        const Position mirrored = setUp(mirrorFen(c.fen));
        EXPECT_EQ(getWinningChances(&mirrored, BLACK), c.chances) << mirrorFen(c.fen);
    }
}

TEST(EvaluationWinningChances, ScaleTheEvaluation) {
    // Bare kings: the tempo side is "stronger" and has nothing to win with.
    EXPECT_EQ(evaluateCold("4k3/8/8/8/8/8/8/4K3 w - - 0 1"), 0);
    EXPECT_EQ(evaluateCold("4k3/8/8/8/8/8/8/4K3 b - - 0 1"), 0);
    // A bare bishop keeps a sixteenth of its worth.
    const int bishop = evaluateCold("4k3/8/8/8/8/8/8/2B1K3 w - - 0 1");
    EXPECT_GT(bishop, 0);
    EXPECT_LT(bishop, 50);
    // King and rook pawn: drawn with the king in the corner, won when the
    // pawn outruns it.
    const int drawn = evaluateCold("k7/8/8/8/8/8/P7/K7 w - - 0 1");
    const int won = evaluateCold("8/8/8/8/8/8/P6k/K7 w - - 0 1");
    EXPECT_GT(drawn, 0);
    EXPECT_LT(drawn * 6, won);
}

// ---------------------------------------------------------------- king safety

TEST(EvaluationKingSafety, ShelterAndStorm) {
    struct Case {
        const char* fen;
        int square;
        int color;
        int malus;
    };
    const std::vector<Case> cases = {
        {"6k1/8/8/8/8/8/5PPP/6K1 w - - 0 1", G1, WHITE, 11},    // perfect shelter: 0 becomes 11
        {"6k1/8/8/8/8/6P1/5P1P/6K1 w - - 0 1", G1, WHITE, 11},  // g3: 11 on the king's file
        {"6k1/8/8/8/8/6p1/5PPP/6K1 w - - 0 1", G1, WHITE, 11 + 30},
        {"6k1/8/8/8/6p1/8/5PPP/6K1 w - - 0 1", G1, WHITE, 11 + 20},
        {"6k1/8/8/6p1/8/8/5PPP/6K1 w - - 0 1", G1, WHITE, 11 + 10},
        {"6k1/8/6p1/8/8/8/5PPP/6K1 w - - 0 1", G1, WHITE, 11},
        // Bare king: six open diagonal squares and three empty files.
        {"6k1/8/8/8/8/8/8/6K1 w - - 0 1", G1, WHITE, 72 + 36 + 36},
        // h-pawn moved two squares: h2 opens a diagonal square (72 - 36 - 25
        // on the king's file) and the h-file gives 36 - 4 * 4.
        {"6k1/8/8/8/7P/8/5PP1/6K1 w - - 0 1", G1, WHITE, 11 + 20},
        // On the a-file only one neighbour file counts.
        {"6k1/8/8/8/8/8/PP6/K7 w - - 0 1", A1, WHITE, 11},
        // The mirrored first case for Black.
        {"6k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", G8, BLACK, 11},
        {"6k1/5ppp/6P1/8/8/8/8/6K1 b - - 0 1", G8, BLACK, 41},
    };
    for (const Case& c : cases) {
        const Position position = setUp(c.fen);
        EXPECT_EQ(getSafetyMalusOfKingSquare(&position, c.square, c.color), c.malus) << c.fen;
    }
}

TEST(EvaluationKingSafety, CacheKeyCoversPawnsKingAndCastling) {
    const Position position = setUp(START);
    EXPECT_EQ(getKingPawnSafetyHashValue(&position, WHITE),
              position.pawnHashValue ^ GENERATED_KEYTABLE[E1] ^ GENERATED_KEYTABLE[147]);
    EXPECT_EQ(getKingPawnSafetyHashValue(&position, BLACK),
              position.pawnHashValue ^ GENERATED_KEYTABLE[64 + E8] ^ GENERATED_KEYTABLE[172]);
    const Position noRights = setUp("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w Qk - 0 1");
    EXPECT_EQ(getKingPawnSafetyHashValue(&noRights, WHITE),
              position.pawnHashValue ^ GENERATED_KEYTABLE[E1] ^ GENERATED_KEYTABLE[146]);
    EXPECT_EQ(getKingPawnSafetyHashValue(&noRights, BLACK),
              position.pawnHashValue ^ GENERATED_KEYTABLE[64 + E8] ^ GENERATED_KEYTABLE[164]);
}

TEST(EvaluationKingSafety, AttackersAndShelterReduceOpeningPoints) {
    // Black attacks the castled White king with queen, rook and knight;
    // White has no queen, so only White's king is examined.
    const char* fen = "3rr1k1/5ppp/8/6N1/8/5q2/5PPP/3R2K1 w - - 0 1";
    Position position = setUp(fen);
    caches().clear();
    EvaluationState state = pawnInfo(position);
    state.kingSafetyTable = caches().kingSafety.data();
    getPositionalValue(&position, &state);
    EXPECT_EQ(state.evaluateKingSafety[WHITE], 1);
    EXPECT_EQ(state.evaluateKingSafety[BLACK], 0);
    EXPECT_EQ(state.kingAttackers[WHITE], 0);
    // The queen on f3 hits g2 and h1 ... of the zone; the rooks do not.
    EXPECT_EQ(state.kingAttackers[BLACK], 1);
    EXPECT_EQ(state.kingAttackPoints[BLACK], 80);
    // The shelter value now sits in the cache under the king's key.
    const std::uint64_t key = getKingPawnSafetyHashValue(&position, WHITE);
    const KingSafetyHashEntry& entry = caches().kingSafety[key & (KINGSAFETY_HASHTABLE_SIZE - 1)];
    EXPECT_EQ(entry.key, key);
    EXPECT_EQ(entry.safetyMalus, getSafetyMalusOfKingSquare(&position, G1, WHITE));
}

// ---------------------------------------------------------------- passed pawns

TEST(EvaluationPassedPawns, BasesAndDistances) {
    struct Case {
        const char* fen;
        int opening[2];
        int endgame[2];
    };
    const std::vector<Case> cases = {
        // Unstoppable c7 against the far king: 940 - 10 * 6 + 20 * 7; the
        // king and pawn in the realms add 2 space points each.
        {"8/2P5/8/8/8/8/4K3/7k w - - 0 1", {10 + 60 + 2, 2}, {20 + 1020, 0}},
        // e5 with e6 safe: 140 + 60 - 10 * 5 + 26 = 176, scaled by 77/256.
        {"4k3/8/8/4P3/8/8/8/K7 w - - 0 1", {10 + 18 + 2, 0}, {20 + 53, 0}},
        // The black king guards e6: no safe advance, 140 - 50 + 13.
        {"8/3k4/8/4P3/8/8/8/K7 w - - 0 1", {10 + 18 + 2, 0}, {20 + 31, 0}},
        // Low passers get the fixed parts only.
        {"4k3/8/8/8/8/P7/8/4K3 w - - 0 1", {10, 0}, {20, 0}},
    };
    for (const Case& c : cases) {
        for (const std::string& fen : {std::string(c.fen), mirrorFen(c.fen)}) {
            const bool mirrored = fen != c.fen;
            Position position = setUp(fen);
            EvaluationState state = pawnInfo(position);
            state.kingSafetyTable = caches().kingSafety.data();
            getPositionalValue(&position, &state);
            for (int color = 0; color < 2; color++) {
                const int side = mirrored ? opponent(color) : color;
                EXPECT_EQ(state.openingPoints[side], c.opening[color]) << fen << " " << color;
                EXPECT_EQ(state.endgamePoints[side], c.endgame[color]) << fen << " " << color;
            }
        }
    }
}

TEST(EvaluationPassedPawns, WalkingKingEscort) {
    struct Case {
        const char* fen;
        int pawn;
        bool walks;
    };
    const std::vector<Case> cases = {
        {"8/8/3K4/3P4/8/8/8/k7 w - - 0 1", D5, true},    // king on the sixth ahead
        {"8/8/3K4/3P4/8/8/8/k7 b - - 0 1", D5, true},    // distance 1 needs no tempo
        {"8/3K4/8/3P4/8/8/8/k7 w - - 0 1", D5, true},    // distance 2 on the seventh
        {"8/3K4/8/3P4/4k3/8/8/8 b - - 0 1", D5, false},  // the defender reaches it first
        {"8/8/8/3P4/3K4/8/8/k7 w - - 0 1", D5, false},   // king behind its pawn
        {"8/1K6/8/P7/8/8/8/k7 w - - 0 1", A5, true},
        {"8/8/1K6/P7/8/8/8/k7 w - - 0 1", A5, false},  // a rook pawn needs the seventh
        {"8/8/K7/P7/8/8/8/7k w - - 0 1", A5, false},   // rook pawn, king on its file
        {"8/8/2K5/P7/8/8/8/7k w - - 0 1", A5, false},  // two files away
    };
    for (const Case& c : cases) {
        const Position position = setUp(c.fen);
        EXPECT_EQ(passerWalks(&position, c.pawn, WHITE), c.walks) << c.fen;
    }
}

TEST(EvaluationPassedPawns, PositionIsRestored) {
    // The safe-advance test plays through exchanges on the stop squares.
    for (const char* fen :
         {"8/3k4/8/4P3/8/8/8/K7 w - - 0 1", "r5k1/1P3ppp/8/8/3p4/2p5/5PPP/1R4K1 b - - 0 1",
          "8/8/8/2kPp3/8/8/8/4K3 w - e6 0 1"}) {
        Position position = setUp(fen);
        const Position before = position;
        caches().clear();
        getValue(&position, -30000, 30000, caches().pawns.data(), caches().kingSafety.data());
        EXPECT_EQ(std::memcmp(position.piece, before.piece, sizeof position.piece), 0) << fen;
        EXPECT_EQ(position.allPieces, before.allPieces) << fen;
        EXPECT_EQ(position.enPassantSquare, before.enPassantSquare) << fen;
        EXPECT_EQ(position.hashValue, before.hashValue) << fen;
    }
}

// ---------------------------------------------------------------- king chase

TEST(EvaluationKingChase, LoneKingIsDrivenToTheRightCorner) {
    struct Case {
        const char* fen;
        int chased;  // -1: nobody
        int malus;
    };
    const std::vector<Case> cases = {
        // Rook: any corner, 15 * 9 - 5 * d + 35.
        {"8/8/8/8/8/8/8/k1K1R3 b - - 0 1", BLACK, 170 - 5 * 2},
        {"8/8/8/8/8/8/8/k3K2R b - - 0 1", BLACK, 170 - 5 * 4},
        // Light bishop and knight: light corners (a8 24, a1 3).
        {"k7/8/1K6/8/8/8/8/3BN3 b - - 0 1", BLACK, 15 * 24 - 5 * 2 + 35},
        {"8/8/8/8/8/1K6/8/k2BN3 b - - 0 1", BLACK, 15 * 3 - 5 * 2 + 35},
        // Dark bishop and knight: dark corners.
        {"8/8/8/8/8/1K6/8/k1B1N3 b - - 0 1", BLACK, 15 * 24 - 5 * 2 + 35},
        // The lone White king, chased by a queen.
        {"8/8/8/8/3K4/8/8/q3k3 w - - 0 1", WHITE, 15 * 0 - 5 * 3 + 35},
        // Equal forces, or pawns left: nobody is chased.
        {"8/8/8/8/8/8/8/k1K1R2r b - - 0 1", -1, 0},
        {"8/p7/8/8/8/8/8/k1K1R3 b - - 0 1", -1, 0},
    };
    for (const Case& c : cases) {
        const Position position = setUp(c.fen);
        EXPECT_EQ(evaluateKingChase(&position, WHITE), c.chased == WHITE) << c.fen;
        EXPECT_EQ(evaluateKingChase(&position, BLACK), c.chased == BLACK) << c.fen;
        if (c.chased >= 0) {
            EXPECT_EQ(getKingChaseMalus(&position, c.chased), c.malus) << c.fen;
        }
    }
}

// ---------------------------------------------------------------- pieces

TEST(EvaluationPieces, RookTerms) {
    struct Case {
        const char* fen;
        int square;
        bool enemyKingSafety;
        Bitboard passers;
        int opening;
        int endgame;
    };
    // Mobility 0 costs -24 / -38 in every case.
    const std::vector<Case> cases = {
        // Open file with the enemy king on it: +40 / +20.
        {"4k3/8/8/8/8/8/8/4RK2 w - - 0 1", E1, true, 0, -24 + 40, -38 + 20},
        {"4k3/8/8/8/8/8/8/3R1K2 w - - 0 1", D1, true, 0, -24 + 30, -38 + 20},
        {"4k3/8/8/8/8/8/8/4RK2 w - - 0 1", E1, false, 0, -24 + 20, -38 + 20},
        // Half-open file.
        {"4k3/4p3/8/8/8/8/8/4RK2 w - - 0 1", E1, false, 0, -24 + 10, -38 + 10},
        // Shut in by the own king: -48; by another piece: -12. The pawn on
        // h2 with no enemy rook adds +15 / +30.
        {"4k3/8/8/8/8/8/7P/6KR w - - 0 1", H1, false, 0, -24 - 48 + 15, -38 - 48 + 30},
        {"4k3/8/8/8/8/8/7P/4KBBR w - - 0 1", H1, false, 0, -24 - 12 + 15, -38 - 12 + 30},
        {"4k3/8/8/8/8/8/7P/6KR w - - 0 1", H1, false, squares({H2}), -24 - 48 + 25, -38 - 48 + 50},
        // Seventh rank with enemy pawns on it; space point in the realm.
        {"4k3/R5p1/8/8/8/8/8/4K3 w - - 0 1", A7, false, 0, -24 + 20 + 20, -38 + 20 + 40},
        // In front of its own passer with the enemy rook behind: -90.
        {"R3k3/P7/8/8/8/8/8/r3K3 w - - 0 1", A8, false, squares({A7}), -24, -38 - 90},
    };
    for (const Case& c : cases) {
        const Position position = setUp(c.fen);
        EvaluationState state = quietState();
        state.evaluateKingSafety[BLACK] = c.enemyKingSafety;
        state.kingZone[BLACK] = getKingMoves(position.king[BLACK]);
        state.passedPawns[WHITE] = c.passers;
        evaluateRook(&position, &state, c.square);
        EXPECT_EQ(state.openingPoints[WHITE], c.opening) << c.fen;
        EXPECT_EQ(state.endgamePoints[WHITE], c.endgame) << c.fen;
    }
}

TEST(EvaluationPieces, RookCountsKingAttacksThroughItsBattery) {
    const Position position = setUp("4k3/8/8/8/8/8/4R3/4RK2 w - - 0 1");
    EvaluationState state = quietState();
    state.evaluateKingSafety[BLACK] = 1;
    state.kingZone[BLACK] = getKingMoves(E8);
    evaluateRook(&position, &state, E1);
    EXPECT_EQ(state.kingAttackers[WHITE], 1);
    EXPECT_EQ(state.kingAttackPoints[WHITE], 40);
    EXPECT_EQ(state.spacePoints[WHITE], 0);
}

TEST(EvaluationPieces, BishopPatternsAndPins) {
    struct Case {
        const char* fen;
        Bitboard pawnAttackable;  // Black's
        int opening;
        int endgame;
    };
    const Bitboard all = ~Bitboard{0};
    // Mobility 0 costs -45 / -51.
    const std::vector<Case> cases = {
        {"4k3/B7/1p6/8/8/8/8/4K3 w - - 0 1", all, -45 - 100, -51 - 100},
        {"4k3/8/B7/1p6/8/8/8/4K3 w - - 0 1", all, -45 - 50, -51 - 50},
        // Shut in behind d2 with d3 taken; d2 also blocks (-8).
        {"4k3/8/8/8/8/3n4/3P4/2B1K3 w - - 0 1", all, -45 - 50 - 8, -51 - 50 - 8},
        // Two own pawns in front: -20.
        {"4k3/8/8/8/8/1P1P4/2B5/4K3 w - - 0 1", all, -45 - 20, -51 - 20},
        // The knight on c6 is pinned against the king: index 4 / 2.
        {"4k3/8/2n5/1B6/8/8/8/4K3 w - - 0 1", all & ~squares({C6}), -45 + 7, -51 + 3},
        // ... but not when a pawn could chase it.
        {"4k3/8/2n5/1B6/8/8/8/4K3 w - - 0 1", all, -45, -51},
        // Not pinned against a minor piece.
        {"4b3/8/2n5/1B6/8/8/8/4K2k w - - 0 1", all & ~squares({C6}), -45, -51},
    };
    for (const Case& c : cases) {
        const Position position = setUp(c.fen);
        EvaluationState state = quietState();
        state.pawnAttackableSquares[BLACK] = c.pawnAttackable;
        evaluatePieces(&position, &state);
        EXPECT_EQ(state.openingPoints[WHITE], c.opening) << c.fen;
        EXPECT_EQ(state.endgamePoints[WHITE], c.endgame) << c.fen;
    }
}

TEST(EvaluationPieces, KnightOutpost) {
    // d5 is a hole in front of d7, protected by c4 and e4, beyond the reach
    // of Black's pawns: 2 + 8 + 2 = 12, worth 25; a knight with no moves
    // counts -22.
    struct Case {
        const char* fen;
        int index;
    };
    const std::vector<Case> cases = {
        {"4k3/3p4/8/3N4/2P1P3/8/8/4K3 w - - 0 1", 12},
        // Only a dark bishop is left to Black: nothing can ever hit d5.
        {"4k3/2bp4/8/3N4/2P1P3/8/8/4K3 w - - 0 1", 14},
        {"4k3/3p4/8/3N4/2P1P3/8/8/4K3 w - - 0 1", 12},
        {"4k3/3p1b2/8/3N4/2P1P3/8/8/4K3 w - - 0 1", 12},
        // One protecting pawn.
        {"4k3/3p4/8/3N4/2P5/8/8/4K3 w - - 0 1", 8},
    };
    for (const Case& c : cases) {
        const Position position = setUp(c.fen);
        EvaluationState state = pawnInfo(position);
        state.kingSafetyTable = caches().kingSafety.data();
        evaluatePieces(&position, &state);
        // Black's pieces add nothing to White's points.
        EXPECT_EQ(state.openingPoints[WHITE], -22 + expoValue[c.index]) << c.fen;
        EXPECT_EQ(state.endgamePoints[WHITE], -22 + expoValue[c.index]) << c.fen;
    }
    EXPECT_EQ(expoValue[12], 25);
}

TEST(EvaluationPieces, KnightAgainstPassers) {
    // The knight on a1 has b3 and c2: mobility 2 (-8), index 2 (+3). The
    // black passer on h3 costs 12 + the king's file distance 3 (the pawn is
    // not below the king).
    const Position position = setUp("4k3/8/8/8/8/7p/8/N3K3 w - - 0 1");
    EvaluationState state = pawnInfo(position);
    state.mobilityArea[WHITE] = ~position.piecesOfColor[WHITE];
    state.unprotectedMen[BLACK] = position.piecesOfColor[BLACK];
    evaluatePieces(&position, &state);
    EXPECT_EQ(state.openingPoints[WHITE], -8 + 3);
    EXPECT_EQ(state.endgamePoints[WHITE], -8 + 3 - 12 - 3);
    EXPECT_EQ(pawnDefenderDistance(E1, WHITE, H3), 3);
    EXPECT_EQ(pawnDefenderDistance(E3, WHITE, H1), 3);
    EXPECT_EQ(pawnDefenderDistance(E3, BLACK, H8), 5);
}

TEST(EvaluationPieces, QueenNearTheEnemyKingAndMobility) {
    // Queen on d4 next to the king on e4's taxi 1: +13 both phases. Its
    // reach counts double on the unprotected king.
    const Position position = setUp("8/8/8/8/3Qk3/8/8/K7 b - - 0 1");
    EvaluationState state = pawnInfo(position);
    for (int color = 0; color < 2; color++) {
        state.mobilityArea[color] = ~position.piecesOfColor[color];
        state.unprotectedMen[color] = position.piecesOfColor[color];
    }
    evaluatePieces(&position, &state);
    const Bitboard attacks = getMagicQueenMoves(D4, position.allPieces);
    const int n = getNumberOfSetSquares(attacks & ~position.piecesOfColor[WHITE]) + 1;
    ASSERT_EQ(n, 24);  // 23 squares (a1 holds its own king), the king twice
    EXPECT_EQ(state.openingPoints[WHITE], 13 + 12);
    EXPECT_EQ(state.endgamePoints[WHITE], 13 + 12);
    EXPECT_EQ(state.spacePoints[WHITE], 0);
}

TEST(EvaluationPieces, SpaceAndTheWholeLayer) {
    // White: rook h5 (open file +20/+20, mobility 8: +2/+4, index 2: +3,
    // no enemy rook: +15/+30) and three men in the realm with the rook's
    // space point: (1 + 3) * 8 = 32.
    Position position = setUp("4k3/8/3pp3/3PP2R/8/8/8/4K3 w - - 0 1");
    EvaluationState state = pawnInfo(position);
    state.kingSafetyTable = caches().kingSafety.data();
    const int value = getPositionalValue(&position, &state);
    EXPECT_EQ(state.spacePoints[WHITE], 1);
    EXPECT_EQ(state.openingPoints[WHITE], 2 + 3 + 20 + 15 + 32);
    EXPECT_EQ(state.endgamePoints[WHITE], 4 + 3 + 20 + 30);
    EXPECT_EQ(state.openingPoints[BLACK], 0);
    EXPECT_EQ(state.endgamePoints[BLACK], 0);
    EXPECT_EQ(position.phaseIndex, 235);
    EXPECT_EQ(value, (21 * 72 + 235 * 57) / 256);
    // No queen on the board: no king safety either way.
    EXPECT_EQ(state.evaluateKingSafety[WHITE], 0);
    EXPECT_EQ(state.evaluateKingSafety[BLACK], 0);
}

TEST(EvaluationPieces, SpaceWeightIsClampedForSixteenMen) {
    // All sixteen White men on ranks 5 to 8 (a set-up that FEN allows): the
    // weight of fifteen men applies; a sanitizer build shows any index past
    // the weight table.
    Position position = setUp("RNBQKBNR/PPPPPPPP/8/8/4k3/8/8/8 w - - 0 1");
    EvaluationState state = pawnInfo(position);
    state.kingSafetyTable = caches().kingSafety.data();
    getPositionalValue(&position, &state);
    // Queen 3 and rooks 1 each: (5 + 16) * 20 in White's opening points.
    EXPECT_EQ(state.spacePoints[WHITE], 5);
    EXPECT_GE(state.openingPoints[WHITE], 21 * 20 - 200);
}

// ---------------------------------------------------------------- driver

TEST(EvaluationDriver, LazyExitBoundary) {
    // Four or more non-pawn men on each side; the positional layer is far
    // from zero here, so an early exit shows in the result.
    const char* fen = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
    caches().clear();
    const int full = evaluate(fen);
    const int fast = evaluate(fen, 29000, 29500);  // certainly exits
    ASSERT_NE(full, fast);
    EXPECT_EQ(evaluate(fen, fast + 200, 30000), full);
    EXPECT_EQ(evaluate(fen, fast + 201, 30000), fast);
    EXPECT_EQ(evaluate(fen, -30000, fast - 200), full);
    EXPECT_EQ(evaluate(fen, -30000, fast - 201), fast);
}

TEST(EvaluationDriver, NoLazyExitWithFewMen) {
    // Three non-pawn men for Black: the window does not matter.
    const char* fen = "4k3/3qr3/8/8/8/8/PPP5/RNBQK3 w - - 0 1";
    caches().clear();
    const int full = evaluate(fen);
    EXPECT_EQ(evaluate(fen, 29000, 29500), full);
    EXPECT_EQ(evaluate(fen, -29500, -29000), full);
}

TEST(EvaluationDriver, PawnlessPositionsAreNotCached) {
    caches().clear();
    const char* fen = "4k3/8/8/8/8/8/8/R3K3 w - - 0 1";
    const int value = evaluate(fen);
    EXPECT_EQ(caches().pawns[0].key, 0u);
    EXPECT_EQ(evaluate(fen), value);
    // A pawnless position still gets its positional terms (here the chase).
    const Position position = setUp(fen);
    EXPECT_NE(value, basicPositionalBalance(&position));
}

TEST(EvaluationDriver, CacheHitRestoresThePawnSets) {
    // Two positions with the same pawns but different pieces share the
    // entry; the second reads the passer sets from it.
    caches().clear();
    evaluate("4k3/8/8/3P4/8/8/8/4K3 w - - 0 1");
    const int warm = evaluate("4k3/8/8/3P4/8/8/8/R3K3 w - - 0 1");
    EXPECT_EQ(warm, evaluateCold("4k3/8/8/3P4/8/8/8/R3K3 w - - 0 1"));
}
