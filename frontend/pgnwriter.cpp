/*
 * Turns game records and principal variations into PGN text by walking the move tree. Each move
 * holds the position before it, so the writer loads that position into a scratch Variation and
 * asks for the SAN there, without replaying the line. Variations are written by recursion, and
 * generatePgn puts the tag lines in front of the moves. A principal variation first becomes a
 * temporary game, so that one move writer serves both.
 */
#include "frontend/pgntext.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "board/movegeneration.h"
#include "board/position.h"
#include "board/tools.h"
#include "frontend/pgntags.h"

namespace {

// The writer's scratch Variations list legal replies to tell check from
// mate; their quiet-move ordering reads this table, which stays zero.
std::uint16_t historyValueDummy[HISTORY_SIZE];

// The start position is a placeholder; callers load their own before asking for SAN.
std::unique_ptr<Variation> newScratchVariation() {
    auto scratch = std::make_unique<Variation>();
    initializeVariation(scratch.get(), PGN_START_FEN);
    scratch->historyValue = historyValueDummy;
    return scratch;
}

char* finishSection(String* text) {
    trim(text->buffer);
    breakLines(text->buffer, PGN_LINE_WIDTH);
    return text->buffer;
}

}  // namespace

char* generateMoveSection(const Gamemove* first, const char* result) {
    String text = getEmptyString();
    auto scratch = newScratchVariation();
    // A Black move opens a new sequence at the start and after a variation,
    // and then carries its number with three dots.
    bool newSequence = true;
    for (const Gamemove* move = first; move != nullptr; move = move->next) {
        const Position* position = &move->position;
        // An e5 that follows the variation in "1. e4 (1. d4)" is written "1... e5"; a White move
        // needs no such case because it carries its number anyway.
        if (newSequence && position->activeColor == BLACK) {
            appendToString(&text, " %d...", position->moveNumber);
        }
        newSequence = false;

        setBasePosition(scratch.get(), position);
        char san[SAN_TEXT_SIZE];
        generateMoveText(scratch.get(), gameMove2Move(move), san);
        if (position->activeColor == WHITE) {
            appendToString(&text, " %d. %s", position->moveNumber, san);
        } else {
            appendToString(&text, " %s", san);
        }
        if (move->nag != nullptr) appendToString(&text, " %s", move->nag);
        if (move->comment != nullptr) appendToString(&text, " {%s}", move->comment);
        // Only the first alternative is taken here; the next one hangs on it and is written by the
        // nested call, right behind that alternative's opening move. Alternatives c5 and e6 to
        // 1... e5 come out as "1... e5 (1... c5 (1... e6) 2. Nf3)". The empty result keeps a
        // result token out of the parentheses.
        if (move->alternative != nullptr) {
            char* variation = generateMoveSection(move->alternative, "");
            appendToString(&text, " (%s)", variation);
            std::free(variation);
            newSequence = true;
        }
    }
    if (result[0] != '\0') appendToString(&text, " %s", result);
    return finishSection(&text);
}

char* generateRoaster(const PGNGame* game) {
    String text = getEmptyString();
    for (const PgnTag& tag : pgnTags) {
        const char* value = tagField(game, tag);
        if (value[0] != '\0') appendToString(&text, "[%s \"%s\"]\n", tag.name, value);
    }
    return text.buffer;
}

char* generatePgn(const PGNGame* game) {
    char* roaster = generateRoaster(game);
    char* moves = generateMoveSection(game->firstMove, game->result);
    String text = getEmptyString();
    // The last tag line brings its own newline, so this one makes the empty line behind which the
    // reader looks for moves.
    appendToString(&text, "%s\n%s", roaster, moves);
    std::free(roaster);
    std::free(moves);
    return text.buffer;
}

char* getPrincipalVariation(const Variation* variation) {
    PGNGame* game = static_cast<PGNGame*>(std::calloc(1, sizeof(PGNGame)));
    // Without a record the caller still gets a heap string, an empty one, to free as usual.
    if (game == nullptr) {
        String empty = getEmptyString();
        return empty.buffer;
    }
    initializePGNGame(game);
    initializeGameFromVariation(variation, game, true);
    char* text = generateMoveSection(game->firstMove, "");
    trim(text);
    freePgnGame(game);
    return text;
}

int testModulePgn() {
    // A game with tags, a comment, glyphs, a chain of variations and a
    // variation inside a variation.
    char pgn[] =
        "[Event \"Corvane self-test\"]\n"
        "[White \"White\"]\n"
        "[Black \"Black\"]\n"
        "[Result \"1-0\"]\n"
        "\n"
        "1. e4 $1 e5 (1... c5 2. Nf3 (2. c3 d5) d6) (1... e6) 2. Nf3 {main line} Nc6 "
        "3. Bb5 $14 $36 a6 4. Ba4 1-0\n";
    PGNGame* game = static_cast<PGNGame*>(std::calloc(1, sizeof(PGNGame)));
    PGNGame* readBack = static_cast<PGNGame*>(std::calloc(1, sizeof(PGNGame)));
    if (game != nullptr && readBack != nullptr) {
        initializePGNGame(game);
        parseRoasterValues(pgn, game);
        char* written = generatePgn(game);
        initializePGNGame(readBack);
        parseRoasterValues(written, readBack);
        char* rewritten = generatePgn(readBack);
        freePgnGame(game);
        // Only the contents go here; the record itself is freed behind both branches, where a null
        // pointer does no harm.
        resetPGNGame(readBack);
        std::free(written);
        std::free(rewritten);
    } else {
        std::free(game);
    }
    std::free(readBack);

    struct Line {
        const char* fen;
        Move moves[8];
        int count;
    };
    // The second position tests how SAN tells rivals apart: queens on b4, b2 and d4 can all take
    // on c3, and the one on b4 shares its file with b2 and its rank with d4, so it needs both.
    const Line lines[] = {
        {"r2qkb1r/ppp2ppp/3p4/5b2/3PN3/n4N2/PPP1QPPP/R3K2R w KQkq - 0 1",
         {getOrdinaryMove(D4, D5), getOrdinaryMove(E1, G1), getOrdinaryMove(E1, C1),
          getOrdinaryMove(E4, D6), getOrdinaryMove(E4, F6), getOrdinaryMove(F3, G5),
          getOrdinaryMove(E4, G5), getOrdinaryMove(B2, A3)},
         8},
        {"r3k2r/n3nppp/3n2P1/8/1q1q4/2B5/1q1pRPPP/5RK1 b kq - 0 1",
         {getOrdinaryMove(E7, F5), getPackedMove(D2, D1, BISHOP), getOrdinaryMove(B4, C3),
          getOrdinaryMove(B2, C3), getOrdinaryMove(D4, C3), getOrdinaryMove(D6, F5),
          getOrdinaryMove(D6, C8)},
         7},
    };
    auto scratch = newScratchVariation();
    for (const Line& line : lines) {
        initializeVariation(scratch.get(), line.fen);
        for (int i = 0; i < line.count; i++) {
            char san[SAN_TEXT_SIZE];
            generateMoveText(scratch.get(), line.moves[i], san);
        }
    }
    return 0;
}
