// Finds the magic multipliers of the slider lookup and prints them as the two
// C++ arrays that board/bitboard.cpp holds. Every index has a fixed width:
// 12 bits for rooks (shift 52) and 9 bits for bishops (shift 55), on every
// square. A multiplier is accepted when no two occupancies with different
// attack sets share an index; occupancies with equal attack sets may.
//
// The search is deterministic (own generator, fixed seed), so a rerun prints
// the same numbers. Attack sets come from walking the rays here, not from the
// engine's tables, which are built from this program's output.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "generators/xorshift.h"

namespace {

using Bitboard = std::uint64_t;

constexpr int ROOK_SHIFT = 52;
constexpr int BISHOP_SHIFT = 55;

struct Direction {
    int fileStep;
    int rankStep;
};

constexpr Direction rookDirections[4] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
constexpr Direction bishopDirections[4] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};

bool onBoard(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }
Bitboard bitOf(int file, int rank) { return Bitboard{1} << (rank * 8 + file); }

// The squares whose occupancy can change the attack set: each ray without
// its last square, since a piece there blocks nothing further.
Bitboard relevantSquares(int square, const Direction (&directions)[4]) {
    Bitboard mask = 0;
    for (const Direction& d : directions) {
        int f = square % 8 + d.fileStep;
        int r = square / 8 + d.rankStep;
        while (onBoard(f + d.fileStep, r + d.rankStep)) {
            mask |= bitOf(f, r);
            f += d.fileStep;
            r += d.rankStep;
        }
    }
    return mask;
}

// Along each ray up to and including the first occupied square.
Bitboard attackSet(int square, Bitboard occupancy, const Direction (&directions)[4]) {
    Bitboard attacks = 0;
    for (const Direction& d : directions) {
        int f = square % 8 + d.fileStep;
        int r = square / 8 + d.rankStep;
        while (onBoard(f, r)) {
            attacks |= bitOf(f, r);
            if (occupancy & bitOf(f, r)) break;
            f += d.fileStep;
            r += d.rankStep;
        }
    }
    return attacks;
}

Xorshift64 generator{0x9E3779B97F4A7C15ULL};

// Multipliers with few bits set spread the occupancy bits best.
std::uint64_t sparseRandom() {
    return nextRandom(&generator) & nextRandom(&generator) & nextRandom(&generator);
}

int bitCount(std::uint64_t value) {
    int count = 0;
    for (; value != 0; value &= value - 1) count++;
    return count;
}

std::uint64_t findMagic(int square, const Direction (&directions)[4], int shift) {
    const Bitboard mask = relevantSquares(square, directions);
    std::vector<Bitboard> occupancies;
    std::vector<Bitboard> attacks;
    // Every subset of the mask (carry-rippler enumeration).
    Bitboard subset = 0;
    do {
        occupancies.push_back(subset);
        attacks.push_back(attackSet(square, subset, directions));
        subset = (subset - mask) & mask;
    } while (subset != 0);

    const std::size_t tableSize = std::size_t{1} << (64 - shift);
    std::vector<Bitboard> table(tableSize);
    std::vector<std::uint32_t> usedInTrial(tableSize, 0);
    for (std::uint32_t trial = 1;; trial++) {
        const std::uint64_t magic = sparseRandom();
        // Cheap rejection: the top byte of mask × magic must be well mixed.
        if (bitCount((mask * magic) & 0xFF00000000000000ULL) < 6) continue;
        bool fits = true;
        for (std::size_t i = 0; i < occupancies.size() && fits; i++) {
            const std::size_t index = static_cast<std::size_t>((occupancies[i] * magic) >> shift);
            if (usedInTrial[index] != trial) {
                usedInTrial[index] = trial;
                table[index] = attacks[i];
            } else if (table[index] != attacks[i]) {
                fits = false;
            }
        }
        if (fits) return magic;
    }
}

void printArray(const char* name, const Direction (&directions)[4], int shift) {
    std::printf("const std::uint64_t %s[64] = {\n", name);
    for (int square = 0; square < 64; square++) {
        const std::uint64_t magic = findMagic(square, directions, shift);
        std::printf("%s0x%016" PRIx64 "ULL,%s", square % 4 == 0 ? "    " : " ", magic,
                    square % 4 == 3 ? "\n" : "");
    }
    std::printf("};\n");
}

}  // namespace

int main() {
    printArray("magicRookNumber", rookDirections, ROOK_SHIFT);
    printArray("magicBishopNumber", bishopDirections, BISHOP_SHIFT);
    return 0;
}
