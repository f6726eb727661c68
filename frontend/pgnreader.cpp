#include "frontend/pgntext.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "board/fen.h"
#include "board/io.h"
#include "board/movegeneration.h"
#include "board/position.h"
#include "board/tools.h"
#include "frontend/pgntags.h"

namespace {

bool isWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isMoveStart(char c) { return c != '\0' && std::strchr("KQRBNOabcdefgh", c) != nullptr; }

// The first "[Name" whose name is the whole tag name, so that "[White"
// does not stop at a "[WhiteElo" line written before it.
const char* findTag(const char* text, const char* name) {
    char opening[PGN_TAG_SIZE];
    std::snprintf(opening, sizeof opening, "[%s", name);
    const std::size_t length = std::strlen(opening);
    for (const char* at = std::strstr(text, opening); at != nullptr;
         at = std::strstr(at + 1, opening)) {
        if (at[length] == '"' || isWhiteSpace(at[length])) return at;
    }
    return nullptr;
}

// The value between the first quotation mark behind the tag name and the
// first '"]' from that mark on, cut to the field; empty when either is missing.
void readTagValue(const char* text, const char* name, char* value) {
    value[0] = '\0';
    const char* tag = findTag(text, name);
    if (tag == nullptr) return;
    const char* opening = std::strchr(tag, '"');
    if (opening == nullptr) return;
    const char* closing = std::strstr(opening, "\"]");
    if (closing == nullptr || closing == opening) return;
    std::size_t length = static_cast<std::size_t>(closing - opening - 1);
    if (length > PGN_TAG_SIZE - 1) length = PGN_TAG_SIZE - 1;
    std::memcpy(value, opening + 1, length);
    value[length] = '\0';
}

// A glyph token such as "$14" ends here. It is passed over whole, so a
// variation or comment written right behind it ("$1(1. d4)") ends it too.
bool endsNag(char c) {
    return c == '\0' || c == ' ' || c == ')' || c == '\r' || c == '\n' || c == '(' || c == '{';
}

// A move token such as "Nf3+!" ends here, and so it does at a variation or
// comment written right behind it ("e4(1. e3)", "e4{good}"), which the line
// then reads as if a blank stood before it.
bool endsMoveToken(char c) {
    return c == '\0' || isWhiteSpace(c) || c == ')' || c == '(' || c == '{';
}

// Joins the glyph behind the move's earlier ones; false when the joined
// text would pass PGN_MAX_NAG_TEXT, and the move keeps what it has. Out of
// memory the glyph is lost.
bool addNag(Gamemove* move, const char* glyph, std::size_t length) {
    const bool joining = move->nag != nullptr;
    const std::size_t oldLength = joining ? std::strlen(move->nag) : 0;
    const std::size_t newLength = joining ? oldLength + 1 + length : length;
    if (newLength > PGN_MAX_NAG_TEXT) return false;
    char* joined = static_cast<char*>(std::realloc(move->nag, newLength + 1));
    if (joined == nullptr) return true;
    if (joining) joined[oldLength] = ' ';
    std::memcpy(joined + newLength - length, glyph, length);
    joined[newLength] = '\0';
    move->nag = joined;
    return true;
}

// A move that cannot be played ends the program: the game file is broken.
[[noreturn]] void haltOnIllegalMove(const char* token, Move move, const Position* position) {
    logDebug("### Illegal move: %s\n", token);
    dumpMove(move);
    dumpPosition(position);
    std::exit(-1);
}

struct LineReader {
    const char* text;
    std::int64_t* index;
    bool failed;  // nested too deep, too many moves, or out of memory
    int moves;    // read so far in all lines
};

Gamemove* readLine(LineReader* reader, const Position* start, int depth);

// Reads the variation behind a '(' and hangs it on the move it replaces,
// behind *lastVariation, the last variation read for that move (null for
// none), so that many variations of one move do not walk the chain again.
void readVariation(LineReader* reader, Gamemove* replaced, Gamemove** lastVariation, int depth) {
    if (depth + 1 > PGN_MAX_VARIATION_DEPTH) {
        logDebug("### Variations nested deeper than %d levels.\n", PGN_MAX_VARIATION_DEPTH);
        reader->failed = true;
        return;
    }
    Gamemove* variation = readLine(reader, &replaced->position, depth + 1);
    if (variation == nullptr) return;
    Gamemove* behind = *lastVariation != nullptr ? *lastVariation : replaced;
    behind->alternative = variation;
    variation->previous = replaced->previous;
    // Variations of the variation's own first move already follow it.
    while (variation->alternative != nullptr) variation = variation->alternative;
    *lastVariation = variation;
}

// Reads and plays the move token at the index; the move becomes the line's
// new current move.
Gamemove* readMove(LineReader* reader, Variation* working, Gamemove* current) {
    const char* token = reader->text + *reader->index - 1;
    const Move move = parsePGNMove(token, &working->singlePosition);
    if (!moveIsLegal(&working->singlePosition, move)) {
        haltOnIllegalMove(token, move, &working->singlePosition);
    }
    if (++reader->moves > PGN_MAX_GAME_MOVES) {
        logDebug("### More than %d moves in one game.\n", PGN_MAX_GAME_MOVES);
        reader->failed = true;
        return current;
    }
    Gamemove* read = static_cast<Gamemove*>(std::malloc(sizeof(Gamemove)));
    if (read == nullptr) {
        reader->failed = true;
        return current;
    }
    *read = Gamemove{getFromSquare(move),
                     getToSquare(move),
                     getNewPiece(move),
                     working->singlePosition,
                     current,
                     nullptr,
                     nullptr,
                     nullptr,
                     nullptr};
    if (current != nullptr) current->next = read;

    makeMove(working, move);
    if (working->singlePosition.activeColor == WHITE) working->singlePosition.moveNumber++;
    // Back to ply 0, so that lines of any length fit the move stack.
    setBasePosition(working, &working->singlePosition);

    const char* text = reader->text;
    std::int64_t& index = *reader->index;
    while (!endsMoveToken(text[index])) index++;
    return read;
}

// One line of moves from the index up to its ')' or the end of the text;
// returns its first move. On failure the line read so far is freed.
Gamemove* readLine(LineReader* reader, const Position* start, int depth) {
    // Each level of nesting keeps its working position on the heap.
    auto working = std::make_unique<Variation>();
    setBasePosition(working.get(), start);
    Gamemove* first = nullptr;
    Gamemove* current = nullptr;
    Gamemove* lastVariation = nullptr;  // of the current move
    bool nagsFull = false;              // the current move takes no further glyph
    const char* text = reader->text;
    std::int64_t& index = *reader->index;
    while (!reader->failed) {
        const char c = text[index];
        if (c == '\0') break;
        index++;
        if (c == ')') break;
        if (c == '{') {
            char* comment = getToken(text + index, "}");
            index += static_cast<std::int64_t>(std::strlen(comment));
            if (current != nullptr) {
                std::free(current->comment);
                current->comment = comment;
            } else {
                std::free(comment);
            }
        } else if (c == '(') {
            if (current != nullptr) readVariation(reader, current, &lastVariation, depth);
        } else if (c == '$') {
            // The glyph is passed over whole, so that its text is read once.
            const char* glyph = text + index - 1;
            while (!endsNag(text[index])) index++;
            if (current != nullptr && !nagsFull) {
                const auto length = static_cast<std::size_t>(text + index - glyph);
                if (!addNag(current, glyph, length)) {
                    logDebug("### Glyphs of one move beyond %zu characters are dropped.\n",
                             PGN_MAX_NAG_TEXT);
                    nagsFull = true;
                }
            }
        } else if (isMoveStart(c)) {
            Gamemove* read = readMove(reader, working.get(), current);
            if (read != current) {
                lastVariation = nullptr;
                nagsFull = false;
            }
            current = read;
            if (first == nullptr) first = current;
        }
    }
    if (reader->failed) {
        freeGamemove(first);
        return nullptr;
    }
    return first;
}

// The text behind the first empty line (LF or CRLF), or null.
const char* findMoveText(const char* gameText) {
    const char* start = std::strstr(gameText, "\n\n");
    if (start == nullptr) start = std::strstr(gameText, "\r\n\r\n");
    return start;
}

}  // namespace

