// Start-up for unit tests: the tables every module reads, built once.
#ifndef CORVANE_TESTS_TEST_SUPPORT_H
#define CORVANE_TESTS_TEST_SUPPORT_H

#include <string>

#include "board/types.h"
#include "frontend/corvane.h"

inline void initializeEngineForTests() {
    static const bool done = [] {
        initializeGeometryTables();
        initializeModules();
        return true;
    }();
    (void)done;
}

// A move in coordinate text: "e2e4", "e7e8q"; "null" is the null move.
inline Move moveFromText(const std::string& text) {
    if (text == "null") return NULLMOVE;
    const int from = getSquare(text[0] - 'a', text[1] - '1');
    const int to = getSquare(text[2] - 'a', text[3] - '1');
    int newPiece = 0;
    if (text.size() > 4) {
        switch (text[4]) {
            case 'q': newPiece = QUEEN; break;
            case 'r': newPiece = ROOK; break;
            case 'b': newPiece = BISHOP; break;
            case 'n': newPiece = KNIGHT; break;
        }
    }
    return getPackedMove(from, to, newPiece);
}

// The coordinate text of a move, the inverse of moveFromText; "none" for
// NO_MOVE.
inline std::string moveToText(Move move) {
    if (move == NO_MOVE) return "none";
    std::string text;
    text += static_cast<char>('a' + file(getFromSquare(move)));
    text += static_cast<char>('1' + rank(getFromSquare(move)));
    text += static_cast<char>('a' + file(getToSquare(move)));
    text += static_cast<char>('1' + rank(getToSquare(move)));
    switch (getNewPiece(move)) {
        case QUEEN: text += 'q'; break;
        case ROOK: text += 'r'; break;
        case BISHOP: text += 'b'; break;
        case KNIGHT: text += 'n'; break;
    }
    return text;
}

#endif
