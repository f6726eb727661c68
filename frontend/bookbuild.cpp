/*
 * Adds the moves of PGN games to an opening book and can replace a book with a newly built pair of
 * files. Each ply passes through a position lookup and a move lookup, then either rewrites the
 * found record or appends a new one. A build works on temporary files, whose names stay in two
 * file-level buffers until the files are renamed or removed, so that the exit handler can delete
 * them. Its steps must keep their order: check the old files, create, empty, count, sync, close,
 * rename; a failure before the renames leaves the old book alone.
 */
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/io.h"
#include "frontend/book.h"
#include "frontend/bookfile.h"
#include "frontend/pgn.h"
#include "frontend/pgntext.h"

// ---------------------------------------------------------------- counting

namespace {

// Ranges of the 16-bit count and score in a move record; countGame tests against them before it
// narrows.
constexpr int MAX_GAME_COUNT = 0xFFFF;
constexpr int MIN_SCORE = -32768;
constexpr int MAX_SCORE = 32767;

// The score is seen from the mover's side: a Black win gives +1 to a black move and -1 to a white
// one.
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
    // A position without moves has no list to search, so the second lookup is skipped and this
    // not-found state, with length 0, goes on to the append.
    MoveSearch moves = {false, 0, {}, 0};
    if (findBookPosition(book, key, &position) != 0) return -1;
    if (position.found &&
        findBookMoveEntry(book, position.entry.firstMoveOffset, move, &moves) != 0) {
        return -1;
    }
    BookMoveEntry entry = moves.entry;
    // Both counter sets start at zero, and only the chosen one is raised below.
    if (!moves.found) entry = BookMoveEntry{move, 0, 0, 0, 0, 0, BOOK_NO_OFFSET};
    if (secondSet) {
        countGame(&entry.gameCount2, &entry.score2, result, mover);
    } else {
        countGame(&entry.gameCount, &entry.score, result, mover);
    }
    // The entry began as a copy of the stored record, so its link and the other counter set are
    // written back unchanged.
    if (moves.found) return writeMoveEntry(book, moves.offset, &entry);
    return appendBookmoveAt(book, key, &entry, &position, &moves);
}

}  // namespace

// Count and score change together or not at all. With 65535 games counted, or a score of 32767 and
// one more win, the game is dropped: narrowing 65536 to 16 bits would store 0, and a count rising
// alone would no longer match its score.
void countGame(std::uint16_t* gameCount, std::int16_t* score, int result, int mover) {
    const int count = *gameCount + 1;
    const int newScore = *score + scoreOfGame(result, mover);
    if (count > MAX_GAME_COUNT || newScore < MIN_SCORE || newScore > MAX_SCORE) return;
    *gameCount = static_cast<std::uint16_t>(count);
    *score = static_cast<std::int16_t>(newScore);
}

int addBookmove(Book* book, const Position* position, Move move, int result, bool secondSet) {
    // Only the low 16 bits of a move are stored. countGameMoves cuts its moves the same way, so
    // both reach the same record.
    return countBookMove(book, position->hashValue, static_cast<std::uint16_t>(move & 0xFFFF),
                         position->activeColor, result, secondSet);
}

// ---------------------------------------------------------------- database