int getGameStartPosition(const PGNGame* game, Position* position) {
    return readPlayableFen(game->setUp[0] != '\0' ? game->fen : PGN_START_FEN, position);
}

int parseRoasterValues(char* gameText, PGNGame* game) {
    for (const PgnTag& tag : pgnTags) readTagValue(gameText, tag.name, tagField(game, tag));
    game->moveText = nullptr;
    game->firstMove = nullptr;

    // No move is read in a position that cannot be played from.
    Position start;
    if (getGameStartPosition(game, &start) != 0) return 0;
    const char* moveText = findMoveText(gameText);
    if (moveText == nullptr) return 0;
    const std::size_t length = std::strlen(moveText);
    game->moveText = static_cast<char*>(std::malloc(length + 1));
    if (game->moveText == nullptr) return 0;
    std::memcpy(game->moveText, moveText, length + 1);
    trim(game->moveText);

    std::int64_t index = 0;
    LineReader reader{game->moveText, &index, false, 0};
    game->firstMove = readLine(&reader, &start, 0);
    return reader.failed ? -1 : 0;
}

Gamemove* parseMoveText(const char* text, std::int64_t* index, const Position* start) {
    LineReader reader{text, index, false, 0};
    return readLine(&reader, start, 0);
}

PGNGame* getGame(PGNFile* pgnfile, std::int64_t number, int* readError) {
    if (readError != nullptr) *readError = 0;
    if (number < 1 || number > pgnfile->numberOfGames) return nullptr;
    const std::int64_t begin = pgnfile->gameOffsets[number - 1];
    const std::int64_t length = pgnfile->gameOffsets[number] - begin - 1;
    if (length < 0 || length > PGN_MAX_GAME_TEXT) {
        logDebug("### Game %" PRId64 " is too long to be read.\n", number);
        return nullptr;
    }
    char* text = static_cast<char*>(std::malloc(static_cast<std::size_t>(length) + 1));
    if (text == nullptr) return nullptr;
    // A file that shrank since it was indexed gives no game rather than a
    // game without its tags.
    const bool reached = fseeko(pgnfile->file, static_cast<off_t>(begin), SEEK_SET) == 0;
    if (!reached || std::fread(text, 1, static_cast<std::size_t>(length), pgnfile->file) !=
                        static_cast<std::size_t>(length)) {
        int error = errno != 0 ? errno : EIO;
        if (reached && std::feof(pgnfile->file)) error = PGN_FILE_SHORTER;
        if (readError != nullptr) *readError = error;
        logDebug("### Game %" PRId64 " could not be read from the file.\n", number);
        std::free(text);
        return nullptr;
    }
    text[length] = '\0';
    trim(text);

    PGNGame* game = static_cast<PGNGame*>(std::calloc(1, sizeof(PGNGame)));
    if (game == nullptr) {
        std::free(text);
        return nullptr;
    }
    initializePGNGame(game);
    const int result = parseRoasterValues(text, game);
    std::free(text);
    if (result != 0) {
        logDebug("### Game %" PRId64 " could not be read.\n", number);
        freePgnGame(game);
        return nullptr;
    }
    return game;
}

Move interpretPGNMove(const char* san, PGNGame* game) {
    auto scratch = std::make_unique<Variation>();
    if (game->lastMove == nullptr) {
        Position start;
        if (getGameStartPosition(game, &start) != 0) return NO_MOVE;
        setBasePosition(scratch.get(), &start);
    } else {
        initializeVariationFromGame(scratch.get(), game);
    }
    return parsePGNMove(san, &scratch->singlePosition);
}
