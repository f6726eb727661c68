// Inside the protocol module: its records, which the command handlers, the
// time allotment and the search reports share. Every field changes only
// under the GUI search mutex.
#ifndef CORVANE_FRONTEND_XBOARDSTATE_H
#define CORVANE_FRONTEND_XBOARDSTATE_H

#include <cstdint>

#include "board/types.h"
#include "frontend/pgn.h"
#include "search/coordination.h"

namespace xboard {

constexpr int TIME_MODE_UNTIMED = 2;
constexpr int TIME_MODE_TIMED = 4;

// The interface's own answer for "no move".
constexpr const char* NULL_MOVE_TEXT = "0000";

// Size of the "info" line buffer with the principal variation.
constexpr int PV_LINE_SIZE = 256;

// Moves of the principal variation shown in reports.
constexpr int PV_REPORT_MOVES = 8;

struct ClockData {
    int timeControlMoveNumber;  // full move that ends the time control, 0 without
    int increment;              // in fixed-time mode the time per move
    int timeLeft;               // -1 marks fixed-time mode
};

struct GuiStatus {
    ClockData clocks[2];
    int timeMode;
    int ownColor;
    std::uint8_t searching;     // a search started by "go" has not ended yet
    std::uint8_t pondering;     // the running search's "bestmove" is held back
    std::uint8_t bestmoveSent;  // the last search's "bestmove" has been sent
    int ponderMove;
};

extern GuiStatus status;
extern Variation variation;
extern Task task;
extern PGNGame game;
extern int numUciMoves;
extern char pv[PV_LINE_SIZE];

// The game holds a position that can be searched; a "position" whose FEN
// is refused clears it.
extern bool gameIsPlayable;

// The last "go" found no position to search: its held-back answer is the
// null move.
extern bool searchedNoPosition;

// Set by "quit" and the end of input: nothing is written after it.
extern bool outputClosed;

// A new game's clear of the table and the caches that has not been done
// yet. It is done off the clock: at once while no search runs, else by the
// next "isready" after the search, or first thing in an untimed search.
extern bool tableClearOwed;

// Parses the arguments of "go" into the status, the game's Variation and
// the Task, including the time target and limit; starts nothing.
void prepareSearchFromGo(const char* command);

// Joins the threads of the last search; called only while no search runs
// (searching clear). Thread 0 has then sent its last report, but its helpers
// may not have seen the stop yet. Safe under the GUI search mutex: none of
// them takes it again.
void joinEndedSearch();

// The option lines of the answer to "uci".
void sendOptionLines();

// "setoption": applied at once when no search runs, else held back.
void handleSetoption(const char* command);

// Applies the option changes held back during a search; the caller has
// joined the search threads.
void applyHeldOptions();
bool optionsAreHeld();

// Move text in coordinate notation ("e2e4", "e7e8q") into out (8 chars).
void getUciMoveText(Move move, char* out);

}  // namespace xboard

#endif
