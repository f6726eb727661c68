// The UCI commands.
#include <cstring>

#include "board/fen.h"
#include "board/position.h"
#include "board/tools.h"
#include "frontend/pgn.h"
#include "frontend/xboard.h"
#include "frontend/xboardstate.h"
#include "search/coordination.h"
#include "search/search.h"

using namespace xboard;

const char* programVersion = "1.3.0 Linux";

namespace {

constexpr std::size_t KEYWORD_FEN_LENGTH = 3;
constexpr std::size_t KEYWORD_MOVES_LENGTH = 5;

int promotionOfLetter(char letter) {
    switch (letter) {
        case 'q':
        case 'Q': return QUEEN;
        case 'r':
        case 'R': return ROOK;
        case 'b':
        case 'B': return BISHOP;
        case 'n':
        case 'N': return KNIGHT;
        default: return 0;
    }
}

bool isCoordinateMove(const char* token) {
    return std::strlen(token) >= 4 && token[0] >= 'a' && token[0] <= 'h' && token[1] >= '1' &&
           token[1] <= '8' && token[2] >= 'a' && token[2] <= 'h' && token[3] >= '1' &&
           token[3] <= '8';
}

Move readCoordinateMove(const char* token) {
    const int from = (token[0] - 'a') + 8 * (token[1] - '1');
    const int to = (token[2] - 'a') + 8 * (token[3] - '1');
    return getPackedMove(from, to, promotionOfLetter(token[4]));
}

// Interfaces send four-field FENs from EPD files: the missing clocks read
// as 0 and 1.
void completeClockFields(char* fen, std::size_t capacity) {
    int fields = 0;
    for (const char* c = fen; *c != '\0';) {
        while (*c == ' ') c++;
        if (*c == '\0') break;
        fields++;
        while (*c != '\0' && *c != ' ') c++;
    }
    const std::size_t length = std::strlen(fen);
    const char* tail = fields == 4 ? " 0 1" : fields == 5 ? " 1" : "";
    if (length + std::strlen(tail) < capacity) std::strcat(fen, tail);
}

// Takes the FEN text between first and last as the game's start; false when
// it cannot be read or cannot be played from.
bool setUpGameFromFen(const char* first, const char* last) {
    char fen[PGN_TAG_SIZE];
    std::size_t length = static_cast<std::size_t>(last - first);
    if (length > PGN_TAG_SIZE - 1) length = PGN_TAG_SIZE - 1;
    std::memcpy(fen, first, length);
    fen[length] = '\0';
    trim(fen);
    for (char* c = fen; *c != '\0'; c++) {
        if (*c == '\t') *c = ' ';
    }
    completeClockFields(fen, sizeof fen);
    Position position;
    if (readPlayableFen(fen, &position) != 0) return false;
    // The position as validated: contradicted rights and squares dropped.
    getFen(&position, game.fen);
    std::strcpy(game.setUp, "1");
    return true;
}

// Appends the moves after "moves" up to the first that is unreadable or
// illegal; the number appended.
int appendMoveList(const char* cursor) {
    int count = 0;
    char token[UCI_TOKEN_SIZE];
    for (;;) {
        cursor = getNextUciToken(cursor, token);
        if (!isCoordinateMove(token) || appendMove(&game, readCoordinateMove(token)) != 0) break;
        count++;
    }
    return count;
}

// The next search plays a new game: its expected score starts from 0 and
// the tables are to be cleared.
void beginNewGame() {
    tableClearOwed = true;
    variation.expectedScore = 0;
}

// Does an owed clear; only while no search runs.
void clearOwedTables() {
    joinEndedSearch();
    resetTablesForNewGame();
    tableClearOwed = false;
}

void handlePosition(const char* command) {
    resetPGNGame(&game);
    gameIsPlayable = true;
    const char* fenWord = getUciToken(command, "fen");
    const char* movesWord = nullptr;
    if (fenWord != nullptr) {
        const char* fenText = fenWord + KEYWORD_FEN_LENGTH;
        movesWord = getUciToken(fenText, "moves");
        const char* fenEnd = movesWord != nullptr ? movesWord : fenText + std::strlen(fenText);
        gameIsPlayable = setUpGameFromFen(fenText, fenEnd);
        // A refused position leaves the game empty; "go" then has nothing to
        // search.
        if (!gameIsPlayable) resetPGNGame(&game);
    } else {
        movesWord = getUciToken(command, "moves");
    }
    // Without "moves" the list is empty, so that the first "position" with
    // moves of the same game is not taken for another new game.
    const int count = movesWord != nullptr && gameIsPlayable
                          ? appendMoveList(movesWord + KEYWORD_MOVES_LENGTH)
                          : 0;
    // Fewer moves than before, other than one taken back: a new game.
    if (count < numUciMoves - 1) beginNewGame();
    numUciMoves = count;
}

// A clear owed when a search starts is done first by an untimed search, and
// by any search after a mate task, whose bounds must not reach it; a timed
// search plays on the table as it is, whose entries are true for their
// positions, and leaves the clear to the next "isready".
void handOwedClearToSearch() {
    if (!tableClearOwed) return;
    if (status.timeMode != TIME_MODE_UNTIMED && !tableHoldsMateBounds()) return;
    resetGlobalHashtable = 1;
    tableClearOwed = false;
}

// The answer that "stop" and "ponderhit" give once the search has ended.
void sendLastBestmove() {
    if (searchedNoPosition) {
        sendToXboard("bestmove %s", NULL_MOVE_TEXT);
        status.bestmoveSent = 1;
        return;
    }
    sendBestmoveInfo(getCurrentVariation());
}

void stopRunningSearch() {
    prepareSearchAbort();
    status.pondering = 0;
    // The old search reports its end under the mutex.
    releaseGuiSearchMutex();
    waitForSearchTermination();
    getGuiSearchMutex();
}

void handleGo(const char* command) {
    if (status.searching) {
        stopRunningSearch();
    } else if (!status.bestmoveSent) {
        // Out of protocol, but every "go" still gets its one answer.
        sendLastBestmove();
    }
    // Threads that ended by themselves are joined before anything they read
    // changes.
    waitForSearchTermination();
    applyHeldOptions();

    searchedNoPosition = !gameIsPlayable;
    if (searchedNoPosition) {
        const bool holdBack = getUciToken(command, "ponder") != nullptr ||
                              getUciToken(command, "infinite") != nullptr;
        status.searching = 0;
        status.pondering = 0;
        status.bestmoveSent = 0;
        if (!holdBack) sendLastBestmove();
        return;
    }

    status.searching = 1;
    prepareSearchFromGo(command);
    handOwedClearToSearch();
    status.bestmoveSent = 0;
    scheduleTask(&task);
}

void handleStop() {
    if (status.searching) {
        status.pondering = 0;
        prepareSearchAbort();
    } else if (!status.bestmoveSent) {
        sendLastBestmove();
    } else {
        sendToXboard("readyok");
    }
}

void handlePonderhit() {
    if (status.searching && status.pondering) {
        status.pondering = 0;
        const Variation* current = getCurrentVariation();
        if (current->stopAtPonderhit && !current->rootFailLow) {
            prepareSearchAbort();
        } else {
            unsetPonderMode();
        }
        return;
    }
    sendLastBestmove();
}

void handleIsready() {
    // A "setoption" held back during a search, a new game's clear and the
    // clear after a mate task are done before the interface's next search
    // starts its clock.
    if (!status.searching) {
        if (optionsAreHeld()) {
            joinEndedSearch();
            applyHeldOptions();
        }
        if (tableClearOwed || tableHoldsMateBounds()) clearOwedTables();
    }
    sendToXboard("readyok");
}

void handleUcinewgame() {
    // During a search the clear waits for the next "isready".
    beginNewGame();
    if (!status.searching) clearOwedTables();
}

void handleUci() {
    sendToXboard("id name Corvane %s", programVersion);
    sendToXboard("id author Tessaron");
    sendOptionLines();
    sendToXboard("uciok");
}

}  // namespace

void xboard::joinEndedSearch() {
    prepareSearchAbort();
    waitForSearchTermination();
}

int processUciCommand(char* command) {
    char word[UCI_TOKEN_SIZE];
    getTokenByNumber(command, 0, word);
    if (std::strcmp(word, "uci") == 0) {
        handleUci();
    } else if (std::strcmp(word, "isready") == 0) {
        handleIsready();
    } else if (std::strcmp(word, "ucinewgame") == 0) {
        handleUcinewgame();
    } else if (std::strcmp(word, "setoption") == 0) {
        handleSetoption(command);
    } else if (std::strcmp(word, "position") == 0) {
        handlePosition(command);
    } else if (std::strcmp(word, "stop") == 0) {
        handleStop();
    } else if (std::strcmp(word, "ponderhit") == 0) {
        handlePonderhit();
    } else if (std::strcmp(word, "go") == 0) {
        handleGo(command);
    } else if (std::strcmp(word, "quit") == 0) {
        prepareSearchAbort();
        status.pondering = 0;
        // The stopped search ends without a word.
        outputClosed = true;
        return 0;
    }
    return 1;
}
