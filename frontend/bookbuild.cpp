#include <cinttypes>
#include <cstdio>

#include "board/io.h"
#include "frontend/book.h"
#include "frontend/bookfile.h"

// ---------------------------------------------------------------- counting

namespace {

constexpr std::uint16_t MAX_GAME_COUNT = 0xFFFF;
constexpr std::int16_t MAX_SCORE = 32767;

int scoreOfGame(int result, int mover) {
    if (result == BOOK_RESULT_WHITE_WINS) return mover == WHITE ? 1 : -1;
    if (result == BOOK_RESULT_BLACK_WINS) return mover == BLACK ? 1 : -1;
    return 0;
}

// Counts the game for the move in the key's position, adding the move to
// the position (and the position to the index) when it is new.
int countBookMove(Book* book, std::uint64_t key, std::uint16_t move, int mover, int result,
                  bool secondSet) {
    if (book->readOnly) {
        logReport("Book files '%s' and '%s' cannot be written.\n", book->indexFileName,
                  book->moveFileName);
        return -1;
    }
    IndexSearch position;
    MoveSearch moves = {false, 0, {}, 0};
    if (findBookPosition(book, key, &position) != 0) return -1;
    if (position.found &&
        findBookMoveEntry(book, position.entry.firstMoveOffset, move, &moves) != 0) {
        return -1;
    }
    BookMoveEntry entry = moves.entry;
    if (!moves.found) entry = BookMoveEntry{move, 0, 0, 0, 0, 0, BOOK_NO_OFFSET};
    if (secondSet) {
        countGame(&entry.gameCount2, &entry.score2, result, mover);
    } else {
        countGame(&entry.gameCount, &entry.score, result, mover);
    }
    if (moves.found) return writeMoveEntry(book, moves.offset, &entry);
    return appendBookmoveAt(book, key, &entry, &position, &moves);
}

}  // namespace

void countGame(std::uint16_t* gameCount, std::int16_t* score, int result, int mover) {
    if (*gameCount >= MAX_GAME_COUNT || *score >= MAX_SCORE || *score <= -MAX_SCORE) return;
    *gameCount = static_cast<std::uint16_t>(*gameCount + 1);
    *score = static_cast<std::int16_t>(*score + scoreOfGame(result, mover));
}

int addBookmove(Book* book, const Position* position, Move move, int result, bool secondSet) {
    return countBookMove(book, position->hashValue, static_cast<std::uint16_t>(move & 0xFFFF),
                         position->activeColor, result, secondSet);
}
