// Shared vocabulary of the engine: squares, colours, pieces, the packed Move,
// the geometry tables, and the Position, Variation and Movelist records.
#ifndef CORVANE_BOARD_TYPES_H
#define CORVANE_BOARD_TYPES_H

#include <atomic>
#include <cstdint>

using Bitboard = std::uint64_t;
using Move = std::uint32_t;

// A field that one thread writes and another polls. It reads and writes
// like a plain value with relaxed ordering and, unlike std::atomic, can be
// copied, so the records that hold it stay copyable by value.
template <typename T>
struct Relaxed {
    // The empty braces zero the value, so a default-constructed field starts at 0 rather than
    // undefined.
    std::atomic<T> value{};

    Relaxed() = default;
    // Not explicit, so that a plain value converts by itself where a Relaxed is expected.
    Relaxed(T v) : value(v) {}
    // Copying is a load followed by a separate store. A record copied while another thread writes
    // it may therefore mix older and newer fields.
    Relaxed(const Relaxed& other) : value(other.load()) {}
    Relaxed& operator=(const Relaxed& other) {
        store(other.load());
        return *this;
    }
    Relaxed& operator=(T v) {
        store(v);
        return *this;
    }
    operator T() const { return load(); }
    T load() const { return value.load(std::memory_order_relaxed); }
    // Relaxed ordering promises nothing about other fields: a reader that sees a new value here
    // may still see old ones elsewhere. Adding to a field is also a load and a store, so two
    // writers could lose an update.
    void store(T v) { value.store(v, std::memory_order_relaxed); }
};

// ---------------------------------------------------------------- squares

constexpr int NO_SQUARE = -1;

// clang-format off
enum : int {
    // Squares run from 0 for A1 to 63 for H8, rank by rank, so a step up the board is +8 and
    // square ^ 56 mirrors the ranks, turning A7 into A2.
    A1, B1, C1, D1, E1, F1, G1, H1,
    A2, B2, C2, D2, E2, F2, G2, H2,
    A3, B3, C3, D3, E3, F3, G3, H3,
    A4, B4, C4, D4, E4, F4, G4, H4,
    A5, B5, C5, D5, E5, F5, G5, H5,
    A6, B6, C6, D6, E6, F6, G6, H6,
    A7, B7, C7, D7, E7, F7, G7, H7,
    A8, B8, C8, D8, E8, F8, G8, H8
};
// clang-format on

enum : int { FILE_A, FILE_B, FILE_C, FILE_D, FILE_E, FILE_F, FILE_G, FILE_H };
enum : int { RANK_1, RANK_2, RANK_3, RANK_4, RANK_5, RANK_6, RANK_7, RANK_8 };

// E4 is 28: 28 & 7 is 4, FILE_E, and 28 >> 3 is 3, RANK_4. Test for NO_SQUARE first, since -1 & 7
// is 7 and looks like a real file.
constexpr int file(int square) { return square & 7; }
constexpr int rank(int square) { return square >> 3; }
constexpr int getSquare(int file, int rank) { return rank * 8 + file; }

// ---------------------------------------------------------------- colours

constexpr int WHITE = 0;
constexpr int BLACK = 1;

constexpr int opponent(int color) { return 1 - color; }
// Turns a step seen from White into one for either colour: square - 8 * colorSign[color] is the
// square one rank behind for that colour.
constexpr int colorSign[2] = {1, -1};

// ---------------------------------------------------------------- pieces

constexpr int NO_PIECE = 0;
// The type codes are even, which leaves bit 0 for the colour. Bit 1 marks sliders, bit 2 together
// with it orthogonal movement, and bit 3 together with it diagonal movement; the tests below rely
// on these bits, so the numbers cannot be chosen freely.
constexpr int KING = 4;
constexpr int ROOK = 6;
constexpr int KNIGHT = 8;
constexpr int BISHOP = 10;
constexpr int PAWN = 12;
constexpr int QUEEN = 14;

constexpr int WHITE_KING = KING | WHITE, BLACK_KING = KING | BLACK;
constexpr int WHITE_ROOK = ROOK | WHITE, BLACK_ROOK = ROOK | BLACK;
constexpr int WHITE_KNIGHT = KNIGHT | WHITE, BLACK_KNIGHT = KNIGHT | BLACK;
constexpr int WHITE_BISHOP = BISHOP | WHITE, BLACK_BISHOP = BISHOP | BLACK;
constexpr int WHITE_PAWN = PAWN | WHITE, BLACK_PAWN = PAWN | BLACK;
constexpr int WHITE_QUEEN = QUEEN | WHITE, BLACK_QUEEN = QUEEN | BLACK;

