// The game index of a PGN file: one pass over the file that notes where
// every game starts.
#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "frontend/pgn.h"

// Databases grow past 2 GiB; the offsets must hold them on i386 too.
static_assert(sizeof(off_t) == 8, "PGN files need 64-bit file offsets");

namespace {

constexpr std::size_t CHUNK_SIZE = 8192;

// Scanner states: 0 in a line with content, 1 at the start of a line, 2
// after an empty line or at the start of the file; 3 and above inside a
// brace comment, the nesting depth being state - 2.
constexpr int LINE_WITH_CONTENT = 0;
constexpr int AFTER_EMPTY_LINE = 2;
constexpr int IN_COMMENT = 3;

void releasePGNFile(PGNFile* pgnfile) {
    std::free(pgnfile->gameOffsets);
    pgnfile->gameOffsets = nullptr;
    pgnfile->capacity = 0;
    pgnfile->numberOfGames = 0;
    if (pgnfile->file != nullptr) std::fclose(pgnfile->file);
    pgnfile->file = nullptr;
}

// Notes a game start; keeps one entry free for the sentinel. -1 when the
// table cannot grow.
int recordGameStart(PGNFile* pgnfile, std::int64_t offset) {
    if (pgnfile->capacity == pgnfile->numberOfGames + 1) {
        const std::int64_t capacity = pgnfile->capacity + PGN_INDEX_GROWTH;
        void* grown = std::realloc(pgnfile->gameOffsets,
                                   static_cast<std::size_t>(capacity) * sizeof(std::int64_t));
        if (grown == nullptr) return -1;
        pgnfile->gameOffsets = static_cast<std::int64_t*>(grown);
        pgnfile->capacity = capacity;
    }
    pgnfile->gameOffsets[pgnfile->numberOfGames++] = offset;
    return 0;
}

// The scanner's next state for a byte; *gameStarts is set when the byte is
// the '[' of a new game.
int nextState(int state, unsigned char byte, bool* gameStarts) {
    *gameStarts = false;
    if (state < IN_COMMENT) {
        switch (byte) {
            case '\n': return state < AFTER_EMPTY_LINE ? state + 1 : AFTER_EMPTY_LINE;
            case '\r':
            case ' ': return state;
            case '{': return IN_COMMENT;
            case '[': *gameStarts = state == AFTER_EMPTY_LINE; return LINE_WITH_CONTENT;
            default: return LINE_WITH_CONTENT;
        }
    }
    switch (byte) {
        case '{': return state == IN_COMMENT ? IN_COMMENT + 1 : state + 1;
        case '}': return state == IN_COMMENT ? LINE_WITH_CONTENT : state - 1;
        case '\n':
        case '\r':
        case ' ': return state;
        // A stray byte inside a nested comment ends it; the outermost level
        // keeps everything.
        default: return state == IN_COMMENT ? state : LINE_WITH_CONTENT;
    }
}

// Reads the whole file once and records every game start.
int indexGames(PGNFile* pgnfile) {
    unsigned char chunk[CHUNK_SIZE];
    int state = AFTER_EMPTY_LINE;
    for (;;) {
        const std::int64_t base = ftello(pgnfile->file);
        if (base < 0) return -1;
        const std::size_t count = std::fread(chunk, 1, CHUNK_SIZE, pgnfile->file);
        if (count < CHUNK_SIZE && std::ferror(pgnfile->file)) return -1;
        for (std::size_t i = 0; i < count; i++) {
            bool gameStarts;
            state = nextState(state, chunk[i], &gameStarts);
            if (gameStarts && recordGameStart(pgnfile, base + static_cast<std::int64_t>(i)) != 0) {
                return -1;
            }
        }
        if (count < CHUNK_SIZE) break;
    }
    if (fseeko(pgnfile->file, 0, SEEK_END) != 0) return -1;
    const std::int64_t size = ftello(pgnfile->file);
    if (size < 0) return -1;
    pgnfile->gameOffsets[pgnfile->numberOfGames] = size + 1;
    return 0;
}

}  // namespace

int openPGNFile(PGNFile* pgnfile, const char* filename) {
    pgnfile->gameOffsets =
        static_cast<std::int64_t*>(std::malloc(PGN_INDEX_GROWTH * sizeof(std::int64_t)));
    pgnfile->capacity = pgnfile->gameOffsets != nullptr ? PGN_INDEX_GROWTH : 0;
    pgnfile->numberOfGames = 0;
    pgnfile->file = std::fopen(filename, "rb");
    if (pgnfile->gameOffsets == nullptr || pgnfile->file == nullptr || indexGames(pgnfile) != 0) {
        releasePGNFile(pgnfile);
        return -1;
    }
    return 0;
}

void closePGNFile(PGNFile* pgnfile) { releasePGNFile(pgnfile); }
