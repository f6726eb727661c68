#include "frontend/san.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "board/bitboard.h"
#include "board/io.h"
#include "board/movegeneration.h"
#include "board/position.h"

namespace {

namespace san {
// SAN letters by piece code, one letter for both colours (the log's table
// of the same name writes Black in lower case).
char pieceName[16];
}  // namespace san

// Characters that end the part of a token the SAN reader looks at: check
// and mate signs, annotation marks, a variation's parentheses and a
// comment's brace written right behind the move are not part of it.
bool endsSanToken(char c) {
    return c == '\0' || c == '+' || c == '#' || c == '!' || c == '?' || c == '(' || c == ')' ||
           c == '{' || std::isspace(static_cast<unsigned char>(c));
}

bool isFileLetter(char c) { return c >= 'a' && c <= 'h'; }
bool isRankDigit(char c) { return c >= '1' && c <= '8'; }

// The square named by the two characters, NO_SQUARE unless both name one.
int readSquare(const char* text) {
    // The second character is read only after the first proved to be a file letter, so an empty
    // string is not read past its terminator.
    if (!isFileLetter(text[0]) || !isRankDigit(text[1])) return NO_SQUARE;
    return getSquare(text[0] - 'a', text[1] - '1');
}

Move parseCastling(const Position* position, const char* san) {
    // Castling is expressed as the king's own step, so "O-O" for Black gives e8 to g8. The exact
    // comparison works for "O-O+" too, because parsePGNMove has already cut the check sign.
    const int backRank = position->activeColor == WHITE ? RANK_1 : RANK_8;
    const int targetFile = std::strcmp(san, "O-O") == 0 ? FILE_G : FILE_C;
    return getOrdinaryMove(getSquare(FILE_E, backRank), getSquare(targetFile, backRank));
}

// Called only for a letter behind "=". The result is never 0, the value that stands for no
// promotion.
int promotionPiece(char letter) {
    switch (letter) {
        case 'R': return ROOK;
        case 'B': return BISHOP;
        case 'N': return KNIGHT;
        default: return QUEEN;
    }
}

Move parsePawnMove(const Position* position, const char* san, int length) {
    if (length < 2) return NO_MOVE;
    // The origin lies one rank against the pawn's direction of travel, hence the subtraction of
    // forward below.
    const int forward = position->activeColor == WHITE ? 1 : -1;
    int target;
    int origin;
    if (length >= 4 && san[1] == 'x') {
        target = readSquare(san + 2);
        // An unreadable target becomes rank -1, so the range test below rejects it together with
        // origins off the board. For White, "exd6" has target rank index 5 and origin rank index
        // 4, which gives e5.
        const int originRank = target == NO_SQUARE ? -1 : rank(target) - forward;
        if (!isFileLetter(san[0]) || originRank < RANK_1 || originRank > RANK_8) return NO_MOVE;
        origin = getSquare(san[0] - 'a', originRank);
    } else {
        target = readSquare(san);
        if (target == NO_SQUARE) return NO_MOVE;
        int originRank = rank(target) - forward;
        if (originRank < RANK_1 || originRank > RANK_8) return NO_MOVE;
        origin = getSquare(file(target), originRank);
        // With White to move, "e4" first tries e3; if that is empty, the origin becomes e2. What
        // stands on the final origin is not checked here.
        if (position->piece[origin] == NO_PIECE) {
            // A double step passes over the empty square.
            originRank -= forward;
            // The second step back can leave the board: White's "a2" with a1 empty would reach
            // rank -1.
            if (originRank < RANK_1 || originRank > RANK_8) return NO_MOVE;
            origin = getSquare(file(target), originRank);
        }
    }
    const int newPiece =
        length >= 4 && san[length - 2] == '=' ? promotionPiece(san[length - 1]) : 0;
    return getPackedMove(origin, target, newPiece);
}

// Empty, "+" or "#": made on the variation and taken back again.
const char* checkMark(Variation* variation, Move move) {
    const char* mark = "";
    makeMove(variation, move);
    // After makeMove the opponent is the active side, so this asks whether the move gives check.
    // Replies are counted only then, which is why a stalemating move gets no mark.
    if (!activeKingIsSafe(&variation->singlePosition)) {
        Movelist replies;
        getLegalMoves(variation, &replies);
        mark = replies.numberOfMoves == 0 ? "#" : "+";
    }
    unmakeLastMove(variation);
    return mark;
}

// The origin part that tells the move apart from the same move of another
// piece of the same kind; a piece that may not legally make it counts not.
void writeDisambiguation(const Position* position, Move move, char* out) {
    const int from = getFromSquare(move);
    const int to = getToSquare(move);
    const int piece = position->piece[from];
    // Looks backwards from the target: the squares this kind of piece would reach from there, cut
    // with the pieces of that kind, are those that could also go there.
    Bitboard others =
        getMoves(to, piece, position->allPieces) & position->piecesOfType[piece] & ~minValue[from];
    bool another = false;
    bool sameFile = false;
    bool sameRank = false;
    while (others != EMPTY_BITBOARD) {
        const int square = getNextSquare(&others);
        if (!moveIsLegal(position, getPackedMove(square, to, getNewPiece(move)))) continue;
        another = true;
        sameFile = sameFile || file(square) == file(from);
        sameRank = sameRank || rank(square) == rank(from);
    }
    out[0] = '\0';
    if (!another) return;
    // The file is preferred, then the rank, then the whole square. Rooks on a1 and h1 going to d1
    // give "a"; knights on b1 and b3 going to d2 share the file, so the one on b1 gets "1".
    if (!sameFile) {
        std::snprintf(out, 3, "%c", 'a' + file(from));
    } else if (!sameRank) {
        std::snprintf(out, 3, "%c", '1' + rank(from));
    } else {
        getSquareName(from, out);
    }
}

}  // namespace

