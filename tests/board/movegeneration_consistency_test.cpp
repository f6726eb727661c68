// The staged picker against a brute-force scan over positions of seeded
// random games, with make and unmake checked against a full recomputation.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "board/movegeneration.h"
#include "board/position.h"
#include "tests/test_support.h"

namespace {

// Stays all zero, as static storage starts out and no code here writes to it directly. It gives
// the move lists a history without preferences.
std::uint16_t zeroHistory[HISTORY_SIZE];

// Names the first field in which two positions differ, "" when none does.
std::string positionDifference(const Position& a, const Position& b) {
    // The board is compared first, so a wrong square is reported ahead of the bitboards, counts
    // and hashes that depend on it.
    for (int square = 0; square < 64; square++) {
        if (a.piece[square] != b.piece[square]) return "piece " + std::to_string(square);
    }
// Returns from the enclosing function with the field's own spelling, such as "king[WHITE]". A new
// field of Position is checked only once it has a line here.
#define CORVANE_COMPARE(field) \
    if (a.field != b.field) return #field
    CORVANE_COMPARE(activeColor);
    CORVANE_COMPARE(castlingRights);
    CORVANE_COMPARE(enPassantSquare);
    CORVANE_COMPARE(moveNumber);
    CORVANE_COMPARE(halfMoveClock);
    CORVANE_COMPARE(allPieces);
    CORVANE_COMPARE(piecesOfColor[WHITE]);
    CORVANE_COMPARE(piecesOfColor[BLACK]);
    CORVANE_COMPARE(king[WHITE]);
    CORVANE_COMPARE(king[BLACK]);
    CORVANE_COMPARE(numberOfPieces[WHITE]);
    CORVANE_COMPARE(numberOfPieces[BLACK]);
    CORVANE_COMPARE(numberOfPawns[WHITE]);
    CORVANE_COMPARE(numberOfPawns[BLACK]);
    CORVANE_COMPARE(pieceCount);
    CORVANE_COMPARE(phaseWeight);
    CORVANE_COMPARE(phaseIndex);
    CORVANE_COMPARE(openingValue[WHITE]);
    CORVANE_COMPARE(openingValue[BLACK]);
    CORVANE_COMPARE(endgameValue[WHITE]);
    CORVANE_COMPARE(endgameValue[BLACK]);
    CORVANE_COMPARE(hashValue);
    CORVANE_COMPARE(pawnHashValue);
#undef CORVANE_COMPARE
    // Outside the macro because the message needs the value of the index, where the macro would
    // give the text "code".
    for (int code = 0; code < 16; code++) {
        if (a.piecesOfType[code] != b.piecesOfType[code]) {
            return "piecesOfType " + std::to_string(code);
        }
    }
    return "";
}

// Rebuilds the derived data in a copy and compares it with the incrementally updated original,
// which stays untouched. The result is "" when they agree.
std::string recomputedDifference(const Position& position) {
    Position fresh = position;
    initializePosition(&fresh);
    return positionDifference(position, fresh);
}

// Both members hold moves without a value. The legal set is a subset of the pseudo-legal list, and
// the difference is the moves that fail moveIsLegal.
struct BruteForce {
    std::vector<Move> pseudoLegal;
    std::set<Move> legal;  // low 16 bits
};

// Tries 64 * 64 * 5 = 20480 combinations of from-square, to-square and promotion piece, and lets
// the two predicates decide. Each combination comes up once, so the list has no repeats.
BruteForce scanAllMoves(const Position* position) {
    static const int newPieces[5] = {0, QUEEN, ROOK, BISHOP, KNIGHT};
    BruteForce result;
    for (int from = 0; from < 64; from++) {
        for (int to = 0; to < 64; to++) {
            for (const int newPiece : newPieces) {
                const Move move = getPackedMove(from, to, newPiece);
                if (!moveIsPseudoLegal(position, move)) continue;
                result.pseudoLegal.push_back(move);
                if (moveIsLegal(position, move)) result.legal.insert(move);
            }
        }
    }
    return result;
}

// A killer as the search stores it: a quiet move with its piece code.
Move killerOf(const Position* position, Move move) {
    // The low 16 bits are the move and the piece code sits above them: a piece with code 12 adds
    // 12 << 16. The move must belong to this position, since the code is read from its
    // from-square.
    return (move & 0xFFFF) | (static_cast<Move>(position->piece[getFromSquare(move)]) << 16);
}

// An en passant capture also lands on an empty square, so a pawn moving to the en passant square
// has to be excluded separately.
bool isQuiet(const Position* position, Move move) {
    return position->piece[getToSquare(move)] == NO_PIECE && getNewPiece(move) == 0 &&
           !(pieceIsPawn(position->piece[getFromSquare(move)]) &&
             getToSquare(move) == position->enPassantSquare);
}

// Carries one random generator and one pool of killers through all positions. The fixed seed makes
// a run repeatable, but each draw shifts the ones after it: adding or removing a call to pick
// changes the games that follow.
class Checker {
public:
    explicit Checker(std::uint32_t seed) : random_(seed) {}

