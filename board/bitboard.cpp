/*
 * Fills the lookup tables behind the header's inline functions in a chain of small steps, where
 * later steps read what earlier ones wrote. Single-square masks come first, then distance, file
 * and rank masks, and from these the empty-board moves and the lines between squares. Slider
 * attacks are first found by walking lanes square by square, and the magic tables are then filled
 * from those lane results, so both lookups answer from the same source. Several steps only OR bits
 * in and rely on the globals starting at zero. The distance and flood queries at the end read the
 * finished tables, so initializeModuleBitboard() has to complete before they are used.
 */
#include "board/bitboard.h"

#include <cstring>

Bitboard minValue[64];
Bitboard maxValue[64];
std::int8_t highestBit[65536];
std::uint8_t numSetBits[65536];
std::uint8_t rankOverlay[65536];
// Indexed by 16-bit chunk of the board and by that chunk's value, so getSetSquares can list a
// whole set with at most four copies instead of a bit scan per square.
SetSquaresInfo setSquares[4][65536];

Bitboard squaresOfFile[8];
Bitboard squaresOfRank[8];
Bitboard lightSquares;
Bitboard darkSquares;
Bitboard nonA;
Bitboard nonH;
Bitboard border;
Bitboard promotionCandidates[2];

Bitboard generalMoves[15][64];
// Filled for both orders of a pair, so the two indexes may be swapped. Pairs that share no rank,
// file or diagonal keep the empty set, as do neighbouring squares.
Bitboard squaresBetween[64][64];
// Unlike squaresBetween this depends on the order of the indexes: the target comes first, and the
// set holds the squares beyond it as seen from the origin.
Bitboard squaresBehind[64][64];
Bitboard castlings[2][16][256];
Bitboard squaresAbove[2][64];
Bitboard squaresBelow[2][64];
Bitboard squaresInDistance[8][64];
Bitboard squaresInTaxiDistance[15][64];

Bitboard preMaskRook[64];
Bitboard preMaskBishop[64];
// Each record keeps the premask, the multiplier and the moves together. A rook record has 4096
// move sets of 8 bytes, 32 KB per square and about 2 MB for the board; a bishop record has 512, or
// 4 KB per square.
MagicSquareInfo<ROOK_MAGIC_INDEXES> magicSquareInfoRook[64];
MagicSquareInfo<BISHOP_MAGIC_INDEXES> magicSquareInfoBishop[64];

int hLaneNumber[64];
int vLaneNumber[64];
int uLaneNumber[64];
int dLaneNumber[64];
SquareLaneInfo squareLaneInfo[64];
// Repeats the lane numbers and the four lane tables per square, so that getRookMoves and
// getBishopMoves find all they need in one record. A change to hlane, vlane, ulane or dlane has to
// reach this copy too.
ObstacleSquareInfo obsi[64];
Bitboard hlane[64][256];
Bitboard vlane[64][256];
Bitboard ulane[64][256];
Bitboard dlane[64][256];