namespace {

int resultOfGame(const PGNGame* game) {
    if (std::strcmp(game->result, "1-0") == 0) return BOOK_RESULT_WHITE_WINS;
    if (std::strcmp(game->result, "1/2-1/2") == 0) return BOOK_RESULT_DRAW;
    if (std::strcmp(game->result, "0-1") == 0) return BOOK_RESULT_BLACK_WINS;
    // Any other result text, "*" for instance, gives 0, which appendBookGames takes as the sign to
    // skip the game.
    return 0;
}

// Counts the game's first plies; the number counted, or -1.
int countGameMoves(Book* book, const PGNGame* game, int result, int maxPlies) {
    const Gamemove* move = game->firstMove;
    int ply = 0;
    // Stops at the limit or at the end of the game: 30 plies under a limit of 50 return 30. A game
    // without moves returns 0 and is not counted as added.
    for (; ply < maxPlies && move != nullptr; ply++, move = move->next) {
        const std::uint16_t bits = static_cast<std::uint16_t>(gameMove2Move(move) & 0xFFFF);
        if (countBookMove(book, move->position.hashValue, bits, move->position.activeColor, result,
                          false) != 0) {
            return -1;
        }
    }
    return ply;
}

// Counts the games of an indexed PGN file; *gamesCounted becomes the number
// of games of which at least one move went into the book.
int appendBookGames(Book* book, PGNFile* pgnFile, const char* pgnFileName, int maxPlies,
                    std::int64_t* gamesCounted) {
    *gamesCounted = 0;
    logReport("\nProcessing book file '%s' [%" PRId64 " game(s)]\n", pgnFileName,
              pgnFile->numberOfGames);
    for (std::int64_t n = 1; n <= pgnFile->numberOfGames; n++) {
        int readError;
        PGNGame* game = getGame(pgnFile, n, &readError);
        logReport("Processing book game #%" PRId64 ".\n", n);
        // A database that cannot be read to its end would give half a book.
        if (readError != 0) {
            logReport("Could not read game %" PRId64 " of the book database '%s': %s.\n", n,
                      pgnFileName,
                      readError == PGN_FILE_SHORTER ? "the file is shorter than when it was indexed"
                                                    : std::strerror(readError));
            return -1;
        }
        // The reader has said why it skipped the game.
        if (game == nullptr) continue;
        const int result = resultOfGame(game);
        int status = 0;
        // The status stays 0 for a skipped game, so it neither fails the run nor raises
        // gamesCounted.
        if (result == 0 || std::strcmp(game->setUp, "1") == 0) {
            logDebug("Skipping book game %s-%s.\n", game->white, game->black);
        } else {
            status = countGameMoves(book, game, result, maxPlies);
            if (status > 0) ++*gamesCounted;
        }
        // Freed before the status is tested, so that a failed book write does not leak the game.
        freePgnGame(game);
        if (status < 0) return -1;
    }
    return 0;
}

int openDatabase(PGNFile* pgnFile, const char* pgnFileName) {
    if (openPGNFile(pgnFile, pgnFileName) == 0) return 0;
    logReport("Could not read the book database '%s'.\n", pgnFileName);
    return -1;
}

}  // namespace

int appendBookDatabase(Book* book, const char* pgnFileName, int maxPlies) {
    PGNFile pgnFile;
    // Games go straight into the open book, so those counted before a failure stay there. A file
    // that adds no move still returns 0 here; only a build rejects that.
    if (openDatabase(&pgnFile, pgnFileName) != 0) return -1;
    std::int64_t gamesCounted;
    const int result = appendBookGames(book, &pgnFile, pgnFileName, maxPlies, &gamesCounted);
    closePGNFile(&pgnFile);
    return result;
}

// ---------------------------------------------------------------- the job

