// The geometry tables that board/types.h declares: distances between squares,
// the castling rights of each colour and the history slot of each piece.
#include "board/types.h"

#include <cstdlib>

int _distance[64][64];
int _horizontalDistance[64][64];
int _verticalDistance[64][64];
int _taxiDistance[64][64];
int castlingsOfColor[2];
int pieceIndex[16];

void initializeGeometryTables() {
    for (int a = 0; a < 64; a++) {
        for (int b = 0; b < 64; b++) {
            const int fileDistance = std::abs(file(a) - file(b));
            const int rankDistance = std::abs(rank(a) - rank(b));
            _horizontalDistance[a][b] = fileDistance;
            _verticalDistance[a][b] = rankDistance;
            _distance[a][b] = fileDistance > rankDistance ? fileDistance : rankDistance;
            _taxiDistance[a][b] = fileDistance + rankDistance;
        }
    }
    castlingsOfColor[WHITE] = WHITE_00 | WHITE_000;
    castlingsOfColor[BLACK] = BLACK_00 | BLACK_000;

    // History slots: king, queen, rook, bishop, knight, pawn; black after white.
    static const int slotOfType[16] = {0, 0, 0, 0, 0, 0, 2, 0, 4, 0, 3, 0, 5, 0, 1, 0};
    for (int code = 0; code < 16; code++) {
        pieceIndex[code] = code < 4 ? 0 : (slotOfType[code & 14] + 6 * pieceColor(code)) * 4096;
    }
}
