// Helpers for the PGN reader and writer tests: games from literal text and
// a compact text form of a move tree.
#ifndef CORVANE_TESTS_FRONTEND_PGN_FIXTURES_H
#define CORVANE_TESTS_FRONTEND_PGN_FIXTURES_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "frontend/pgn.h"
#include "tests/test_support.h"

struct GameDeleter {
    void operator()(PGNGame* game) const { freePgnGame(game); }
};
using GamePointer = std::unique_ptr<PGNGame, GameDeleter>;

inline GamePointer newGame() {
    PGNGame* game = static_cast<PGNGame*>(std::calloc(1, sizeof(PGNGame)));
    initializePGNGame(game);
    return GamePointer(game);
}

// A game read from the text of one game, tags and moves.
inline GamePointer gameFromText(const std::string& text, int* result = nullptr) {
    initializeEngineForTests();
    GamePointer game = newGame();
    std::string copy = text;
    const int read = parseRoasterValues(&copy[0], game.get());
    if (result != nullptr) *result = read;
    return game;
}

// Only moves from the position of the FEN (with a SetUp tag).
inline GamePointer gameFromMoves(const std::string& moves, const std::string& fen = "") {
    std::string text = "[Event \"fixture\"]\n";
    if (!fen.empty()) text += "[SetUp \"1\"]\n[FEN \"" + fen + "\"]\n";
    return gameFromText(text + "\n" + moves);
}

inline std::string squareText(int square) {
    return std::string(1, static_cast<char>('a' + file(square))) +
           static_cast<char>('1' + rank(square));
}

// The move in coordinates with its glyphs and comment: "e7e8q $1 {good}".
inline std::string gamemoveText(const Gamemove* move) {
    std::string text = squareText(move->from) + squareText(move->to);
    switch (move->newPiece) {
        case QUEEN: text += "q"; break;
        case ROOK: text += "r"; break;
        case BISHOP: text += "b"; break;
        case KNIGHT: text += "n"; break;
    }
    if (move->nag != nullptr) text += std::string(" ") + move->nag;
    if (move->comment != nullptr) text += std::string(" {") + move->comment + "}";
    return text;
}

// "e2e4 (d2d4 d7d5) e7e5": every move, then the variations that replace it.
// The variations of one move form a chain through the first move of each,
// so a variation's first move shows no variations of its own.
inline std::string lineText(const Gamemove* first) {
    std::string text;
    for (const Gamemove* move = first; move != nullptr; move = move->next) {
        if (!text.empty()) text += " ";
        text += gamemoveText(move);
        for (const Gamemove* v = move->alternative; v != nullptr; v = v->alternative) {
            text += " (" + gamemoveText(v);
            if (v->next != nullptr) text += " " + lineText(v->next);
            text += ")";
        }
    }
    return text;
}

// Takes ownership of a heap text.
inline std::string takeText(char* text) {
    std::string copy = text;
    std::free(text);
    return copy;
}

#endif
