// Game records: the move tree, growing a game move by move, and the search
// position after its last move.
#include <cstdlib>
#include <cstring>

#include "board/fen.h"
#include "board/movegeneration.h"
#include "board/position.h"
#include "frontend/pgn.h"

namespace {

// Key history entries the front end fills in front of the search's own.
constexpr int GAME_HISTORY_SIZE = POSITION_HISTORY_OFFSET;

// The position after the game's last move, as working and start position
// at ply 0, without the key history.
void setPositionAfterLastMove(Variation* variation, const PGNGame* game) {
    const Gamemove* last = game->lastMove;
    if (last == nullptr) {
        initializeVariation(variation, game->setUp[0] != '\0' ? game->fen : PGN_START_FEN);
        return;
    }
    setBasePosition(variation, &last->position);
    makeMove(variation, gameMove2Move(last));
    // Making a move never counts full moves; the game does.
    if (variation->singlePosition.activeColor == WHITE) variation->singlePosition.moveNumber++;
    setBasePosition(variation, &variation->singlePosition);
    prepareSearch(variation);
}

}  // namespace

void initializePGNGame(PGNGame* game) {
    game->setUp[0] = '\0';
    game->fen[0] = '\0';
    game->moveText = nullptr;
    game->firstMove = nullptr;
    game->lastMove = nullptr;
}

void resetPGNGame(PGNGame* game) {
    std::free(game->moveText);
    freeGamemove(game->firstMove);
    initializePGNGame(game);
}

void freePgnGame(PGNGame* game) {
    if (game == nullptr) return;
    resetPGNGame(game);
    std::free(game);
}

void freeGamemove(Gamemove* move) {
    // Iterative, so that a line of thousands of moves cannot exhaust the
    // stack: each alternative is rotated into the next line before the move
    // itself is freed.
    while (move != nullptr) {
        if (move->alternative != nullptr) {
            Gamemove* variation = move->alternative;
            move->alternative = variation->next;
            variation->next = move;
            move = variation;
            continue;
        }
        Gamemove* next = move->next;
        std::free(move->comment);
        std::free(move->nag);
        std::free(move);
        move = next;
    }
}

int appendMove(PGNGame* game, Move move) {
    Variation scratch{};
    setPositionAfterLastMove(&scratch, game);
    if (!moveIsLegal(&scratch.singlePosition, move)) return -1;

    Gamemove* appended = static_cast<Gamemove*>(std::malloc(sizeof(Gamemove)));
    if (appended == nullptr) return -1;
    *appended = move2Gamemove(move);
    appended->position = scratch.singlePosition;
    appended->previous = game->lastMove;

    // Moves taken back earlier are replaced for good: free them here.
    Gamemove** link = game->lastMove != nullptr ? &game->lastMove->next : &game->firstMove;
    freeGamemove(*link);
    *link = appended;
    game->lastMove = appended;
    return 0;
}

void takebackLastMove(PGNGame* game) {
    if (game->lastMove != nullptr) game->lastMove = game->lastMove->previous;
}

void initializeVariationFromGame(Variation* variation, const PGNGame* game) {
    setPositionAfterLastMove(variation, game);

    // Entries the game cannot fill are zero, so that the keys of an earlier
    // game can never count as a repetition in this one.
    int index = GAME_HISTORY_SIZE;
    for (const Gamemove* m = game->lastMove; m != nullptr && index > 0; m = m->previous) {
        variation->positionHistory[--index] = m->position.hashValue;
    }
    while (index > 0) variation->positionHistory[--index] = 0;
}

void initializeGameFromVariation(const Variation* variation, PGNGame* game, bool withPv) {
    resetPGNGame(game);
    getFen(&variation->startPosition, game->fen);
    std::strcpy(game->setUp, "1");
    if (!withPv) return;

    const auto& pv = variation->principalVariation;
    for (int i = 0; i < pv.length && i < 8; i++) {
        if (appendMove(game, pv.move[i]) != 0) break;
    }
}

Move gameMove2Move(const Gamemove* move) {
    return getPackedMove(move->from, move->to, move->newPiece);
}

Gamemove move2Gamemove(Move move) {
    Gamemove gamemove{};
    gamemove.from = getFromSquare(move);
    gamemove.to = getToSquare(move);
    gamemove.newPiece = getNewPiece(move);
    gamemove.previous = nullptr;
    gamemove.next = nullptr;
    gamemove.alternative = nullptr;
    gamemove.comment = nullptr;
    gamemove.nag = nullptr;
    return gamemove;
}

void addAlternativeMove(Gamemove* m, Gamemove* v) {
    while (m->alternative != nullptr) m = m->alternative;
    m->alternative = v;
    v->previous = m->previous;
}
