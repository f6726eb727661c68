// Times making and unmaking moves, the check test and the legality test
// after a move, over the pseudo-legal moves of a few middlegame positions.
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/bench_support.h"
#include "board/bitboard.h"
#include "board/position.h"
#include "board/types.h"
#include "frontend/corvane.h"

namespace {

// Every pseudo-legal move by brute force: the bench must not depend on the
// move generator it is meant to compare against.
std::vector<Move> pseudoLegalMoves(const Position& position) {
    std::vector<Move> moves;
    const int us = position.activeColor;
    const Bitboard own = position.piecesOfColor[us];
    const Bitboard enemy = position.piecesOfColor[opponent(us)];
    for (int from = 0; from < 64; from++) {
        const int code = position.piece[from];
        if (code == NO_PIECE || pieceColor(code) != us) continue;
        // Drops the squares held by the mover's own pieces. Moves that leave the king in check
        // stay in, since the legality test is one of the things being timed.
        Bitboard targets = getMoves(from, code, position.allPieces) & ~own;
        if (pieceIsPawn(code)) {
            // For a pawn, generalMoves holds the diagonal captures. Those without an enemy piece
            // are removed and the pushes stay: with d5 empty and an enemy on f5, a white pawn on
            // e4 loses d5 but keeps f5.
            targets &= ~(generalMoves[code][from] & ~enemy);
            if (position.enPassantSquare != NO_SQUARE) {
                // The en passant square is empty, so the line above has just removed it; it comes
                // back if this pawn attacks it.
                targets |= generalMoves[code][from] & minValue[position.enPassantSquare];
            }
        }
        int to;
        // Each call takes the returned square out of the set, so the loop ends once the set is
        // empty.
        while ((to = getNextSquare(&targets)) != NO_SQUARE) {
            // Testing both end ranks without regard to colour is enough, as a pawn can only reach
            // the one ahead of it. Such a move is entered four times, once per promotion piece.
            if (pieceIsPawn(code) && (rank(to) == RANK_1 || rank(to) == RANK_8)) {
                for (int newPiece : {QUEEN, ROOK, BISHOP, KNIGHT}) {
                    moves.push_back(getPackedMove(from, to, newPiece));
                }
            } else {
                moves.push_back(getOrdinaryMove(from, to));
            }
        }
    }
    return moves;
}

// Holding the Variation by pointer keeps its address fixed while the vector of samples grows, and
// makes a Sample movable but not copyable.
struct Sample {
    std::unique_ptr<Variation> variation;
    std::vector<Move> moves;
};

template <typename Operation>
void measure(const char* name, std::vector<Sample>& samples, int rounds, Operation operation) {
    std::uint64_t checksum = 0, calls = 0;
    const Clock::time_point start = Clock::now();
    for (int round = 0; round < rounds; round++) {
        for (Sample& sample : samples) {
            Variation* variation = sample.variation.get();
            // Saves the ply state that unmaking a move relies on. Once per sample and round is
            // enough, because each operation must leave the position as it found it; one that did
            // not would spoil all later moves.
            initializePlyInfo(variation);
            for (Move move : sample.moves) checksum += operation(variation, move);
            // The samples have lists of different lengths, so moves are counted as they are run
            // and the result is a time per move, not per position.
            calls += sample.moves.size();
        }
    }
    const double nanoseconds = secondsSince(start) * 1e9 / static_cast<double>(calls);
    std::printf("%-32s %7.2f ns/move  (checksum %016" PRIx64 ")\n", name, nanoseconds, checksum);
}

}  // namespace

int main() {
    initializeGeometryTables();
    initializeModules();

    const char* const fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
        "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 0 8",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    };
    std::vector<Sample> samples;
    for (const char* fen : fens) {
        Sample sample{std::make_unique<Variation>(), {}};
        initializeVariation(sample.variation.get(), fen);
        sample.moves = pseudoLegalMoves(sample.variation->singlePosition);
        samples.push_back(std::move(sample));
    }

    const int rounds = 200000;
    // The key is read between making and unmaking: it then depends on the move and feeds the
    // checksum. Unmaking follows even when the result is nonzero, as a rejected move has to be
    // taken back too.
    measure("makeMoveFast + unmakeLastMove", samples, rounds, [](Variation* variation, Move move) {
        const int result = makeMoveFast(variation, move);
        const std::uint64_t key = variation->singlePosition.hashValue;
        unmakeLastMove(variation);
        return key + static_cast<std::uint64_t>(result);
    });
    // Differs from the measurement above only in the make function, so the gap between the two
    // times is the extra cost of makeMove.
    measure("makeMove + unmakeLastMove", samples, rounds, [](Variation* variation, Move move) {
        const int result = makeMove(variation, move);
        const std::uint64_t key = variation->singlePosition.hashValue;
        unmakeLastMove(variation);
        return key + static_cast<std::uint64_t>(result);
    });
    measure(
        "make + passiveKingIsSafe + unmake", samples, rounds, [](Variation* variation, Move move) {
            // The king test is skipped when making the move already failed, but the move is unmade
            // in both cases.
            const int legal =
                makeMoveFast(variation, move) == 0 && passiveKingIsSafe(&variation->singlePosition);
            unmakeLastMove(variation);
            return static_cast<std::uint64_t>(legal);
        });
    // This test works on the position before the move, so nothing is made or unmade here.
    measure("moveIsCheck", samples, rounds, [](Variation* variation, Move move) {
        return static_cast<std::uint64_t>(moveIsCheck(move, &variation->singlePosition));
    });
    return 0;
}