    // One position: the standard picker against the brute-force scan, and
    // the other schemes for soundness. Returns the legal moves found.
    std::vector<Move> checkPosition(Variation* variation, const std::string& where) {
        Position* position = &variation->singlePosition;
        const BruteForce brute = scanAllMoves(position);
        // Done before the killers are seeded, so the pool also offers quiet moves of the present
        // position. It keeps growing over the whole run.
        for (Move move : brute.pseudoLegal) {
            if (isQuiet(position, move)) killerPool_.push_back(killerOf(position, move));
        }
        const std::uint8_t inCheck = activeKingIsSafe(position) ? 0 : 1;

        PlyInfo* info = &variation->plyInfo[variation->ply];
        seedKillers(info, position, brute.pseudoLegal);
        Move hashMove = NO_MOVE;
        // Two times in three a hash move is given. It is drawn from the pseudo-legal moves, so it
        // may leave the king attacked. The emptiness test must come first, because pick needs at
        // least one choice.
        if (!brute.pseudoLegal.empty() && pick(3) != 0) {
            hashMove = brute.pseudoLegal[pick(brute.pseudoLegal.size())];
        }

        initializePlyInfo(variation);
        // The state that each unmake has to bring back exactly, field by field.
        const Position before = *position;
        Movelist list;
        initStandardMovelist(&list, position, info, zeroHistory, hashMove, inCheck);
        std::set<Move> handedOut;
        std::vector<Move> legal;
        // The list works on the same position the loop changes, so each move must be taken back
        // before the next one is asked for.
        for (Move move = getNextMove(&list); move != NO_MOVE; move = getNextMove(&list)) {
            // The upper bits carry further data, so only the low 16 can be compared with the
            // brute-force moves.
            const Move low = move & 0xFFFF;
            EXPECT_TRUE(moveIsPseudoLegal(position, low)) << where << " " << low;
            EXPECT_TRUE(handedOut.insert(low).second) << where << " twice: " << low;
            // After the move the sides have changed, so the mover's king is now the passive one. A
            // nonzero result from makeMoveFast also rules the move out, yet it is still compared
            // and unmade below like the others.
            if (makeMoveFast(variation, move) == 0 && passiveKingIsSafe(position)) {
                legal.push_back(low);
            }
            const std::string difference = recomputedDifference(*position);
            EXPECT_EQ(difference, "") << where << " after making " << low;
            unmakeLastMove(variation);
            EXPECT_EQ(positionDifference(*position, before), "") << where << " unmaking " << low;
        }
        // Finds both missing and surplus legal moves. Repeats would vanish in the set, which is
        // why they are checked in the loop above.
        EXPECT_EQ(std::set<Move>(legal.begin(), legal.end()), brute.legal) << where;
        if (!inCheck) checkTacticalSchemes(variation, where);
        return legal;
    }

    // Returns a number from 0 to n - 1. n must not be 0: the unsigned n - 1 would wrap round to
    // the largest value.
    std::size_t pick(std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
    }

private:
    // Killers from earlier positions, or any move of this one but a
    // promotion (the search never stores those): captures and en passant
    // captures must be refused.
    void seedKillers(PlyInfo* info, const Position* position, const std::vector<Move>& moves) {
        Move slots[4] = {NO_MOVE, NO_MOVE, NO_MOVE, NO_MOVE};
        for (Move& slot : slots) {
            // A slot stays empty one time in four, or whenever the pool has nothing to offer.
            if (killerPool_.empty() || pick(4) == 0) continue;
            slot = killerPool_[pick(killerPool_.size())];
            if (pick(2) == 0 && !moves.empty()) {
                const Move move = moves[pick(moves.size())];
                if (getNewPiece(move) == 0) slot = killerOf(position, move);
            }
            // One filled slot in eight gets a random piece code from 0 to 15, so the picker also
            // meets killers whose code does not match the piece on the from-square.
            if (pick(8) == 0) slot = (slot & 0xFFFF) | (static_cast<Move>(pick(16)) << 16);
        }
        // The killer update never leaves one move in both slots of a pair.
        if (slots[1] == slots[0]) slots[1] = NO_MOVE;
        // The whole value is compared, so the same squares with different piece codes may stay in
        // a pair. The two pairs are not compared with each other, and one move may appear in both.
        if (slots[3] == slots[2]) slots[3] = NO_MOVE;
        info->killerMove[0] = slots[0];
        info->killerMove[1] = slots[1];
        info->ancestorKillerMove[0] = slots[2];
        info->ancestorKillerMove[1] = slots[3];
    }