// Printed by generators/magicgen: for every square, no two occupancies of
// the premask with different attack sets share an index of the fixed width.
// clang-format off
const std::uint64_t magicRookNumber[64] = {
    0x1080004008801020ULL, 0x0840092002c03000ULL, 0x0408080040206400ULL, 0x1200020044042009ULL,
    0x0200042008100200ULL, 0x0480088004002600ULL, 0x20801100d8080882ULL, 0x030004420a218100ULL,
    0x12a0800040008020ULL, 0x8208404000200010ULL, 0x0200500020040130ULL, 0x1108200810224c80ULL,
    0x9030008841000810ULL, 0x0422800214028008ULL, 0x0840300100004081ULL, 0x4220081200c20023ULL,
    0x4080000821104000ULL, 0x0121a10408824002ULL, 0x0001060010205600ULL, 0x0010600204091040ULL,
    0x0100220016000402ULL, 0x0800408004020041ULL, 0x00051004b2100810ULL, 0x00122840008015a1ULL,
    0x2800c80090001002ULL, 0x0a48916020003814ULL, 0x1404388239040004ULL, 0x04a0500200060010ULL,
    0x8000100118000840ULL, 0x001c00240048d002ULL, 0x0042000080420100ULL, 0x0000010028009046ULL,
    0x2140401298080040ULL, 0x08000c20c0400241ULL, 0x008220810010c940ULL, 0x28100012001c1808ULL,
    0x0400880004034016ULL, 0x0940042801440008ULL, 0x0000006116043100ULL, 0x5000048005006002ULL,
    0x1281412110200800ULL, 0x0008830024010042ULL, 0x2000042400801200ULL, 0x8220400402442080ULL,
    0x2200022001401400ULL, 0x0002001580081010ULL, 0x00405102804004e2ULL, 0x0430004c10220001ULL,
    0x0100100800a30210ULL, 0x4000200140025410ULL, 0x1021000884410008ULL, 0x04000800043a2008ULL,
    0x0128000900840050ULL, 0x0000104008020088ULL, 0x4400010002028288ULL, 0x80020080013a0040ULL,
    0x000a20c100108001ULL, 0x2000202900409112ULL, 0x0420000502441209ULL, 0x0002081200204002ULL,
    0x1000100a22001582ULL, 0x8001815001820006ULL, 0x98801290500800a4ULL, 0x6090040021004882ULL,
};
const std::uint64_t magicBishopNumber[64] = {
    0x0c11011208004003ULL, 0x0810150e1804c020ULL, 0x008c0014000c0100ULL, 0x10020a0104101110ULL,
    0x004e04a203040020ULL, 0x04048921a0860600ULL, 0x2440101500214c54ULL, 0x000c030410240200ULL,
    0x0080028042009680ULL, 0x008220044042800cULL, 0x8000212204005104ULL, 0x0810222020202080ULL,
    0x0020208228023808ULL, 0x8208122402044000ULL, 0x0004002012101000ULL, 0x000140132500804cULL,
    0x0684142000708012ULL, 0x0024808021001020ULL, 0x000424004102020cULL, 0x0604801028820000ULL,
    0x2022000420040040ULL, 0x0400400080504000ULL, 0x4014480032001000ULL, 0x0020240017010011ULL,
    0x000a202008200041ULL, 0x4018020000202065ULL, 0x0008224800910044ULL, 0x0140040006020908ULL,
    0x80a002002b010880ULL, 0x4004048203008080ULL, 0x0148001ca2004102ULL, 0x000090900034c108ULL,
    0x00008048e40c0020ULL, 0x0000820108200c20ULL, 0x0242010a01090a01ULL, 0x4102220280080080ULL,
    0x0944040400031010ULL, 0x1021020480800808ULL, 0x8402206520408040ULL, 0x00080021c000080aULL,
    0x200011507808a021ULL, 0x0802805006001480ULL, 0x1001002080400480ULL, 0x0002002008000020ULL,
    0x003016020c000032ULL, 0x8008300086810208ULL, 0x0010100160400884ULL, 0x0003141080441a08ULL,
    0x1240128800450250ULL, 0x4640818290008104ULL, 0x8421008e0a548004ULL, 0x0060232042002006ULL,
    0x1020020310048000ULL, 0x0001080208004c00ULL, 0x0010029090104058ULL, 0x0080c20421420021ULL,
    0x5000110048200102ULL, 0x006a004008201106ULL, 0x0090860806080c70ULL, 0x818000100c060200ULL,
    0x50000000008a1204ULL, 0x5000001020880041ULL, 0x8120101148804180ULL, 0x0820040400440021ULL,
};
// clang-format on

