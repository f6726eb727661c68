// The protocol module's records and their start state.
#include "frontend/xboardstate.h"
#include "frontend/pgn.h"
#include "frontend/xboard.h"

namespace xboard {

GuiStatus status;
Variation variation;
Task task;
PGNGame game;
int numUciMoves;
char pv[PV_LINE_SIZE];
bool gameIsPlayable;
bool searchedNoPosition;
bool outputClosed;
bool tableClearOwed;

}  // namespace xboard

using namespace xboard;

int initializeModuleXboard() {
    status = GuiStatus{};
    status.bestmoveSent = 1;
    status.ponderMove = NO_MOVE;
    status.ownColor = WHITE;
    initializePGNGame(&game);
    gameIsPlayable = true;
    searchedNoPosition = false;
    outputClosed = false;
    tableClearOwed = false;
    variation = Variation{};
    variation.searchEventHandler = handleSearchEvent;
    variation.expectedScore = 0;
    task.type = TASK_SEARCH;
    task.variation = &variation;
    // Counted from this so that the first "position" with a short move list
    // begins a new game.
    numUciMoves = 1000;
    return 0;
}

int testModuleXboard() { return 0; }
