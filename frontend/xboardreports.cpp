// Search reports: the "info" lines of thread 0's search events and the
// final "bestmove" answer.
#include <cinttypes>
#include <cstdint>
#include <cstdlib>

#include "board/io.h"
#include "board/movegeneration.h"
#include "board/position.h"
#include "board/tools.h"
#include "frontend/xboard.h"
#include "frontend/xboardstate.h"
#include "search/coordination.h"
#include "search/hash.h"

using namespace xboard;

namespace {

// Lines about the current root move wait until the search has run this long.
constexpr std::int64_t CURRENT_MOVE_DELAY = 500;
// A first PV line comes with the statistics once the search has run this long.
constexpr std::int64_t FIRST_PV_DELAY = 250;

std::int64_t elapsedTime(const Variation* v) { return v->timestamp - v->startTime; }

// The first moves of the principal variation, blank-separated.
void getPvText(const Variation* v, char* out, std::size_t capacity) {
    const auto& line = v->principalVariation;
    const int length = line.length;
    std::size_t end = 0;
    out[0] = '\0';
    for (int i = 0; i < length && i < PV_REPORT_MOVES; i++) {
        const Move move = line.move[i];
        if (move == NO_MOVE) break;
        char text[8];
        getUciMoveText(move, text);
        appendBoundedText(out, capacity, &end, i == 0 ? "%s" : " %s", text);
    }
}

// Interfaces read everything after "pv" as moves, so it comes last and only
// with a line behind it. Only thread 0 counts the lines it sends: the main
// thread's final line may come while that thread still runs.
void sendPvLine(Variation* v, bool count) {
    char line[PV_LINE_SIZE];
    getPvText(v, line, sizeof line);
    char score[UCI_VALUE_TEXT_SIZE];
    formatUciValue(v->pvValue, score);
    std::size_t end = 0;
    appendBoundedText(
        pv, sizeof pv, &end,
        "info depth %d seldepth %d time %" PRId64 " nodes %" PRIu64 " score %s tbhits %" PRIu64,
        static_cast<int>(v->iteration), static_cast<int>(v->selDepth), elapsedTime(v),
        static_cast<std::uint64_t>(v->nodeCount), score, static_cast<std::uint64_t>(v->tbHits));
    if (line[0] != '\0') appendBoundedText(pv, sizeof pv, &end, " pv %s", line);
    sendToXboardNonDebug("%s", pv);
    if (count) v->pvOutputCount++;
}

void sendCurrentMoveLine(const Variation* v) {
    char move[8];
    getUciMoveText(v->currentRootMove, move);
    sendToXboardNonDebug("info depth %d seldepth %d currmove %s currmovenumber %d",
                         static_cast<int>(v->iteration), static_cast<int>(v->selDepth), move,
                         v->rootMoveNumber);
}

void sendStatisticsLine(const Variation* v) {
    const double elapsed = static_cast<double>(elapsedTime(v));
    const std::uint64_t nodes = getNodeCount();
    const double seconds = elapsed / 1000 > 0.001 ? elapsed / 1000 : 0.001;
    const Hashtable* table = v->hashtable;
    const double fill =
        table != nullptr && table->tableSize > 0
            ? static_cast<double>(table->entriesUsed) * 1000 / static_cast<double>(table->tableSize)
            : 0;
    sendToXboardNonDebug("info time %.0f nodes %" PRIu64 " nps %.0f hashfull %.0f tbhits %" PRIu64,
                         elapsed, nodes, static_cast<double>(nodes) / seconds, fill,
                         static_cast<std::uint64_t>(v->tbHits));
}

// The answer when the search left no legal best move: a mate search that
// found no mate plays the first legal move, a position without one the
// interface's null move.
void sendFallbackBestmove(const Variation* v) {
    Variation scratch{};
    setBasePosition(&scratch, &v->startPosition);
    Movelist legal;
    getLegalMoves(&scratch, &legal);
    if (legal.numberOfMoves == 0) {
        sendToXboard("bestmove %s", NULL_MOVE_TEXT);
        return;
    }
    char move[8];
    getUciMoveText(legal.moves[0], move);
    sendToXboard("bestmove %s", move);
}

}  // namespace

namespace xboard {

void getUciMoveText(Move move, char* out) {
    getSquareName(getFromSquare(move), out);
    getSquareName(getToSquare(move), out + 2);
    const int newPiece = getNewPiece(move);
    if (newPiece != 0) {
        out[4] = static_cast<char>(pieceSymbol[newPiece] | 0x20);  // lower case
        out[5] = '\0';
    }
}

}  // namespace xboard

char* getUciPv(const Variation* variation) {
    char* text = static_cast<char*>(std::malloc(PV_LINE_SIZE));
    if (text != nullptr) getPvText(variation, text, PV_LINE_SIZE);
    return text;
}

void sendBestmoveInfo(Variation* v) {
    sendPvLine(v, false);
    const Move best = v->bestMove;
    if (!moveIsLegal(&v->startPosition, best)) {
        status.ponderMove = NO_MOVE;
        sendFallbackBestmove(v);
        status.bestmoveSent = 1;
        return;
    }
    variation.expectedScore = getSignedMoveValue(best);

    const auto& line = v->principalVariation;
    const bool lineFollowsBest = line.length >= 2 && movesAreEqual(line.move[0], best);
    Move ponder = lineFollowsBest ? static_cast<Move>(line.move[1]) : NO_MOVE;
    Variation scratch{};
    setBasePosition(&scratch, &v->startPosition);
    makeMove(&scratch, best);
    if (ponder != NO_MOVE && !moveIsLegal(&scratch.singlePosition, ponder)) ponder = NO_MOVE;
    status.ponderMove = static_cast<int>(ponder);

    char bestText[8];
    getUciMoveText(best, bestText);
    if (ponder != NO_MOVE) {
        char ponderText[8];
        getUciMoveText(ponder, ponderText);
        sendToXboard("bestmove %s ponder %s", bestText, ponderText);
    } else {
        sendToXboard("bestmove %s", bestText);
    }
    status.bestmoveSent = 1;
}

void handleSearchEvent(int eventId, Variation* v) {
    getGuiSearchMutex();
    switch (eventId) {
        case SEARCH_EVENT_FINISHED:
            if (!status.pondering) sendBestmoveInfo(v);
            status.searching = 0;
            status.pondering = 0;
            break;
        case SEARCH_EVENT_NEW_BEST_MOVE: sendPvLine(v, true); break;
        case SEARCH_EVENT_CURRENT_MOVE:
            if (elapsedTime(v) >= CURRENT_MOVE_DELAY) sendCurrentMoveLine(v);
            break;
        case SEARCH_EVENT_STATISTICS:
            sendStatisticsLine(v);
            if (elapsedTime(v) >= CURRENT_MOVE_DELAY) sendCurrentMoveLine(v);
            if (v->pvOutputCount == 0 && elapsedTime(v) >= FIRST_PV_DELAY) sendPvLine(v, true);
            break;
        default: break;
    }
    releaseGuiSearchMutex();
}