namespace {

bool isInitialized = false;

// Checks the number only. A step across the board's side edge still passes, as h1 + 1 = 8 is a2,
// so callers that add offsets need a separate test for wrapping.
bool isOnBoard(int square) { return square >= 0 && square < 64; }

// ---------------------------------------------------------------- steps

void initializeSingleSquares() {
    for (int square = 0; square < 64; square++) {
        minValue[square] = Bitboard{1} << square;
        maxValue[square] = ~minValue[square];
    }
}

// Tries all 16 bits of each possible chunk value. For 0x0105 the highest bit is 8, the count is 3
// and the overlay is 0x05 | 0x01 = 0x05. The value 0 gives a highest bit of -1, which is why that
// table is signed.
void initializeChunkTables() {
    for (int value = 0; value < 65536; value++) {
        int highest = -1;
        int count = 0;
        for (int bit = 0; bit < 16; bit++) {
            if (value & (1 << bit)) {
                highest = bit;
                count++;
            }
        }
        highestBit[value] = static_cast<std::int8_t>(highest);
        numSetBits[value] = static_cast<std::uint8_t>(count);
        // A chunk spans two ranks; folding the upper byte onto the lower leaves one bit per file.
        rankOverlay[value] = static_cast<std::uint8_t>((value & 0xFF) | (value >> 8));
    }
}

// The sets are cumulative: a square at king distance 3 enters rows 3 to 7, so row d holds
// everything up to distance d, the centre included. The last rows, 7 and 14, are the largest king
// and taxi distances on the board, so they hold all 64 squares.
void initializeDistanceRings() {
    for (int square = 0; square < 64; square++) {
        for (int other = 0; other < 64; other++) {
            for (int d = _taxiDistance[square][other]; d < 15; d++) {
                squaresInTaxiDistance[d][square] |= minValue[other];
            }
            for (int d = _distance[square][other]; d < 8; d++) {
                squaresInDistance[d][square] |= minValue[other];
            }
        }
    }
}

void initializeFilesRanksAndColors() {
    for (int square = 0; square < 64; square++) {
        squaresOfFile[file(square)] |= minValue[square];
        squaresOfRank[rank(square)] |= minValue[square];
        // a1 has the sum 0 and is dark; h1 has the sum 7 and is light.
        if ((file(square) + rank(square)) % 2 != 0) {
            lightSquares |= minValue[square];
        } else {
            darkSquares |= minValue[square];
        }
    }
}

void initializeEdgeMasks() {
    // The rank from which one more step promotes, so it differs by colour. Needs the rank masks of
    // the previous step.
    promotionCandidates[WHITE] = squaresOfRank[RANK_7];
    promotionCandidates[BLACK] = squaresOfRank[RANK_2];
    nonA = ~squaresOfFile[FILE_A];
    nonH = ~squaresOfFile[FILE_H];
    border = squaresOfFile[FILE_A] | squaresOfFile[FILE_H] | squaresOfRank[RANK_1] |
             squaresOfRank[RANK_8];
}

// The squares at the given offsets that exist and lie within the distance.
Bitboard getJumpTargets(int square, const int (&offsets)[8], int maximumDistance) {
    Bitboard targets = EMPTY_BITBOARD;
    for (int offset : offsets) {
        const int target = square + offset;
        // The distance test removes offsets that wrapped round the side of the board. A knight on
        // g1 (6) with offset 10 lands on 16, which is a3, six files away and so beyond the limit
        // of 2.
        if (isOnBoard(target) && _distance[square][target] <= maximumDistance) {
            targets |= minValue[target];
        }
    }
    return targets;
}

// Along each step until the board ends or the line leaves the square's
// rank and file (straight) resp. its diagonals.
Bitboard getLineTargets(int square, const int (&steps)[4], bool diagonal) {
    Bitboard targets = EMPTY_BITBOARD;
    for (int step : steps) {
        for (int target = square + step, n = 1; n <= 7; target += step, n++) {
            if (!isOnBoard(target)) break;
            const bool onLine =
                diagonal ? _horizontalDistance[square][target] == _verticalDistance[square][target]
                         : (file(target) == file(square) || rank(target) == rank(square));
            // A wrapped step stays on the board by number but leaves the line: a rook on h1
            // stepping by 1 comes to a2, which shares neither file nor rank with h1. A bishop
            // there stepping by 9 comes to a3, 7 files but only 2 ranks away.
            if (!onLine) break;
            targets |= minValue[target];
        }
    }
    return targets;
}

void initializeGeneralMoves() {
    static const int kingOffsets[8] = {1, -1, 7, -7, 8, -8, 9, -9};
    static const int knightOffsets[8] = {6, -6, 10, -10, 15, -15, 17, -17};
    static const int rookSteps[4] = {1, -1, 8, -8};
    static const int bishopSteps[4] = {7, -7, 9, -9};
    for (int square = 0; square < 64; square++) {
        generalMoves[KING][square] = getJumpTargets(square, kingOffsets, 1);
        generalMoves[KNIGHT][square] = getJumpTargets(square, knightOffsets, 2);
        generalMoves[ROOK][square] = getLineTargets(square, rookSteps, false);
        generalMoves[BISHOP][square] = getLineTargets(square, bishopSteps, true);
        // Reads the two rows just written, so the rook and bishop lines have to come first.
        generalMoves[QUEEN][square] = generalMoves[ROOK][square] | generalMoves[BISHOP][square];

        // Pawn rows hold the capture squares only; getPawnAdvances computes forward steps from the
        // occupancy. The file tests stop captures from wrapping round the side, and the board test
        // leaves the set empty for a pawn on its last rank.
        Bitboard white = EMPTY_BITBOARD;
        Bitboard black = EMPTY_BITBOARD;
        if (file(square) != FILE_A) {
            if (isOnBoard(square + 7)) white |= minValue[square + 7];
            if (isOnBoard(square - 9)) black |= minValue[square - 9];
        }
        if (file(square) != FILE_H) {
            if (isOnBoard(square + 9)) white |= minValue[square + 9];
            if (isOnBoard(square - 7)) black |= minValue[square - 7];
        }
        generalMoves[WHITE_PAWN][square] = white;
        generalMoves[BLACK_PAWN][square] = black;
    }
}

void initializeLines() {
    for (int origin = 0; origin < 64; origin++) {
        Bitboard targets = generalMoves[QUEEN][origin];
        int target;
        while ((target = getNextSquare(&targets)) != NO_SQUARE) {
            // The queen's empty-board targets are exactly the aligned squares, so the division
            // leaves no remainder. From a1 (0) to d4 (27) the distance is 3 and the step 9, which
            // puts b2 (9) and c3 (18) between them.
            const int step = (target - origin) / _distance[origin][target];
            for (int square = origin + step; square != target; square += step) {
                squaresBetween[origin][target] |= minValue[square];
            }
            // Continues with the same step past the target: for a1 to d4 that is e5, f6, g7 and
            // h8, after which 72 is off the board. Requiring distance 1 between successive squares
            // also ends the walk at a side edge, where the number alone would run on into another
            // rank.
            for (int previous = target, square = target + step;
                 isOnBoard(square) && _distance[previous][square] == 1;
                 previous = square, square += step) {
                squaresBehind[target][origin] |= minValue[square];
            }
        }
    }
}

void initializeLaneNumbers() {
    for (int square = 0; square < 64; square++) {
        const int f = file(square);
        const int r = rank(square);
        hLaneNumber[square] = r;
        vLaneNumber[square] = 8 + f;
        // The difference f - r is constant along an a1-h8 diagonal and runs from -7 to 7, giving
        // lanes 16 to 30. The sum f + r is constant along an h1-a8 diagonal and runs from 0 to 14,
        // giving lanes 31 to 45. No two lanes share a number.
        uLaneNumber[square] = 23 + f - r;
        dLaneNumber[square] = 31 + f + r;

        SquareLaneInfo& info = squareLaneInfo[square];
        info.laneNumber[RANK_LANE] = hLaneNumber[square];
        info.laneNumber[FILE_LANE] = vLaneNumber[square];
        info.laneNumber[A1H8_LANE] = uLaneNumber[square];
        info.laneNumber[H1A8_LANE] = dLaneNumber[square];
        // Each square needs a bit of its own within its lane, and the file or the rank supplies
        // it. For e4 (f = 4, r = 3) the rank lane is 3 with mask 0x08, the file lane 12 with 0x10,
        // the a1-h8 lane 24 with 0x10 and the h1-a8 lane 38 with 0x08. Note that the rank byte
        // runs from file h at bit 0 to file a at bit 7, the reverse of the order in a Bitboard.
        info.setMask[RANK_LANE] = static_cast<std::uint8_t>(1 << (7 - f));
        info.setMask[FILE_LANE] = static_cast<std::uint8_t>(1 << (7 - r));
        info.setMask[A1H8_LANE] = static_cast<std::uint8_t>(1 << (7 - r));
        info.setMask[H1A8_LANE] = static_cast<std::uint8_t>(1 << r);
        for (int lane = 0; lane < 4; lane++) {
            info.clearMask[lane] = static_cast<std::uint8_t>(~info.setMask[lane]);
        }
    }
}

// The squares a slider on the square reaches along one lane in both
// directions for the lane's obstacle byte.
Bitboard getLaneMoves(int square, int laneKind, unsigned obstacles) {
    // Indexed by lane kind: the file and rank change of one step. The outer loop negates both for
    // the opposite direction.
    static const int fileSteps[4] = {1, 0, 1, 1};
    static const int rankSteps[4] = {0, 1, 1, -1};
    Bitboard moves = EMPTY_BITBOARD;
    for (int direction = 1; direction >= -1; direction -= 2) {
        int f = file(square) + direction * fileSteps[laneKind];
        int r = rank(square) + direction * rankSteps[laneKind];
        for (; f >= 0 && f < 8 && r >= 0 && r < 8;
             f += direction * fileSteps[laneKind], r += direction * rankSteps[laneKind]) {
            const int target = getSquare(f, r);
            moves |= minValue[target];
            // The blocker is added before the walk stops, so it counts as reached whatever its
            // colour. The walk begins one step away, so the slider's own bit in the byte has no
            // effect, and bits that match no square of a short diagonal are ignored. With only g4
            // set, a rook on e4 reaches f4 and g4 on one side and d4 to a4 on the other.
            if (obstacles & squareLaneInfo[target].setMask[laneKind]) break;
        }
    }
    return moves;
}

void initializeLaneMasks() {
    for (int square = 0; square < 64; square++) {
        for (unsigned obstacles = 0; obstacles < 256; obstacles++) {
            hlane[square][obstacles] = getLaneMoves(square, RANK_LANE, obstacles);
            vlane[square][obstacles] = getLaneMoves(square, FILE_LANE, obstacles);
            ulane[square][obstacles] = getLaneMoves(square, A1H8_LANE, obstacles);
            dlane[square][obstacles] = getLaneMoves(square, H1A8_LANE, obstacles);
        }
        // These copies must follow the four tables above, and the lane numbers have to be set
        // already. getRookMoves and getBishopMoves work from here on, which the magic tables
        // depend on.
        ObstacleSquareInfo& info = obsi[square];
        std::memcpy(info.laneNumber, squareLaneInfo[square].laneNumber, sizeof info.laneNumber);
        std::memcpy(info.moves[RANK_LANE], hlane[square], sizeof hlane[square]);
        std::memcpy(info.moves[FILE_LANE], vlane[square], sizeof vlane[square]);
        std::memcpy(info.moves[A1H8_LANE], ulane[square], sizeof ulane[square]);
        std::memcpy(info.moves[H1A8_LANE], dlane[square], sizeof dlane[square]);
    }
}

void initializeCastlings() {
    // Here bit f stands for file f, as getCastlingMoves cuts the byte straight out of the
    // occupancy; the lanes' rank bytes use the opposite order and cannot serve as this index.
    constexpr unsigned shortPassage = 0x60;  // files f and g
    constexpr unsigned longPassage = 0x0E;   // files b, c and d
    for (int rights = 0; rights < 16; rights++) {
        for (unsigned backRank = 0; backRank < 256; backRank++) {
            const bool shortFree = (backRank & shortPassage) == 0;
            const bool longFree = (backRank & longPassage) == 0;
            Bitboard white = EMPTY_BITBOARD;
            Bitboard black = EMPTY_BITBOARD;
            // Only the rights and the empty passage are tested, not whether king and rook stand at
            // home. With a1, e1 and h1 occupied the byte is 0x91 and both passages are free; a
            // knight on g1 makes it 0xD1, and only C1 remains.
            if ((rights & WHITE_00) && shortFree) white |= minValue[G1];
            if ((rights & WHITE_000) && longFree) white |= minValue[C1];
            if ((rights & BLACK_00) && shortFree) black |= minValue[G8];
            if ((rights & BLACK_000) && longFree) black |= minValue[C8];
            castlings[WHITE][rights][backRank] = white;
            castlings[BLACK][rights][backRank] = black;
        }
    }
}

// Above means further forward for the colour in question, so Black's sets are White's exchanged.
// Squares on the same rank belong to neither.
void initializeAboveAndBelow() {
    for (int square = 0; square < 64; square++) {
        for (int other = 0; other < 64; other++) {
            if (rank(other) > rank(square)) {
                squaresAbove[WHITE][square] |= minValue[other];
                squaresBelow[BLACK][square] |= minValue[other];
            } else if (rank(other) < rank(square)) {
                squaresBelow[WHITE][square] |= minValue[other];
                squaresAbove[BLACK][square] |= minValue[other];
            }
        }
    }
}

void initializeSetSquares() {
    for (int chunk = 0; chunk < 4; chunk++) {
        for (int value = 0; value < 65536; value++) {
            SetSquaresInfo& info = setSquares[chunk][value];
            info.count = 0;
            // Counting down puts the highest square first, the order getNextSquare also gives
            // within a chunk. Chunk 2 with value 0x0005 yields the squares 34 and 32 and a count
            // of 2; the unused entries stay zero.
            for (int bit = 15; bit >= 0; bit--) {
                if (value & (1 << bit)) {
                    info.square[info.count++] = static_cast<std::uint8_t>(16 * chunk + bit);
                }
            }
        }
    }
}

void initializePremasks() {
    for (int square = 0; square < 64; square++) {
        // A slider reaches the last square of a line whether or not it is occupied, so that square
        // need not be part of the index. A rook on an edge still needs the squares along that
        // edge, hence exclusions per square: a1 keeps b1 to g1 and a2 to a7, the maximum of 12.
        // For a bishop the whole border can go, leaving at most 9 squares, as on e4.
        preMaskRook[square] = generalMoves[ROOK][square] & ~getPremaskExclusions(square);
        preMaskBishop[square] = generalMoves[BISHOP][square] & ~border;
    }
}

// Filled per square, then copied into the square's record.
Bitboard magicMoveBuffer[ROOK_MAGIC_INDEXES];

// Visits every subset of the premask (small premasks several times over)
// and stores its attack set, computed over the lanes, at its magic index.
template <typename LaneLookup>
void fillMagicMoveBuffer(int square, Bitboard preMask, std::uint64_t magicNumber, int shift,
                         int indexes, LaneLookup laneMoves) {
    int premaskSquares[12];
    int length = 0;
    Bitboard remaining = preMask;
    // Lists the premask's squares so that bit k of a subset number can stand for the k-th of them.
    while (remaining != EMPTY_BITBOARD && length < 12) {
        premaskSquares[length++] = getNextSquare(&remaining);
    }

    // The buffer is shared by all squares and both pieces. Without clearing, slots that no
    // occupancy reaches would carry moves of the previous fill into this square's record.
    std::memset(magicMoveBuffer, 0, sizeof(Bitboard) * static_cast<std::size_t>(indexes));
    std::uint8_t obstacles[NUMBER_OF_LANES];
    // 4096 is 2 to the 12th, enough for the largest premask. Bits at or above the length select
    // nothing, so a 10-square premask sees each subset 4 times and writes the same value each
    // time.
    for (int subset = 0; subset < 4096; subset++) {
        Bitboard occupancy = EMPTY_BITBOARD;
        for (int k = 0; k < length; k++) {
            if (subset & (1 << k)) occupancy |= minValue[premaskSquares[k]];
        }
        calculateObstacles(occupancy, obstacles);
        // Must be the same formula as in getMagicRookMoves and getMagicBishopMoves, or lookups
        // would read other slots than those filled here. The shift keeps the top 12 or 9 bits of
        // the product, so the index stays below the table's size.
        const std::uint64_t index = ((occupancy & preMask) * magicNumber) >> shift;
        // Stores without comparing with what is there, so the result depends on the magic number:
        // subsets that share an index must have equal attack sets. A changed number or shift has
        // to keep that property.
        magicMoveBuffer[index] = laneMoves(square, obstacles);
    }
}

void initializeMagicRookMoves(int square) {
    fillMagicMoveBuffer(square, preMaskRook[square], magicRookNumber[square], ROOK_MAGIC_SHIFT,
                        ROOK_MAGIC_INDEXES, getRookMoves);
}

void initializeMagicBishopMoves(int square) {
    fillMagicMoveBuffer(square, preMaskBishop[square], magicBishopNumber[square],
                        BISHOP_MAGIC_SHIFT, BISHOP_MAGIC_INDEXES, getBishopMoves);
}

void initializeMagicTables() {
    for (int square = 0; square < 64; square++) {
        MagicSquareInfo<ROOK_MAGIC_INDEXES>& rook = magicSquareInfoRook[square];
        initializeMagicRookMoves(square);
        rook.preMask = preMaskRook[square];
        rook.magicNumber = magicRookNumber[square];
        // The copy has to happen before the bishop fill below, which reuses the same buffer.
        std::memcpy(rook.moves, magicMoveBuffer, sizeof rook.moves);

        MagicSquareInfo<BISHOP_MAGIC_INDEXES>& bishop = magicSquareInfoBishop[square];
        initializeMagicBishopMoves(square);
        bishop.preMask = preMaskBishop[square];
        bishop.magicNumber = magicBishopNumber[square];
        std::memcpy(bishop.moves, magicMoveBuffer, sizeof bishop.moves);
    }
}

}  // namespace

