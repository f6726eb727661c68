// The pawn analysis: spans, passers, candidates, weak and fixed pawns, the
// squares pawns can attack, and the structure points that the pawn cache
// keeps per pawn configuration.
#include "evaluation/evaluation_internal.h"

namespace {

// A doubled pawn cannot protect its twin and blocks it.
constexpr int PAWN_MALUS_DOUBLED_OPENING = 10;
constexpr int PAWN_MALUS_DOUBLED_ENDGAME = 20;
constexpr int PAWN_MALUS_ISOLATED_OPENING = 10;
constexpr int PAWN_MALUS_ISOLATED_ON_OPEN_FILE = 20;
constexpr int PAWN_MALUS_ISOLATED_ENDGAME = 20;
constexpr int PAWN_MALUS_ISOLATED_FIXED_OPENING = 6;
constexpr int PAWN_MALUS_ISOLATED_FIXED_ENDGAME = 6;
constexpr int PAWN_MALUS_BACKWARD_OPENING = 8;
constexpr int PAWN_MALUS_BACKWARD_ON_OPEN_FILE = 16;
constexpr int PAWN_MALUS_BACKWARD_ENDGAME = 10;
constexpr int PAWN_MALUS_BACKWARD_FIXED_OPENING = 4;
constexpr int PAWN_MALUS_BACKWARD_FIXED_ENDGAME = 4;

// The malus of a weak pawn: isolated (no own pawn on a neighbour file) or
// backward; more on a file without enemy pawns ahead, where rooks attack it,
// and more again when no pawn push can ever free it.
struct WeakPawnMalus {
    int opening;
    int onOpenFile;
    int endgame;
    int fixedOpening;
    int fixedEndgame;
};
constexpr WeakPawnMalus ISOLATED_MALUS = {
    PAWN_MALUS_ISOLATED_OPENING, PAWN_MALUS_ISOLATED_ON_OPEN_FILE, PAWN_MALUS_ISOLATED_ENDGAME,
    PAWN_MALUS_ISOLATED_FIXED_OPENING, PAWN_MALUS_ISOLATED_FIXED_ENDGAME};
constexpr WeakPawnMalus BACKWARD_MALUS = {
    PAWN_MALUS_BACKWARD_OPENING, PAWN_MALUS_BACKWARD_ON_OPEN_FILE, PAWN_MALUS_BACKWARD_ENDGAME,
    PAWN_MALUS_BACKWARD_FIXED_OPENING, PAWN_MALUS_BACKWARD_FIXED_ENDGAME};

// A candidate has supporters enough to become a passer; worth more the
// further it has come.
constexpr int PAWN_CANDIDATE_OPENING_MIN = 5;
constexpr int PAWN_CANDIDATE_OPENING_MAX = 55;
constexpr int PAWN_CANDIDATE_ENDGAME_MIN = 10;
constexpr int PAWN_CANDIDATE_ENDGAME_MAX = 110;

// Directions as the colour's pawns move.
inline Bitboard forward(Bitboard x, int color) { return color == WHITE ? north(x) : south(x); }
inline Bitboard backward(Bitboard x, int color) { return color == WHITE ? south(x) : north(x); }
inline Bitboard fillForward(Bitboard x, int color) {
    return color == WHITE ? fillNorth(x) : fillSouth(x);
}
inline Bitboard fillBackward(Bitboard x, int color) {
    return color == WHITE ? fillSouth(x) : fillNorth(x);
}
inline Bitboard rankOf(int rankIndex, int color) {
    return squaresOfRank[color == WHITE ? rankIndex : 7 - rankIndex];
}

inline Bitboard sides(Bitboard x) { return ((x & nonA) >> 1) | ((x & nonH) << 1); }

// The squares the colour's pawns on x attack.
inline Bitboard pawnCaptures(Bitboard x, int color) {
    return color == WHITE ? ((x & nonA) << 7) | ((x & nonH) << 9)
                          : ((x & nonA) >> 9) | ((x & nonH) >> 7);
}

// The squares whose two forward diagonal neighbours, for the colour, are in x.
inline Bitboard bothForwardDiagonalsIn(Bitboard x, int color) {
    return color == WHITE ? (x >> 7) & nonA & (x >> 9) & nonH : (x << 9) & nonA & (x << 7) & nonH;
}

}  // namespace