constexpr int pieceColor(int piece) { return piece & 1; }
// The mask 14 strips the colour: BLACK_ROOK is 7, and 7 & 14 is 6, ROOK.
constexpr int pieceType(int piece) { return piece & 14; }
constexpr bool pieceIsPawn(int piece) { return (piece & 14) == PAWN; }
constexpr bool pieceIsKing(int piece) { return (piece & 14) == KING; }
constexpr bool pieceIsSlider(int piece) { return (piece & 2) != 0; }
// Rook 6 and queen 14 have both bits of the mask. King 4 and pawn 12 have only bit 2, so they fail
// although a king can step sideways; the test is about sliding.
constexpr bool pieceMovesOrthogonally(int piece) { return (piece & 6) == 6; }
constexpr bool pieceMovesDiagonally(int piece) { return (piece & 10) == 10; }

// ---------------------------------------------------------------- castling

constexpr std::uint8_t WHITE_00 = 1;
// One bit for each right, so any combination fits in one value from 0 to 15.
constexpr std::uint8_t WHITE_000 = 2;
constexpr std::uint8_t BLACK_00 = 4;
constexpr std::uint8_t BLACK_000 = 8;

// ---------------------------------------------------------------- moves

constexpr Move NO_MOVE = 1600;
// Neither constant can be a real move: 0 goes from A1 to A1, and 1600 is 25 * 64, A1 to B4, which
// no piece can make. Zeroed memory therefore reads as NULLMOVE, not NO_MOVE, and empty killer
// slots must be filled explicitly, as prepareSearch does.
constexpr Move NULLMOVE = 0;

// From bit 0 up: six bits from, six bits to, four bits new piece, sixteen bits value. E2 to E4 is
// 12 and 28, giving 28 * 64 + 12 = 1804. Squares must be 0..63 and newPiece 0..15, or they spill
// into the neighbouring fields; value bits above sixteen are shifted out.
inline Move getMove(int from, int to, int newPiece, int value) {
    return (static_cast<Move>(value) << 16) | (static_cast<Move>(newPiece) << 12) |
           (static_cast<Move>(to) << 6) | static_cast<Move>(from);
}
inline Move getPackedMove(int from, int to, int newPiece) { return getMove(from, to, newPiece, 0); }
inline Move getOrdinaryMove(int from, int to) {
    return (static_cast<Move>(to) << 6) | static_cast<Move>(from);
}
inline Move packedMove(Move move) { return move; }
inline int getFromSquare(Move move) { return static_cast<int>(move & 0x3F); }
inline int getToSquare(Move move) { return static_cast<int>((move >> 6) & 0x3F); }
inline int getNewPiece(Move move) { return static_cast<int>((move >> 12) & 0x0F); }
// Reads the value unsigned: a stored -1 comes back as 65535.
inline int getMoveValue(Move move) { return static_cast<int>(move >> 16); }
// The value half as every reader but the raw accessor sees it: -32768..32767.
inline int getSignedMoveValue(Move move) { return static_cast<std::int16_t>(move >> 16); }
// Keeps the low half, so squares and new piece survive, and overwrites the old value.
inline void setMoveValue(Move* move, int value) {
    *move = (*move & 0xFFFF) | (static_cast<Move>(value) << 16);
}
// Compares squares and new piece only, so the same move with a different value still counts as
// equal.
inline int movesAreEqual(Move a, Move b) { return ((a ^ b) & 0xFFFF) == 0 ? 1 : 0; }

// ---------------------------------------------------------------- geometry

// Filled once by initializeGeometryTables() before any module starts.
extern int _distance[64][64];
extern int _horizontalDistance[64][64];
extern int _verticalDistance[64][64];
extern int _taxiDistance[64][64];
extern int castlingsOfColor[2];
extern int pieceIndex[16];

void initializeGeometryTables();

// ---------------------------------------------------------------- Position

struct Position {
    // The board is held twice: by square here and as sets below. evaluatePieces takes squares from
    // the sets and looks up the piece here, so a change must reach both.
    int piece[64];
    int activeColor;
    std::uint8_t castlingRights;
    int enPassantSquare;
    int moveNumber;
    int halfMoveClock;

    Bitboard allPieces;
    Bitboard piecesOfColor[2];
    // Indexed by the full piece code with its colour, such as BISHOP | color, not by the bare
    // type.
    Bitboard piecesOfType[16];
    // The king's square for each colour. The evaluation uses it directly as a table index, so it
    // must be 0..63 by then.
    int king[2];
    int numberOfPieces[2];
    int numberOfPawns[2];
    std::uint32_t pieceCount;
    int phaseWeight;
    int phaseIndex;
    int openingValue[2];
    int endgameValue[2];
    std::uint64_t hashValue;
    std::uint64_t pawnHashValue;
};

// ---------------------------------------------------------------- Variation

constexpr int MAX_DEPTH = 64;
constexpr int PLY_INFO_SIZE = MAX_DEPTH + 2;
constexpr int POSITION_HISTORY_OFFSET = 100;
// 100 entries ahead of the search plies plus 66 for them, 166 in all.
constexpr int POSITION_HISTORY_SIZE = POSITION_HISTORY_OFFSET + PLY_INFO_SIZE;
constexpr int HISTORY_SIZE = 12 * 4096;