void generateMoveText(Variation* variation, Move move, char* out) {
    // Only the low 16 bits identify the move here; anything above them is dropped before it is
    // tested, played or compared.
    move &= 0xFFFF;
    const Position* position = &variation->singlePosition;
    const int from = getFromSquare(move);
    const int to = getToSquare(move);
    const int newPiece = getNewPiece(move);
    // Must come before checkMark, which plays the move on the working position.
    if (!moveIsLegal(position, move)) {
        char origin[SQUARE_NAME_SIZE];
        char destination[SQUARE_NAME_SIZE];
        getSquareName(from, origin);
        getSquareName(to, destination);
        std::snprintf(out, SAN_TEXT_SIZE, "(illegal move: %s-%s)", origin, destination);
        return;
    }
    // The square's name, or the castling's name in its place.
    char target[8];
    getSquareName(to, target);

    const int piece = position->piece[from];
    // position points into the same variation, so the board reads below rely on checkMark having
    // taken the move back.
    const char* mark = checkMark(variation, move);
    char letter[2] = "";
    char disambiguation[SQUARE_NAME_SIZE] = "";
    const char* capture = "";
    char promotion[3] = "";
    if (pieceIsPawn(piece)) {
        // A pawn changes file only when capturing, so this also catches en passant, where the
        // target square is empty.
        if (file(from) != file(to)) {
            capture = "x";
            std::snprintf(disambiguation, sizeof disambiguation, "%c", 'a' + file(from));
        }
        if (newPiece != 0)
            std::snprintf(promotion, sizeof promotion, "=%c", san::pieceName[newPiece]);
    } else if (pieceIsKing(piece) && _distance[from][to] > 1) {
        std::snprintf(target, sizeof target, "%s", file(to) == FILE_G ? "O-O" : "O-O-O");
    } else {
        letter[0] = san::pieceName[pieceType(piece)];
        if (position->piece[to] != NO_PIECE) capture = "x";
        writeDisambiguation(position, move, disambiguation);
    }
    // A capturing promotion with check joins as "e", "x", "d8", "=Q", "+" behind an empty piece
    // letter.
    std::snprintf(out, SAN_TEXT_SIZE, "%s%s%s%s%s%s", letter, disambiguation, capture, target,
                  promotion, mark);
}

Move parsePGNMove(const char* token, const Position* position) {
    char san[16];
    int length = 0;
    // Stops at 15 characters to leave room for the terminator; a longer token is cut, not refused.
    while (length < 15 && !endsSanToken(token[length])) {
        san[length] = token[length];
        length++;
    }
    san[length] = '\0';
    // Case matters: "Bxc3" is a bishop move, "bxc3" a pawn capture. An empty token falls to the
    // default and gives NO_MOVE.
    switch (san[0]) {
        case 'K': return parsePieceMove(position, san, KING);
        case 'Q': return parsePieceMove(position, san, QUEEN);
        case 'R': return parsePieceMove(position, san, ROOK);
        case 'B': return parsePieceMove(position, san, BISHOP);
        case 'N': return parsePieceMove(position, san, KNIGHT);
        case 'O': return parseCastling(position, san);
        default: return isFileLetter(san[0]) ? parsePawnMove(position, san, length) : NO_MOVE;
    }
}

Move parsePieceMove(const Position* position, const char* san, int pieceType) {
    const int length = static_cast<int>(std::strlen(san));
    if (length < 3) return NO_MOVE;
    // The target is taken from the end, so hints and an "x" may stand between it and the piece
    // letter. In "Nbxd7" the loop below sees "b" and "x" and sets only the file hint, to 1.
    const int target = readSquare(san + length - 2);
    if (target == NO_SQUARE) return NO_MOVE;
    int fileHint = -1;
    int rankHint = -1;
    for (int i = 1; i < length - 2; i++) {
        if (isFileLetter(san[i])) fileHint = san[i] - 'a';
        if (isRankDigit(san[i])) rankHint = san[i] - '1';
    }
    // A full origin square is taken at its word, without looking at what stands on it.
    if (fileHint >= 0 && rankHint >= 0) {
        return getOrdinaryMove(getSquare(fileHint, rankHint), target);
    }

    const int code = pieceType | position->activeColor;
    Bitboard candidates =
        getMoves(target, code, position->allPieces) & position->piecesOfType[code];
    if (fileHint >= 0) {
        candidates &= getSquaresOfFile(fileHint);
    } else if (rankHint >= 0) {
        candidates &= getSquaresOfRank(rankHint);
    }
    // Highest square first; a piece that may not move (a pinned one) is
    // passed over, and the last candidate is left to the caller's test.
    while (candidates != EMPTY_BITBOARD) {
        const Move move = getOrdinaryMove(getNextSquare(&candidates), target);
        if (candidates == EMPTY_BITBOARD || moveIsLegal(position, move)) return move;
    }
    // Reached only when there was no candidate at all, since the last one is returned untested.
    return NO_MOVE;
}

int initializeModulePgn() {
    // Codes that stand for no piece keep a zero entry.
    std::memset(san::pieceName, 0, sizeof san::pieceName);
    for (int color = WHITE; color <= BLACK; color++) {
        san::pieceName[KING | color] = 'K';
        san::pieceName[ROOK | color] = 'R';
        san::pieceName[KNIGHT | color] = 'N';
        san::pieceName[BISHOP | color] = 'B';
        san::pieceName[PAWN | color] = 'P';
        san::pieceName[QUEEN | color] = 'Q';
    }
    return 0;
}
