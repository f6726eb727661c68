// Diagnostic dumps of positions, variations and move lists to the log.
#include "board/movegeneration.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "board/io.h"
#include "board/tools.h"

namespace {

// Eight ranks of eight letters, rank 8 first, then the side to move.
constexpr int DIAGRAM_SIZE = 8 * 9 + 13 + 1;

// The board fills the first 72 characters, so the line below it has 14 left: 13 for the text and
// one for the terminator. The array parameter is only a pointer, hence the room is computed from
// DIAGRAM_SIZE and not from sizeof text.
void writeDiagram(const Position* position, char text[DIAGRAM_SIZE]) {
    int end = 0;
    for (int r = RANK_8; r >= RANK_1; r--) {
        for (int f = FILE_A; f <= FILE_H; f++)
            text[end++] = pieceName[position->piece[getSquare(f, r)]];
        text[end++] = '\n';
    }
    std::snprintf(text + end, static_cast<std::size_t>(DIAGRAM_SIZE - end), "%s",
                  position->activeColor == WHITE ? "White to move" : "Black to move");
}

// The halt: waits for a key only where someone can press one.
int haltProgram() {
    logDebug("\nProgram halted. Hit RETURN to continue.");
    // Without a terminal a read could block or swallow input meant for another reader.
    if (!isatty(STDIN_FILENO)) return EOF;
    return std::getchar();
}

// Each call continues at *end, so a caller can chain headings and several lists in one buffer.
void appendMoveEntries(char* text, std::size_t capacity, std::size_t* end, const Move* moves,
                       int count) {
    // Entries beyond MAX_MOVES are not read, whatever the counter says; a count of zero or less
    // adds nothing.
    if (count > MAX_MOVES) count = MAX_MOVES;
    for (int i = 0; i < count; i++) {
        char move[MOVE_TEXT_SIZE];
        getMoveDump(moves[i], move);
        appendBoundedText(text, capacity, end, "%d. %s (%d)\n", i + 1, move,
                          getSignedMoveValue(moves[i]));
    }
}

}  // namespace

void logPosition(const Position* position) {
    char diagram[DIAGRAM_SIZE];
    writeDiagram(position, diagram);
    logReport("%s\n", diagram);
}

void dumpPosition(const Position* position) {
    logPosition(position);
    haltProgram();
}

void dumpVariation(const Variation* variation) {
    // The diagram, a line feed and up to PLY_INFO_SIZE moves of eight characters.
    char text[DIAGRAM_SIZE + 1 + PLY_INFO_SIZE * MOVE_TEXT_SIZE + 1];
    writeDiagram(&variation->singlePosition, text);
    std::size_t end = std::strlen(text);
    appendBoundedText(text, sizeof text, &end, "\n");
    // The clamp bounds both the reads from plyInfo and the room the moves take: the blank after a
    // move uses the byte that MOVE_TEXT_SIZE counts for its terminator.
    const int plies = variation->ply < PLY_INFO_SIZE ? variation->ply : PLY_INFO_SIZE;
    for (int ply = 0; ply < plies; ply++) {
        char move[MOVE_TEXT_SIZE];
        getMoveDump(variation->plyInfo[ply].currentMove, move);
        appendBoundedText(text, sizeof text, &end, "%s ", move);
    }
    logReport("%s\nnodeCount: %llu hashValue: %llu", text,
              static_cast<unsigned long long>(variation->nodeCount),
              static_cast<unsigned long long>(variation->singlePosition.hashValue));
    haltProgram();
}

// Does not wait for a key, unlike the position and variation dumps, and goes through logDebug, so
// the text reaches standard output or the log file but not both.
void dumpMovelist(const Movelist* list) {
    char text[4096];
    std::size_t end = 0;
    text[0] = '\0';
    appendBoundedText(text, sizeof text, &end, "\nmoves:\n");
    appendMoveEntries(text, sizeof text, &end, list->moves, list->numberOfMoves);
    appendBoundedText(text, sizeof text, &end, "bad captures\n");
    appendMoveEntries(text, sizeof text, &end, list->badCaptures, list->numberOfBadCaptures);
    logDebug("%s\n", text);
}

// Returns EOF at once when standard input is not a terminal.
int getKeyStroke() { return haltProgram(); }