// ---------------------------------------------------------------- module

int initializeModuleBitboard() {
    if (isInitialized) return 0;
    // Raised before the tables are filled, so a second call returns at once even while the first
    // is still running. The first call has to finish before other threads read the tables.
    isInitialized = true;

    // Comes first because later steps, and getNextSquare too, take their single-square masks from
    // here.
    initializeSingleSquares();
    initializeChunkTables();
    initializeDistanceRings();
    initializeFilesRanksAndColors();
    initializeEdgeMasks();
    initializeGeneralMoves();
    initializeLines();
    initializeLaneNumbers();
    initializeLaneMasks();
    initializeCastlings();
    initializeAboveAndBelow();
    initializeSetSquares();
    // Needs the general moves, the border and the file and rank masks. The magic step after it
    // reads these premasks as well as the lane tables.
    initializePremasks();
    initializeMagicTables();
    return 0;
}

int testModuleBitboard() { return 0; }

// Each byte holds one rank, so reversing the bytes swaps the ranks and keeps the files: a1 (0)
// becomes a8 (56). Applying it twice restores the set.
Bitboard getFlippedBitboard(Bitboard bitboard) { return __builtin_bswap64(bitboard); }

int getFloodValue(int square, Bitboard targets, Bitboard passable) {
    // The starting square is removed, so a target there does not count as reached, nor does a
    // target that is not passable.
    const Bitboard goals = targets & passable & maxValue[square];
    Bitboard reached = minValue[square];
    for (int steps = 1;; steps++) {
        Bitboard next = reached;
        floodBoard(&next);
        // floodBoard drops squares without a neighbour in the set, so the old region is added
        // back; the start thus stays in even when it is not passable itself. The region either
        // grows or the loop ends, so it always terminates. Walled in completely, the answer is 1,
        // and the result alone does not tell a reached goal from a halt.
        next = reached | (next & passable);
        if ((next & goals) != EMPTY_BITBOARD || next == reached) return steps;
        reached = next;
    }
}

