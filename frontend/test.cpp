#include "frontend/test.h"

#include <cinttypes>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "board/fen.h"
#include "board/io.h"
#include "board/movegeneration.h"
#include "board/position.h"
#include "board/tools.h"
#include "frontend/corvane.h"
#include "frontend/pgn.h"
#include "search/coordination.h"
#include "search/matesearch.h"
#include "search/search.h"

namespace {

// Each report holds at most 1023 characters, so the list of unsolved
// positions is written in pieces of at most this many.
constexpr std::size_t REPORT_PIECE_SIZE = 960;

// Reports the events of search thread 0 as lines of the test log.
void handleSearchEvent(int eventId, Variation* variation) {
    if (eventId == SEARCH_EVENT_NEW_BEST_MOVE) {
        char* line = getPrincipalVariation(variation);
        dumpPv(variation->iteration, getTimestamp() - variation->startTime, line,
               variation->pvValue, variation->nodeCount, variation->startPosition.activeColor);
        std::free(line);
    } else if (eventId == SEARCH_EVENT_FINISHED) {
        const std::int64_t time = variation->finishTimeProcess - variation->startTimeProcess;
        const std::uint64_t nodes = getNodeCount();
        logReport("%" PRIu64 " nodes in %" PRId64 " msec\n", nodes, time);
        if (time > 1000) {
            logReport("%" PRIu64 " knps\n", nodes / static_cast<std::uint64_t>(time));
        }
    }
}

// The number of moves n of a White tag that holds "[#n]", or -1 for a
// position that is no mate problem.
long mateProblemMoves(const char* white) {
    const char* mark = std::strstr(white, "[#");
    if (mark == nullptr) return -1;
    // The solver searches at most this deep anyway; the cut keeps the
    // number in an int.
    const long moves = std::strtol(mark + 2, nullptr, 10);
    if (moves < 0) return 0;
    return moves < MATESEARCH_MAX_MOVES ? moves : MATESEARCH_MAX_MOVES;
}

// The first move and its alternatives; a Movelist holds the first 250.
void fillSolutions(const PGNGame* game, Movelist* solutions) {
    solutions->numberOfMoves = 0;
    for (const Gamemove* move = game->firstMove;
         move != nullptr && solutions->numberOfMoves < MAX_MOVES; move = move->alternative) {
        solutions->moves[solutions->numberOfMoves++] = gameMove2Move(move);
    }
}

bool mateProblemIsSolved(const Task* task) {
    if (task->calculatedSolutions.numberOfMoves != task->solutions.numberOfMoves) return false;
    for (int i = 0; i < task->solutions.numberOfMoves; i++) {
        if (!listContainsMove(&task->calculatedSolutions, task->solutions.moves[i])) return false;
    }
    return true;
}

// Writes "Not solved: " and the list, in pieces that each fit one report
// and end behind a blank.
void reportUnsolved(const String* unsolved) {
    logReport("Not solved: ");
    const char* piece = unsolved->buffer;
    while (*piece != '\0') {
        std::size_t length = std::strlen(piece);
        if (length > REPORT_PIECE_SIZE) {
            length = REPORT_PIECE_SIZE;
            while (length > 1 && piece[length - 1] != ' ') length--;
        }
        logReport("%.*s", static_cast<int>(length), piece);
        piece += length;
    }
    logReport("\n");
}

// Searches the master variation's position to the end of the task, with
// a cleared table and cleared caches, and adds the nodes to the total.
void runTask(Task* task, int type, int mateInMoves, std::uint64_t* nodes) {
    task->type = type;
    task->mateInMoves = mateInMoves;
    resetGlobalHashtable = 1;
    completeTask(task);
    *nodes += task->nodeCount;
}

}  // namespace

int processTestsuite(const char* filename) {
    PGNFile file;
    if (openPGNFile(&file, filename) != 0) {
        closePGNFile(&file);
        return -1;
    }
    String unsolved = getEmptyString();
    logReport("\nProcessing file '%s' [%" PRId64 " game(s)]\n", filename, file.numberOfGames);

    auto variation = std::make_unique<Variation>();
    auto task = std::make_unique<Task>();
    variation->timeTarget = 60000;
    variation->timeLimit = 60000;
    variation->ponderMode = 0;
    variation->expectedScore = 0;
    task->variation = variation.get();
    std::uint32_t solved = 0;
    std::uint64_t nodes = 0;

    for (std::int64_t number = 1; number <= file.numberOfGames; number++) {
        PGNGame* game = getGame(&file, number);
        if (game == nullptr) continue;
        logReport("\n%" PRId64 " (%" PRId64 "): %s-%s\n", number, file.numberOfGames, game->white,
                  game->black);
        if (game->firstMove != nullptr) logPosition(&game->firstMove->position);
        fillSolutions(game, &task->solutions);

        // A position that cannot be played from is not searched; it counts
        // as not solved.
        Position position;
        const bool playable = readPlayableFen(game->fen, &position) == 0;
        if (playable) {
            // Each position stands alone: no key of an earlier one may count
            // as a repetition in it.
            for (std::uint64_t& key : variation->positionHistory) key = 0;
            setBasePosition(variation.get(), &position);
            prepareSearch(variation.get());
            variation->searchEventHandler = handleSearchEvent;
        }

        const long mateMoves = mateProblemMoves(game->white);
        if (mateMoves >= 0) {
            if (playable) {
                runTask(task.get(), TASK_TEST_MATE_SEARCH, static_cast<int>(mateMoves), &nodes);
                if (mateProblemIsSolved(task.get())) solved++;
            }
        } else if (!commandlineOptions.dumpEvaluation) {
            bool found = false;
            if (playable) {
                runTask(task.get(), TASK_TEST_SEARCH, 0, &nodes);
                found = listContainsMove(&task->solutions, task->bestMove) != 0;
            }
            if (found) {
                solved++;
            } else {
                appendToString(&unsolved, "%" PRId64 " ", number);
            }
        }
        freePgnGame(game);
    }

    char nodeText[LONG_INTEGER_TEXT_SIZE];
    formatLongInteger(nodes, nodeText);
    logReport("\nTestsuite '%s': %" PRIu32 "/%" PRId64 " solved, %s nodes\n", filename, solved,
              file.numberOfGames, nodeText);
    reportUnsolved(&unsolved);
    std::free(unsolved.buffer);
    closePGNFile(&file);
    return 0;
}

int initializeModuleTest() { return 0; }

int testModuleTest() { return processTestsuite(MODULE_TEST_FILE) == 0 ? 0 : -1; }