    // Quiescence and check lists hand out pseudo-legal moves of their kind;
    // every move of a check stage gives check.
    void checkTacticalSchemes(Variation* variation, const std::string& where) {
        Position* position = &variation->singlePosition;
        PlyInfo* info = &variation->plyInfo[variation->ply];
        for (int scheme = 0; scheme < 4; scheme++) {
            Movelist list;
            switch (scheme) {
                case 0: initQuiescenceMovelist(&list, position, info, zeroHistory, -2, 0); break;
                case 1: initQuiescenceMovelist(&list, position, info, zeroHistory, 0, 0); break;
                case 2: initCheckMovelist(&list, position, zeroHistory); break;
                default:
                    initPreQuiescenceMovelist(&list, position, info, zeroHistory, NO_MOVE, 0);
                    break;
            }
            std::set<Move> handedOut;
            for (Move move = getNextMove(&list); move != NO_MOVE; move = getNextMove(&list)) {
                const Move low = move & 0xFFFF;
                // Read before the next call to getNextMove, which may move on to another stage.
                const int stage = moveGenerationStage[list.currentStage];
                EXPECT_TRUE(moveIsPseudoLegal(position, low)) << where << " scheme " << scheme;
                // Only the two quiescence lists must be free of repeats; the check and
                // pre-quiescence lists are not held to that.
                if (scheme < 2) {
                    EXPECT_TRUE(handedOut.insert(low).second) << where << " scheme " << scheme;
                }
                if (stage == MG_STAGE_CAPTURES_PURE ||
                    (scheme == 0 && stage == MG_STAGE_CAPTURES)) {
                    // Passes for a capture, an en passant capture or a promotion.
                    EXPECT_FALSE(isQuiet(position, low) && getNewPiece(low) == 0) << where;
                }
                const int castlingFailed = makeMove(variation, move);
                // After makeMove the opponent is the active side, so an unsafe active king means
                // that the move gave check. A castling move that failed is exempt, but it is
                // unmade like the others.
                if (stage == MG_STAGE_CHECKS || stage == MG_STAGE_SAFE_CHECKS) {
                    EXPECT_TRUE(castlingFailed || !activeKingIsSafe(position))
                        << where << " no check: " << low;
                }
                unmakeLastMove(variation);
            }
        }
    }

    std::mt19937 random_;
    std::vector<Move> killerPool_;
};

}  // namespace

TEST(MovegenerationConsistency, PickerMatchesBruteForceOverRandomGames) {
    initializeEngineForTests();
    const char* const starts[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    };
    // Shared by all games, so the four games from one start draw different random numbers and
    // later games can receive killers from earlier ones.
    Checker checker(20240611);
    auto variation = std::make_unique<Variation>();
    int positions = 0;
    for (const char* start : starts) {
        for (int game = 0; game < 4; game++) {
            initializeVariation(variation.get(), start);
            variation->historyValue = zeroHistory;
            for (int ply = 0; ply < 60; ply++) {
                std::ostringstream where;
                where << start << " game " << game << " ply " << ply;
                const std::vector<Move> legal = checker.checkPosition(variation.get(), where.str());
                positions++;
                // No legal move means mate or stalemate and ends the game. The test must stand
                // before the draw below, since pick cannot choose from nothing. After a failure
                // the position may be damaged, so playing on would only add follow-up errors.
                if (legal.empty() || ::testing::Test::HasFailure()) break;
                makeMove(variation.get(), legal[checker.pick(legal.size())]);
                // Start each ply afresh so that the game may run longer than
                // the ply stack.
                setBasePosition(variation.get(), &variation->singlePosition);
            }
            if (::testing::Test::HasFailure()) return;
        }
    }
    // At most 5 * 4 * 60 = 1200 positions can be reached. The lower bound fails the test if games
    // end so early that little was compared.
    EXPECT_GT(positions, 500);
}
