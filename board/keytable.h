// The constant random numbers from which position, pawn and king-safety
// keys are built.
#ifndef CORVANE_BOARD_KEYTABLE_H
#define CORVANE_BOARD_KEYTABLE_H

#include <cstdint>

constexpr int KEYTABLE_SIZE = 1024;

// Entry code * 64 + square is the key of piece code on square. Codes 0-3
// hold no pieces, so entries 0-255 serve other terms: castling rights
// 0-15 and en passant squares 16-23 and 40-47 among them.
extern const std::uint64_t GENERATED_KEYTABLE[KEYTABLE_SIZE];

inline std::uint64_t pieceKey(int code, int square) {
    return GENERATED_KEYTABLE[code * 64 + square];
}
inline std::uint64_t castlingKey(int rights) { return GENERATED_KEYTABLE[rights]; }
inline std::uint64_t enPassantKey(int square) { return GENERATED_KEYTABLE[square]; }

#endif