int getMinimumDistance(Bitboard set, int square) {
    for (int d = 1; d <= 7; d++) {
        // The sets grow with d, so the first one to meet the set gives the answer. The search
        // starts at 1 and that set includes the centre, so a set holding the square itself gives
        // 1.
        if ((set & squaresInDistance[d][square]) != EMPTY_BITBOARD) return d;
    }
    return 0;
}

int getMaximumDistance(Bitboard set, int square) {
    for (int d = 7; d >= 1; d--) {
        // A square outside the set for d - 1 is at least d away, and the larger values have
        // already failed, so the distance is exactly d. A set holding only the square itself gives
        // 0.
        if ((set & ~squaresInDistance[d - 1][square]) != EMPTY_BITBOARD) return d;
    }
    return 0;
}

// An edge is excluded only when the square does not lie on it. For a1 that removes file h and rank
// 8, for e4 all four edges.
Bitboard getPremaskExclusions(int square) {
    Bitboard exclusions = EMPTY_BITBOARD;
    if (file(square) != FILE_A) exclusions |= squaresOfFile[FILE_A];
    if (file(square) != FILE_H) exclusions |= squaresOfFile[FILE_H];
    if (rank(square) != RANK_1) exclusions |= squaresOfRank[RANK_1];
    if (rank(square) != RANK_8) exclusions |= squaresOfRank[RANK_8];
    return exclusions;
}
