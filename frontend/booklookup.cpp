/*
 * Turns a position's stored book entries into weighted moves and draws one of them at random.
 * getBookmoves finds the key in the index, reads its move list, keeps the legal moves and stores
 * each one's weight in the move's value half. getBookmove sums those weights, picks a number below
 * the sum and lets chooseWeightedMove map it to a move. A missing position, a failed read or no
 * legal entry gives an empty list, and then NO_MOVE.
 */
#include <cinttypes>
#include <cstdint>
#include <cstdlib>
#include <ctime>

#include "board/io.h"
#include "board/movegeneration.h"
#include "board/tools.h"
#include "frontend/book.h"
#include "frontend/bookfile.h"

namespace {

// The percentage of the points that the side making the move scored.
int resultPercentage(int gameCount, int score) {
    // Maps a score from -gameCount to +gameCount onto 0 to 100: 4 games with score 2 give 6 * 50 /
    // 4 = 75.
    return gameCount > 0 ? (score + gameCount) * 50 / gameCount : 0;
}

// A weight is stored in the move's 16-bit value half.
constexpr int MAX_BOOK_MOVE_WEIGHT = 65535;

bool bookIsEmpty(const Book* book) {
    // Hash slots count as index entries, so a freshly created book is recognised by its move count
    // of zero.
    return book->indexFile == nullptr || book->moveFile == nullptr ||
           book->numberOfIndexEntries == 0 || book->numberOfMoveEntries == 0;
}

}  // namespace

int bookMoveWeight(const BookMoveEntry* entry, std::uint32_t totalGames) {
    const int first = resultPercentage(entry->gameCount, entry->score);
    const int second = resultPercentage(entry->gameCount2, entry->score2);
    // Moves counted only in the second set leave no games to share.
    const std::uint32_t share = totalGames > 0 ? entry->gameCount * 100u / totalGames : 0;
    // The first counter set weighs ten times the second: share 25, first 60 and second 49 give 25
    // * (649 / 11) = 1475.
    const int weight = static_cast<int>(share) * ((second + 10 * first) / 11);
    // A score beyond its count (a damaged or hand-made file) can pass 65535.
    if (weight > MAX_BOOK_MOVE_WEIGHT) return MAX_BOOK_MOVE_WEIGHT;
    // A move with 1 of 200 games has share 0; weight 1 keeps it drawable.
    return weight > 0 ? weight : 1;
}

Move chooseWeightedMove(const Movelist* moves, std::uint32_t r) {
    std::uint32_t sum = 0;
    for (int i = 0; i < moves->numberOfMoves; i++) {
        // Weights 3, 5, 2 give the first move for r 0 to 2, the second for 3 to 7, the third for 8
        // and 9.
        sum += static_cast<std::uint32_t>(getMoveValue(moves->moves[i]));
        if (sum > r) return moves->moves[i];
    }
    return NO_MOVE;
}

void getBookmoves(Book* book, std::uint64_t key, const Movelist* legalMoves, Movelist* bookMoves) {
    // Cleared first, so that every early return leaves an empty list.
    bookMoves->numberOfMoves = 0;
    if (bookIsEmpty(book)) return;
    IndexSearch position;
    if (findBookPosition(book, key, &position) != 0 || !position.found) return;
    BookMoveEntry list[BOOK_MAX_MOVES_PER_POSITION];
    int length;
    if (readBookMoveList(book, position.entry.firstMoveOffset, list, &length) != 0) return;

    BookMoveEntry accepted[BOOK_MAX_MOVES_PER_POSITION];
    int count = 0;
    std::uint32_t totalGames = 0;
    for (int i = 0; i < length; i++) {
        if (!listContainsMove(legalMoves, list[i].move)) continue;
        accepted[count++] = list[i];
        totalGames += list[i].gameCount;
    }
    // A second pass, because each share needs the total over all accepted moves.
    for (int i = 0; i < count; i++) {
        Move move = accepted[i].move;
        setMoveValue(&move, bookMoveWeight(&accepted[i], totalGames));
        bookMoves->moves[i] = move;
    }
    bookMoves->numberOfMoves = count;
}

Move getBookmove(Book* book, std::uint64_t key, const Movelist* legalMoves) {
    if (bookIsEmpty(book)) return NO_MOVE;
    Movelist moves;
    initMovelist(&moves, nullptr);
    getBookmoves(book, key, legalMoves, &moves);
    if (moves.numberOfMoves == 0) return NO_MOVE;
    logDebug("%d bookmoves available. choosing bookmove...\n", moves.numberOfMoves);

    std::uint32_t sum = 0;
    for (int i = 0; i < moves.numberOfMoves; i++) {
        sum += static_cast<std::uint32_t>(getMoveValue(moves.moves[i]));
    }
    if (sum == 0) return NO_MOVE;
    const std::uint64_t seed =
        static_cast<std::uint64_t>(getTimestamp()) + static_cast<std::uint64_t>(std::time(nullptr));
    std::srand(static_cast<unsigned>(seed & 0xFFFFFFFFu));
    const std::uint32_t a = static_cast<std::uint32_t>(std::rand());
    const std::uint32_t b = static_cast<std::uint32_t>(std::rand());
    const std::uint32_t c = static_cast<std::uint32_t>(std::rand());
    // The unsigned arithmetic wraps at 32 bits, and the modulo keeps r below sum, as
    // chooseWeightedMove requires.
    const std::uint32_t r = (a * b + c) % sum;

    logDebug("dumping bookmove list...\n");
    dumpMovelist(&moves);
    logDebug("sum: %lu random: %lu\n", static_cast<unsigned long>(sum),
             static_cast<unsigned long>(r));
    const Move chosen = chooseWeightedMove(&moves, r);
    logDebug("chose bookmove %d-%d\n", getFromSquare(chosen), getToSquare(chosen));
    return chosen;
}