void getPawnInfo(const Position* position, EvaluationState* state) {
    const Bitboard pawns = pawnsOf(position, WHITE) | pawnsOf(position, BLACK);
    // Squares the pawns attack now or could attack after advancing.
    Bitboard span[2];
    for (int color = 0; color < 2; color++) {
        const Bitboard own = pawnsOf(position, color);
        state->frontSpan[color] = fillForward(own, color);
        state->rearSpan[color] = fillBackward(backward(own, color), color);
        state->pawnAttacks[color] = pawnCaptures(own, color);
        span[color] = pawnCaptures(state->frontSpan[color], color);
        state->doubledPawns[color] = own & state->rearSpan[color];
    }

    for (int color = 0; color < 2; color++) {
        const int other = opponent(color);
        const Bitboard own = pawnsOf(position, color);
        const Bitboard enemy = pawnsOf(position, other);
        const Bitboard ownSides = sides(own);

        state->passedPawns[color] =
            own & ~(span[other] | state->rearSpan[color] | state->frontSpan[other]);

        // A pawn is weak when no own pawn stands beside it or can come to
        // its aid from behind, and it cannot safely step up beside an own
        // pawn.
        const Bitboard free = ~(pawns | state->pawnAttacks[other]);
        const Bitboard safe =
            free & (ownSides | (rankOf(RANK_3, color) & backward(ownSides & free, color)));
        state->weakPawns[color] = own & ~(backward(safe, color) | ownSides | span[color]);

        state->weakSquares[color] = state->frontSpan[color] &
                                    ~(state->rearSpan[other] | span[color] | pawns) &
                                    weakOutpostSquareCandidates[color];

        state->candidatePawns[color] = own & ~state->passedPawns[color] & (ownSides | span[color]) &
                                       ~(state->rearSpan[color] | state->frontSpan[other]);

        state->hiddenPassers[color] = own & (rankOf(RANK_5, color) | rankOf(RANK_6, color)) &
                                      backward(enemy, color) & state->pawnAttacks[color] &
                                      ~(span[other] | sides(enemy));

        state->hasPasserPotential[color] =
            (state->passedPawns[color] | state->candidatePawns[color] |
             state->hiddenPassers[color]) != 0;

        // Squares both of whose forward diagonal neighbours hold protected
        // enemy pawns: a weak pawn there or behind can never be freed by a
        // pawn push.
        const Bitboard enemyChain = enemy & state->pawnAttacks[other];
        const Bitboard blocked = bothForwardDiagonalsIn(enemyChain, color) & ~span[color];
        state->fixedPawnSquares[color] = fillBackward(blocked, color);

        const Bitboard empty = ~pawns;
        const Bitboard step = forward(own, color) & empty;
        const Bitboard doubleStep =
            forward(step & rankOf(RANK_3, color) & ~state->pawnAttacks[other], color) & empty;
        const Bitboard safeStep = ~state->pawnAttacks[other] | state->pawnAttacks[color];
        state->pawnAttackableSquares[color] =
            pawnCaptures(own | (step & safeStep) | (doubleStep & safeStep), color);
    }
}

// The pawn-structure points of the analysis in the state.
void evaluatePawnStructure(const Position* position, EvaluationState* state) {
    for (int color = 0; color < 2; color++) {
        const int other = opponent(color);
        const Bitboard own = pawnsOf(position, color);
        const Bitboard enemy = pawnsOf(position, other);
        int opening = 0, endgame = 0;

        const int doubled = popCount(state->doubledPawns[color]);
        opening -= PAWN_MALUS_DOUBLED_OPENING * doubled;
        endgame -= PAWN_MALUS_DOUBLED_ENDGAME * doubled;

        for (Bitboard weak = state->weakPawns[color]; weak != 0;) {
            const int square = getNextSquare(&weak);
            const Bitboard bit = minValue[square];
            // No enemy pawn in front: heavy pieces attack it down the file.
            const bool open = ((state->frontSpan[other] | state->doubledPawns[color]) & bit) == 0;
            const bool fixed = (state->fixedPawnSquares[color] & bit) != 0;
            const WeakPawnMalus& malus =
                (own & companionFiles[square]) == 0 ? ISOLATED_MALUS : BACKWARD_MALUS;
            opening -= open ? malus.onOpenFile : malus.opening;
            endgame -= malus.endgame;
            if (fixed) {
                opening -= malus.fixedOpening;
                endgame -= malus.fixedEndgame;
            }
        }

        // A candidate counts when its supporters and protectors outnumber the
        // enemy pawns that stop or attack it.
        for (Bitboard candidates = state->candidatePawns[color]; candidates != 0;) {
            const int square = getNextSquare(&candidates);
            const int supporters = popCount(own & candidateSupporters[color][square]);
            const int defenders = popCount(enemy & candidateDefenders[color][square]);
            // Own pawns that protect the square capture onto it like enemy pawns.
            const int protectors = popCount(own & generalMoves[PAWN | other][square]);
            const int attackers = popCount(enemy & generalMoves[PAWN | color][square]);
            if (supporters >= defenders && protectors >= attackers) {
                const int r = relativeRank(square, color);
                opening += byRank(PAWN_CANDIDATE_OPENING_MIN, PAWN_CANDIDATE_OPENING_MAX, r);
                endgame += byRank(PAWN_CANDIDATE_ENDGAME_MIN, PAWN_CANDIDATE_ENDGAME_MAX, r);
            }
        }

        state->openingPoints[color] = opening;
        state->endgamePoints[color] = endgame;
    }
}

bool pawnIsPassed(const Position* position, int square, int color) {
    const Bitboard stoppers = candidateDefenders[color][square] | passedPawnCorridor[color][square];
    return (pawnsOf(position, opponent(color)) & stoppers) == 0;
}

void storePawnEntry(PawnHashEntry* entry, std::uint64_t key, const EvaluationState* state) {
    entry->key = key;
    for (int color = 0; color < 2; color++) {
        entry->pawnAttacks[color] = state->pawnAttacks[color];
        entry->passedPawns[color] = state->passedPawns[color];
        entry->weakSquares[color] = state->weakSquares[color];
        entry->pawnAttackableSquares[color] = state->pawnAttackableSquares[color];
        entry->hasPasserPotential[color] = state->hasPasserPotential[color];
        entry->openingPoints[color] = state->openingPoints[color];
        entry->endgamePoints[color] = state->endgamePoints[color];
    }
}

void loadPawnEntry(const PawnHashEntry* entry, EvaluationState* state) {
    for (int color = 0; color < 2; color++) {
        state->pawnAttacks[color] = entry->pawnAttacks[color];
        state->passedPawns[color] = entry->passedPawns[color];
        state->weakSquares[color] = entry->weakSquares[color];
        state->pawnAttackableSquares[color] = entry->pawnAttackableSquares[color];
        state->hasPasserPotential[color] = entry->hasPasserPotential[color];
    }
}