namespace {

// Temporary files of a running build. The PGN reader ends the program on an
// illegal move; they are removed then too.
char pendingIndexFile[BOOK_FILE_NAME_SIZE];
// An empty name means that there is no file to remove.
char pendingMoveFile[BOOK_FILE_NAME_SIZE];

void removePendingFiles() {
    if (pendingIndexFile[0] != '\0') std::remove(pendingIndexFile);
    if (pendingMoveFile[0] != '\0') std::remove(pendingMoveFile);
    // Clearing the names turns a second call, such as the one at exit after a failed build, into a
    // no-op.
    pendingIndexFile[0] = pendingMoveFile[0] = '\0';
}

void notePendingFiles(const Book* book) {
    static bool registered = false;
    // Registered once per process however many builds run; if atexit refuses, the next build tries
    // again.
    if (!registered) registered = std::atexit(removePendingFiles) == 0;
    std::snprintf(pendingIndexFile, sizeof pendingIndexFile, "%s", book->indexFileName);
    std::snprintf(pendingMoveFile, sizeof pendingMoveFile, "%s", book->moveFileName);
}

// An existing book file that cannot be written must not be replaced.
int checkWritable(const char* name) {
    // "r+" neither creates nor empties a file, so the test leaves the old book untouched.
    std::FILE* file = std::fopen(name, "r+");
    if (file != nullptr) {
        std::fclose(file);
        return 0;
    }
    if (errno == ENOENT) return 0;
    logReport("Book file '%s' cannot be opened for writing: %s.\n", name, std::strerror(errno));
    return -1;
}

// Puts the new files on the disk before they are renamed over the book, so that a
// crash right after the rename cannot leave an empty book.
int syncBookFile(std::FILE* file, const char* name) {
    if (file == nullptr) return 0;
    // fsync sees only what the kernel has, so the stdio buffer must be flushed first.
    if (std::fflush(file) == 0 && fsync(fileno(file)) == 0) return 0;
    logReport("Could not write book file '%s': %s.\n", name, std::strerror(errno));
    return -1;
}

int buildIntoTemporaryFiles(Book* book, const char* baseName, PGNFile* pgnFile,
                            const char* pgnFileName, int maxPlies) {
    char indexName[BOOK_FILE_NAME_SIZE], moveName[BOOK_FILE_NAME_SIZE];
    // The final names are tested before any temporary file exists. The permission test is needed
    // because rename asks for rights on the directory, not on the file it replaces.
    if (makeBookFileNames(baseName, "", indexName, moveName) != 0 ||
        checkWritable(indexName) != 0 || checkWritable(moveName) != 0 ||
        createBookFiles(book, baseName) != 0) {
        return -1;
    }
    // The names are copied from the book, which holds the temporary ones only after
    // createBookFiles.
    notePendingFiles(book);
    int result = createEmptyBook(book);
    std::int64_t gamesCounted = 0;
    if (result == 0) {
        result = appendBookGames(book, pgnFile, pgnFileName, maxPlies, &gamesCounted);
    }
    // An empty book, from a file that is no PGN say, would replace a good one.
    if (result == 0 && gamesCounted == 0) {
        logReport("No game of '%s' could be added to the book.\n", pgnFileName);
        result = -1;
    }
    if (result == 0 && (syncBookFile(book->indexFile, book->indexFileName) != 0 ||
                        syncBookFile(book->moveFile, book->moveFileName) != 0)) {
        result = -1;
    }
    // Closed after a failure too, and before the files are removed. A failed close also counts as
    // a failed build, since data may be missing.
    if (closeBook(book) != 0) result = -1;
    if (result != 0) removePendingFiles();
    return result;
}

// Moves the finished files over the old ones.
int putInPlace(Book* book, const char* baseName) {
    // closeBook clears the handles but keeps these names.
    const char* temporary[2] = {book->indexFileName, book->moveFileName};
    char finalNames[2][BOOK_FILE_NAME_SIZE];
    // Cannot fail here: the same base name passed the length check in buildIntoTemporaryFiles.
    makeBookFileNames(baseName, "", finalNames[0], finalNames[1]);
    for (int i = 0; i < 2; i++) {
        if (std::rename(temporary[i], finalNames[i]) != 0) {
            logReport("Could not rename '%s' to '%s': %s; the book files may not match.\n",
                      temporary[i], finalNames[i], std::strerror(errno));
            removePendingFiles();
            return -1;
        }
    }
    // Both temporary names are gone now; the exit handler must not remove a later file of the same
    // name.
    pendingIndexFile[0] = pendingMoveFile[0] = '\0';
    return 0;
}

}  // namespace

// The caller keeps ownership of pgnFile and closes it, whatever the result.
int buildBookFromIndexedDatabase(Book* book, const char* baseName, PGNFile* pgnFile,
                                 const char* pgnFileName, int maxPlies) {
    if (buildIntoTemporaryFiles(book, baseName, pgnFile, pgnFileName, maxPlies) != 0) {
        logReport("No book built; the old book files are unchanged.\n");
        return -1;
    }
    return putInPlace(book, baseName);
}

int buildBook(Book* book, const char* baseName, const char* pgnFileName, int maxPlies) {
    PGNFile pgnFile;
    if (openDatabase(&pgnFile, pgnFileName) != 0) {
        logReport("No book built; the old book files are unchanged.\n");
        return -1;
    }
    const int result =
        buildBookFromIndexedDatabase(book, baseName, &pgnFile, pgnFileName, maxPlies);
    closePGNFile(&pgnFile);
    return result;
}
