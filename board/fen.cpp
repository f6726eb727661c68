#include "board/fen.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "board/bitboard.h"
#include "board/position.h"

namespace {

// Piece code of each FEN letter by byte value, 0 for any other byte.
constexpr auto pieceCode = [] {
    struct Table {
        int code[256];
    } table{};
    const char letters[] = "KkRrNnBbPpQq";
    for (int i = 0; i < 12; i++) table.code[static_cast<unsigned char>(letters[i])] = KING + i;
    return table;
}();

// FEN letter of each piece code; codes 0-3 never reach it.
constexpr char pieceToken[16] = {'?', '?', '?', '?', 'K', 'k', 'R', 'r',
                                 'N', 'n', 'B', 'b', 'P', 'p', 'Q', 'q'};

// Clock numbers saturate here, far beyond any game, so that counting
// moves on from a read value can never overflow.
constexpr std::int64_t CLOCK_LIMIT = 1000000000;

int codeOfLetter(char c) { return pieceCode.code[static_cast<unsigned char>(c)]; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

const char* skipBlanks(const char* text) {
    while (*text == ' ') text++;
    return text;
}

// Decimal conversion as the C library does it (leading white space, a
// sign, digits up to the first other character, 0 for none), saturating
// at the clock limit instead of overflowing.
int decimalValue(const char* text) {
    while (isSpace(*text)) text++;
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+') text++;
    // 64 bits: a value just below the limit times ten still fits.
    std::int64_t value = 0;
    for (; isDigit(*text); text++) {
        if (value < CLOCK_LIMIT) value = value * 10 + (*text - '0');
    }
    if (value > CLOCK_LIMIT) value = CLOCK_LIMIT;
    return static_cast<int>(negative ? -value : value);
}

// The board field up to the first blank; returns the rest of the text or
// nullptr on an error.
const char* readBoard(const char* text, int* piece) {
    int slashes = 0;
    int fileIndex = 0;
    for (; *text != '\0' && *text != ' '; text++) {
        const char c = *text;
        if (c == '/') {
            // An eighth '/' starts a ninth rank, which nothing can fill.
            if (++slashes > 7) return nullptr;
            fileIndex = 0;
        } else if (c >= '1' && c <= '8') {
            fileIndex += c - '0';
            if (fileIndex > 8) fileIndex = 8;  // past the rank; a later letter fails
        } else if (const int code = codeOfLetter(c); code != NO_PIECE) {
            if (fileIndex >= 8) return nullptr;
            piece[getSquare(fileIndex, RANK_8 - slashes)] = code;
            fileIndex++;
        } else {
            return nullptr;
        }
    }
    return slashes == 7 ? text : nullptr;
}

}  // namespace

int readFen(const char* text, Position* position) {
    for (int& content : position->piece) content = NO_PIECE;
    if (text == nullptr || *text == '\0') return -1;

    text = readBoard(text, position->piece);
    if (text == nullptr) return -1;

    text = skipBlanks(text);
    if (*text != 'w' && *text != 'b') return -1;
    position->activeColor = *text == 'w' ? WHITE : BLACK;
    text = skipBlanks(text + 1);

    position->castlingRights = 0;
    for (; *text != ' '; text++) {
        switch (*text) {
            case 'K': position->castlingRights |= WHITE_00; break;
            case 'Q': position->castlingRights |= WHITE_000; break;
            case 'k': position->castlingRights |= BLACK_00; break;
            case 'q': position->castlingRights |= BLACK_000; break;
            case '-': position->castlingRights = 0; break;
            default: return -1;  // the end of the text too
        }
    }

    text = skipBlanks(text);
    if (*text == '-') {
        position->enPassantSquare = NO_SQUARE;
        text++;
    } else {
        if (*text < 'a' || *text > 'h' || (text[1] != '3' && text[1] != '6')) return -1;
        position->enPassantSquare = getSquare(text[0] - 'a', text[1] - '1');
        text += 2;
    }

    text = skipBlanks(text);
    position->halfMoveClock = decimalValue(text);
    for (; *text != ' '; text++) {
        if (!isDigit(*text)) return -1;  // a sign, a letter, or the end of the text
    }

    position->moveNumber = decimalValue(skipBlanks(text));
    return 0;
}

void getFen(const Position* position, char* text) {
    char* out = text;
    for (int rankIndex = RANK_8; rankIndex >= RANK_1; rankIndex--) {
        int emptyRun = 0;
        for (int fileIndex = FILE_A; fileIndex <= FILE_H; fileIndex++) {
            const int code = position->piece[getSquare(fileIndex, rankIndex)];
            if (code == NO_PIECE) {
                emptyRun++;
                continue;
            }
            if (emptyRun > 0) *out++ = static_cast<char>('0' + emptyRun);
            emptyRun = 0;
            *out++ = pieceToken[code & 15];
        }
        if (emptyRun > 0) *out++ = static_cast<char>('0' + emptyRun);
        if (rankIndex != RANK_1) *out++ = '/';
    }

    *out++ = ' ';
    *out++ = position->activeColor == WHITE ? 'w' : 'b';

    *out++ = ' ';
    const int rights = position->castlingRights;
    if (rights == 0) *out++ = '-';
    if (rights & WHITE_00) *out++ = 'K';
    if (rights & WHITE_000) *out++ = 'Q';
    if (rights & BLACK_00) *out++ = 'k';
    if (rights & BLACK_000) *out++ = 'q';

    *out++ = ' ';
    const int square = position->enPassantSquare;
    if (square == NO_SQUARE) {
        *out++ = '-';
    } else {
        *out++ = static_cast<char>('a' + (square & 7));
        *out++ = static_cast<char>('1' + ((square >> 3) & 7));
    }

    // Two ints take at most 2 * 11 characters with their blanks 24.
    std::snprintf(out, 25, " %i %i", position->halfMoveClock, position->moveNumber);
}

int readPlayableFen(const char* text, Position* position) {
    *position = Position{};
    clearPosition(position);
    if (readFen(text, position) != 0) return -1;

    // An en passant square needs the pawn's passage empty: the square
    // itself and the one the pawn came from.
    const int passed = position->enPassantSquare;
    if (passed != NO_SQUARE) {
        const int origin = position->activeColor == WHITE ? passed + 8 : passed - 8;
        if (position->piece[passed] != NO_PIECE || position->piece[origin] != NO_PIECE) {
            position->enPassantSquare = NO_SQUARE;
        }
    }
    initializePosition(position);

    // One king and at most 16 men per colour also keep every kind at 15 or
    // fewer, which is what the 4-bit piece counters hold.
    for (int color = WHITE; color <= BLACK; color++) {
        if (getNumberOfSetSquares(position->piecesOfType[KING | color]) != 1) return -1;
        if (position->numberOfPieces[color] > 16 || position->numberOfPawns[color] > 8) return -1;
    }
    if (_distance[position->king[WHITE]][position->king[BLACK]] < 2) return -1;
    if ((position->piecesOfType[WHITE_PAWN] | position->piecesOfType[BLACK_PAWN]) &
        (squaresOfRank[RANK_1] | squaresOfRank[RANK_8])) {
        return -1;
    }
    if (!passiveKingIsSafe(position)) return -1;

    // An en passant square between the king to move and a piece that checks
    // it: no legal game leads there (the check existed before the double
    // step), and the escapes do not include the capture that would block it.
    if (position->enPassantSquare != NO_SQUARE && !activeKingIsSafe(position)) {
        const int color = position->activeColor;
        const int king = position->king[color];
        Bitboard checkers =
            getDirectAttackers(position, king, opponent(color), position->allPieces);
        while (checkers != EMPTY_BITBOARD) {
            const int checker = getNextSquare(&checkers);
            if (testSquare(getSquaresBetween(king, checker), position->enPassantSquare)) {
                position->enPassantSquare = NO_SQUARE;
                initializePosition(position);
                break;
            }
        }
    }
    return 0;
}

int initializeModuleFen() { return 0; }

int testModuleFen() {
    static const char* const texts[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "rn3rk1/pbppq1pp/1p2pb2/4N2Q/3PN3/3B4/PPP2PPP/R3K2R w KQ - 4 11",
        "8/8/1R5p/q5pk/PR3pP1/7P/8/7K b - g3 0 1",
    };
    for (const char* text : texts) {
        Position position{};
        char written[256];
        if (readFen(text, &position) != 0) return -1;
        getFen(&position, written);
        if (std::strcmp(written, text) != 0) return -1;
    }
    return 0;
}