struct PlyInfo {
    Move killerMove[2];
    Move ancestorKillerMove[2];
    Move currentMove;
    std::uint8_t moveGivesCheck;
    int captured;
    int restorePiece1;
    int restorePiece2;
    int enPassantSquare;
    int restoreSquare1;
    int restoreSquare2;
    int kingSquare;
    std::uint8_t castlingRights;
    int halfMoveClock;
    // These fields have the names and types of their counterparts in Position, so values can pass
    // between the two unchanged; a type should change in both.
    Bitboard allPieces;
    Bitboard piecesOfColor[2];
    std::uint64_t hashValue;
    std::uint64_t pawnHashValue;
    int openingValue[2];
    int endgameValue[2];
};

struct PrincipalVariation {
    // Sixteen bits hold the squares and the new piece but not the value. movesAreEqual still works
    // against a full Move, since it looks at the low half only.
    std::uint16_t move[PLY_INFO_SIZE];
    int length;
};

// The root line of a search: the front end reads it while the search
// thread writes it.
struct SharedPrincipalVariation {
    // Each entry is atomic by itself but the line as a whole is not, so a reader can meet moves of
    // two different lines.
    Relaxed<std::uint16_t> move[PLY_INFO_SIZE];
    Relaxed<int> length;
};

// Variation holds only pointers to these types, so their names are enough here.
struct Hashtable;
struct PawnHashEntry;
struct KingSafetyHashEntry;
struct Variation;

using SearchEventHandler = void (*)(int eventId, Variation* variation);

struct Variation {
    int ply;
    Relaxed<int> iteration;
    Relaxed<int> selDepth;
    int numberOfRootMoves;
    int rootMoveNumber;
    Move currentRootMove;
    Relaxed<Move> bestMove;
    // The working position. initializeVariation and setBasePosition copy it to startPosition as
    // their last step, so the two agree when either returns.
    Position singlePosition;
    Position startPosition;
    PlyInfo plyInfo[PLY_INFO_SIZE];
    SharedPrincipalVariation principalVariation;
    Relaxed<int> pvValue;
    // prepareSearch sets this to defaultHashtable, so records prepared while that pointer is
    // unchanged use the same table.
    Hashtable* hashtable;
    PawnHashEntry* pawnHashtable;
    KingSafetyHashEntry* kingSafetyHashtable;
    // Cleared by initializeVariation but not by setBasePosition, which leaves the earlier keys in
    // place.
    std::uint64_t positionHistory[POSITION_HISTORY_SIZE];
    Relaxed<std::uint64_t> nodeCount;  // one writer: its own search thread
    std::uint16_t* historyValue;
    std::uint16_t* historyTotalCount;
    std::uint16_t* historyHitCount;
    Relaxed<std::int64_t> startTime;
    Relaxed<std::int64_t> timeTarget;
    Relaxed<std::int64_t> timeLimit;
    int depthLimit;               // last iteration to search, 0 for none
    std::uint64_t nodeLimit;      // nodes of all threads to stop at, 0 for none
    // Must be a power of two minus one for an even spacing: with 1023 the test holds at 0, 1024,
    // 2048 and so on.
    std::uint64_t checkTimeMask;  // the clock is read when nodeCount & mask is 0
    std::int64_t finishTime;
    Relaxed<std::int64_t> timestamp;
    std::int64_t startTimeProcess;
    std::int64_t finishTimeProcess;
    Relaxed<std::uint64_t> tbHits;
    SearchEventHandler searchEventHandler;
    Relaxed<int> searchStatus;
    // Indexed by colour. setDrawScore keeps the two entries opposite: 25 for White stores -25 for
    // Black.
    int drawScore[2];
    std::uint8_t easyMove;
    std::uint8_t bestMoveChanged;
    Relaxed<std::uint8_t> terminateSearch;
    Relaxed<std::uint8_t> ponderMode;
    Relaxed<std::uint8_t> stopAtPonderhit;
    Relaxed<std::uint8_t> rootFailLow;
    int previousIterationValue;
    int expectedScore;
    std::uint64_t pvOutputCount;
    int threadNumber;
};

// ---------------------------------------------------------------- Movelist

constexpr int MAX_MOVES = 250;
constexpr int MAX_SAVED_TARGETS = 16;

struct TargetSet {
    int square;
    Bitboard targets;
};

struct Movelist {
    // Plain pointers to records kept elsewhere, which must outlive the list.
    Position* position;
    PlyInfo* plyInfo;
    Move hashMove;
    // One slot more than the capacity: capture insertion writes a sentinel
    // behind the last move.
    Move moves[MAX_MOVES + 1];
    Move badCaptures[MAX_MOVES];
    std::uint8_t killerOffered[4];
    TargetSet savedTargets[MAX_SAVED_TARGETS];
    int numberOfMoves;
    int numberOfBadCaptures;
    int nextMove;
    int currentStage;
    int numberOfSavedTargets;
    std::uint16_t* historyValue;
};

#endif
