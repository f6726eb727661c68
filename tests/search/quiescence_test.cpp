#include <gtest/gtest.h>

#include "evaluation/evaluation.h"
#include "tests/search/search_support.h"

namespace {

int standPatOf(Variation* v) {
    return getValue(&v->singlePosition, -30000, 30000, v->pawnHashtable, v->kingSafetyHashtable);
}

// Checks are generated at the first quiescence level and below an evasion,
// not deeper; in check there is no stand pat.
TEST(SearchQuiescence, ChecksOnlyAtTheFirstLevel) {
    struct Case {
        const char* name;
        const char* fen;
        const char* move;
        int restDepth;
        int expected;  // kStandPat: the position's static value
    };
    const int kStandPat = 1 << 20;
    const Case cases[] = {
        // Rd8 mates: a quiet check.
        {"quiet mate at depth 0", "6k1/5ppp/8/8/8/8/5PPP/3R2K1 b - - 0 1", "g8h8", 0, 30000 - 2},
        {"no checks at depth -2", "6k1/5ppp/8/8/8/8/5PPP/3R2K1 b - - 0 1", "g8h8", -2, kStandPat},
        // In check without an evasion: mated, whatever the material.
        {"mated in check", "k7/8/1KQ5/8/8/8/8/8 w - - 0 1", "c6b7", -2, 1 - 30000},
        // Not in check with nothing to do: the stand-pat score, even when
        // stalemated.
        {"stalemate is not seen", "k7/8/2Q5/8/8/8/8/7K w - - 0 1", "c6b6", 0, kStandPat},
    };
    auto v = newVariation();
    for (const Case& c : cases) {
        reachNode(v.get(), c.fen, {c.move});
        PrincipalVariation pv;
        const int value = searchBestQuiescence(v.get(), -30000, 30000, 1, c.restDepth, true, &pv);
        EXPECT_EQ(value, c.expected == kStandPat ? standPatOf(v.get()) : c.expected) << c.name;
    }
}

// The line is built only for a search with a handler.
TEST(SearchQuiescence, LineOfTheBestCapture) {
    auto v = newVariation();
    for (bool handler : {true, false}) {
        reachNode(v.get(), "4k3/8/8/3q4/8/8/8/3RK3 b - - 0 1", {"e8e7"});
        if (!handler) v->searchEventHandler = nullptr;
        PrincipalVariation pv;
        EXPECT_GT(searchBestQuiescence(v.get(), -30000, 30000, 1, 0, true, &pv), 500);
        if (handler) {
            ASSERT_GE(pv.length, 1);
            EXPECT_EQ(pv.move[0], moveFromText("d1d5") & 0xFFFF);
        } else {
            EXPECT_EQ(pv.length, 0);
        }
    }
}

}  // namespace
