// The seventeen tags a game record keeps, in the order in which they are
// read and written, with the record field of each.
#ifndef CORVANE_FRONTEND_PGNTAGS_H
#define CORVANE_FRONTEND_PGNTAGS_H

#include <cstddef>

#include "frontend/pgn.h"

struct PgnTag {
    const char* name;
    std::size_t offset;  // of the field in PGNGame
};

inline constexpr PgnTag pgnTags[] = {
    {"Event", offsetof(PGNGame, event)},
    {"Site", offsetof(PGNGame, site)},
    {"Date", offsetof(PGNGame, date)},
    {"Round", offsetof(PGNGame, round)},
    {"White", offsetof(PGNGame, white)},
    {"Black", offsetof(PGNGame, black)},
    {"Result", offsetof(PGNGame, result)},
    {"SetUp", offsetof(PGNGame, setUp)},
    {"FEN", offsetof(PGNGame, fen)},
    {"WhiteTitle", offsetof(PGNGame, whiteTitle)},
    {"BlackTitle", offsetof(PGNGame, blackTitle)},
    {"WhiteElo", offsetof(PGNGame, whiteElo)},
    {"BlackElo", offsetof(PGNGame, blackElo)},
    {"ECO", offsetof(PGNGame, eco)},
    {"NIC", offsetof(PGNGame, nic)},
    {"TimeControl", offsetof(PGNGame, timeControl)},
    {"Termination", offsetof(PGNGame, termination)},
};

inline char* tagField(PGNGame* game, const PgnTag& tag) {
    return reinterpret_cast<char*>(game) + tag.offset;
}

inline const char* tagField(const PGNGame* game, const PgnTag& tag) {
    return reinterpret_cast<const char*>(game) + tag.offset;
}

#endif
