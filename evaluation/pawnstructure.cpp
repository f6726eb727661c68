// The pawn analysis: spans, passers, candidates, weak and fixed pawns, the
// squares pawns can attack, and the structure points that the pawn cache
// keeps per pawn configuration.
#include "evaluation/evaluation_internal.h"

namespace {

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
constexpr int PAWN_CANDIDATE_OPENING_MIN = 5;
constexpr int PAWN_CANDIDATE_OPENING_MAX = 55;
constexpr int PAWN_CANDIDATE_ENDGAME_MIN = 10;
constexpr int PAWN_CANDIDATE_ENDGAME_MAX = 110;

inline Bitboard sides(Bitboard x) { return ((x & nonA) >> 1) | ((x & nonH) << 1); }
inline Bitboard whiteCaptures(Bitboard x) { return ((x & nonA) << 7) | ((x & nonH) << 9); }
inline Bitboard blackCaptures(Bitboard x) { return ((x & nonA) >> 9) | ((x & nonH) >> 7); }

}  // namespace

void getPawnInfo(const Position* position, EvaluationState* state) {
    const Bitboard white = pawnsOf(position, WHITE);
    const Bitboard black = pawnsOf(position, BLACK);
    const Bitboard pawns = white | black;

    state->frontSpan[WHITE] = fillNorth(white);
    state->frontSpan[BLACK] = fillSouth(black);
    state->rearSpan[WHITE] = fillSouth(south(white));
    state->rearSpan[BLACK] = fillNorth(north(black));

    state->pawnAttacks[WHITE] = whiteCaptures(white);
    state->pawnAttacks[BLACK] = blackCaptures(black);
    // Squares the pawns attack now or could attack after advancing.
    const Bitboard span[2] = {whiteCaptures(state->frontSpan[WHITE]),
                              blackCaptures(state->frontSpan[BLACK])};

    state->doubledPawns[WHITE] = white & state->rearSpan[WHITE];
    state->doubledPawns[BLACK] = black & state->rearSpan[BLACK];

    state->passedPawns[WHITE] =
        white & ~(span[BLACK] | state->rearSpan[WHITE] | state->frontSpan[BLACK]);
    state->passedPawns[BLACK] =
        black & ~(span[WHITE] | state->rearSpan[BLACK] | state->frontSpan[WHITE]);

    // A pawn is weak when no own pawn stands beside it or can come to its
    // aid from behind, and it cannot safely step up beside an own pawn.
    const Bitboard whiteSides = sides(white), blackSides = sides(black);
    const Bitboard whiteFree = ~(pawns | state->pawnAttacks[BLACK]);
    const Bitboard whiteSafe =
        whiteFree & (whiteSides | (squaresOfRank[RANK_3] & south(whiteSides & whiteFree)));
    state->weakPawns[WHITE] = white & ~(south(whiteSafe) | whiteSides | span[WHITE]);
    const Bitboard blackFree = ~(pawns | state->pawnAttacks[WHITE]);
    const Bitboard blackSafe =
        blackFree & (blackSides | (squaresOfRank[RANK_6] & north(blackSides & blackFree)));
    state->weakPawns[BLACK] = black & ~(north(blackSafe) | blackSides | span[BLACK]);

    state->weakSquares[WHITE] = state->frontSpan[WHITE] &
                                ~(state->rearSpan[BLACK] | span[WHITE] | pawns) &
                                weakOutpostSquareCandidates[WHITE];
    state->weakSquares[BLACK] = state->frontSpan[BLACK] &
                                ~(state->rearSpan[WHITE] | span[BLACK] | pawns) &
                                weakOutpostSquareCandidates[BLACK];

    state->candidatePawns[WHITE] = white & ~state->passedPawns[WHITE] & (whiteSides | span[WHITE]) &
                                   ~(state->rearSpan[WHITE] | state->frontSpan[BLACK]);
    state->candidatePawns[BLACK] = black & ~state->passedPawns[BLACK] & (blackSides | span[BLACK]) &
                                   ~(state->rearSpan[BLACK] | state->frontSpan[WHITE]);

    state->hiddenPassers[WHITE] = white & (squaresOfRank[RANK_5] | squaresOfRank[RANK_6]) &
                                  south(black) & state->pawnAttacks[WHITE] &
                                  ~(span[BLACK] | blackSides);
    state->hiddenPassers[BLACK] = black & (squaresOfRank[RANK_4] | squaresOfRank[RANK_3]) &
                                  north(white) & state->pawnAttacks[BLACK] &
                                  ~(span[WHITE] | whiteSides);

    for (int color = 0; color < 2; color++) {
        state->hasPasserPotential[color] =
            (state->passedPawns[color] | state->candidatePawns[color] |
             state->hiddenPassers[color]) != 0;
    }

    // Squares both of whose forward diagonal neighbours hold protected enemy
    // pawns: a weak pawn there or behind can never be freed by a pawn push.
    const Bitboard blackChain = black & state->pawnAttacks[BLACK];
    const Bitboard whiteBlocked =
        (blackChain >> 7) & nonA & (blackChain >> 9) & nonH & ~span[WHITE];
    state->fixedPawnSquares[WHITE] = fillSouth(whiteBlocked);
    const Bitboard whiteChain = white & state->pawnAttacks[WHITE];
    const Bitboard blackBlocked =
        (whiteChain << 9) & nonA & (whiteChain << 7) & nonH & ~span[BLACK];
    state->fixedPawnSquares[BLACK] = fillNorth(blackBlocked);

    const Bitboard empty = ~pawns;
    const Bitboard whiteStep = north(white) & empty;
    const Bitboard whiteDouble =
        north(whiteStep & squaresOfRank[RANK_3] & ~state->pawnAttacks[BLACK]) & empty;
    const Bitboard whiteSafeStep = ~state->pawnAttacks[BLACK] | state->pawnAttacks[WHITE];
    state->pawnAttackableSquares[WHITE] =
        whiteCaptures(white | (whiteStep & whiteSafeStep) | (whiteDouble & whiteSafeStep));
    const Bitboard blackStep = south(black) & empty;
    const Bitboard blackDouble =
        south(blackStep & squaresOfRank[RANK_6] & ~state->pawnAttacks[WHITE]) & empty;
    const Bitboard blackSafeStep = ~state->pawnAttacks[WHITE] | state->pawnAttacks[BLACK];
    state->pawnAttackableSquares[BLACK] =
        blackCaptures(black | (blackStep & blackSafeStep) | (blackDouble & blackSafeStep));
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
            const bool open = ((state->frontSpan[other] | state->doubledPawns[color]) & bit) == 0;
            const bool fixed = (state->fixedPawnSquares[color] & bit) != 0;
            if ((own & companionFiles[square]) == 0) {
                opening -= open ? PAWN_MALUS_ISOLATED_ON_OPEN_FILE : PAWN_MALUS_ISOLATED_OPENING;
                endgame -= PAWN_MALUS_ISOLATED_ENDGAME;
                if (fixed) {
                    opening -= PAWN_MALUS_ISOLATED_FIXED_OPENING;
                    endgame -= PAWN_MALUS_ISOLATED_FIXED_ENDGAME;
                }
            } else {
                opening -= open ? PAWN_MALUS_BACKWARD_ON_OPEN_FILE : PAWN_MALUS_BACKWARD_OPENING;
                endgame -= PAWN_MALUS_BACKWARD_ENDGAME;
                if (fixed) {
                    opening -= PAWN_MALUS_BACKWARD_FIXED_OPENING;
                    endgame -= PAWN_MALUS_BACKWARD_FIXED_ENDGAME;
                }
            }
        }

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
