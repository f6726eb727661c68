// Setting up a Variation from FEN text or from a Position, and its draw
// score.
#include "board/position.h"

#include "board/fen.h"

void initializeVariation(Variation* variation, const char* fen) {
    variation->ply = 0;
    // Whatever the text, every field of the working position is defined.
    variation->singlePosition = Position{};
    clearPosition(&variation->singlePosition);
    readFen(fen, &variation->singlePosition);
    // A new position has no earlier game positions; keys of a game set up
    // before in this record would make false repetitions.
    for (std::uint64_t& key : variation->positionHistory) key = 0;
    prepareSearch(variation);
    variation->startPosition = variation->singlePosition;
}

void setBasePosition(Variation* variation, const Position* position) {
    variation->ply = 0;
    if (position != &variation->singlePosition) variation->singlePosition = *position;
    variation->startPosition = variation->singlePosition;
}

void prepareSearch(Variation* variation) {
    initializePosition(&variation->singlePosition);
    variation->nodeCount = 0;
    variation->drawScore[WHITE] = variation->drawScore[BLACK] = 0;
    variation->hashtable = defaultHashtable;
    for (int ply = 0; ply < MAX_DEPTH; ply++) {
        variation->plyInfo[ply].killerMove[0] = NO_MOVE;
        variation->plyInfo[ply].killerMove[1] = NO_MOVE;
    }
}

Hashtable* defaultHashtable = nullptr;

void setDrawScore(Variation* variation, int value, int color) {
    variation->drawScore[color] = value;
    variation->drawScore[opponent(color)] = -value;
}
