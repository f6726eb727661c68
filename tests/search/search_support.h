// A search thread's Variation set up by hand, as the thread coordination
// does: one fixed-size table, the caches and history tables of thread 0,
// and no limits; the table and the caches are cleared, so that every search
// starts cold.
#ifndef CORVANE_TESTS_SEARCH_SEARCH_SUPPORT_H
#define CORVANE_TESTS_SEARCH_SEARCH_SUPPORT_H

#include <cstdint>
#include <initializer_list>
#include <memory>

#include "board/position.h"
#include "board/types.h"
#include "evaluation/evaluation.h"
#include "search/coordination.h"
#include "search/hash.h"
#include "search/nodesteps.h"
#include "search/search.h"
#include "tests/test_support.h"

constexpr int TEST_HASHTABLE_EXPONENT = 16;

struct SearchTables {
    Hashtable hashtable;
    PawnHashEntry pawns[PAWN_HASHTABLE_SIZE];
    KingSafetyHashEntry kingSafety[KINGSAFETY_HASHTABLE_SIZE];
    std::uint16_t historyValue[HISTORY_SIZE];
    std::uint16_t historyTotalCount[HISTORY_SIZE];
    std::uint16_t historyHitCount[HISTORY_SIZE];
};

inline SearchTables* searchTables() {
    static SearchTables* tables = [] {
        initializeEngineForTests();
        auto* created = new SearchTables();
        initializeHashtable(&created->hashtable);
        setHashtableExponent(&created->hashtable, TEST_HASHTABLE_EXPONENT);
        resetHashtable(&created->hashtable);
        return created;
    }();
    return tables;
}

// Reports nothing; a search with a handler builds its lines.
inline void silentHandler(int, Variation*) {}

// Sets the variation up for a search of the FEN position to the given
// depth (0: no depth limit) on cleared tables. They are cleared here, as a
// search does on the reset request, so that the request stays the front
// end's and the scheduler's.
inline void prepareSearchVariation(Variation* v, const char* fen, int depthLimit,
                                   SearchEventHandler handler = silentHandler) {
    SearchTables* tables = searchTables();
    initializeVariation(v, fen);  // no earlier game positions
    for (PlyInfo& info : v->plyInfo) {
        info.killerMove[0] = info.killerMove[1] = NO_MOVE;
        info.ancestorKillerMove[0] = info.ancestorKillerMove[1] = NO_MOVE;
    }
    v->hashtable = &tables->hashtable;
    v->pawnHashtable = tables->pawns;
    v->kingSafetyHashtable = tables->kingSafety;
    v->historyValue = tables->historyValue;
    v->historyTotalCount = tables->historyTotalCount;
    v->historyHitCount = tables->historyHitCount;
    v->timeTarget = 0;
    v->timeLimit = 0;
    v->depthLimit = depthLimit;
    v->nodeLimit = 0;
    v->checkTimeMask = CLOCK_CHECK_INTERVAL - 1;
    v->iteration = 1;
    v->bestMove = NO_MOVE;
    v->ponderMode = 0;
    v->terminateSearch = 0;
    v->searchStatus = SEARCH_STATUS_RUNNING;
    v->threadNumber = 0;
    v->expectedScore = 0;
    v->searchEventHandler = handler;
    resetHashtable(v->hashtable);
    for (PawnHashEntry& entry : tables->pawns) entry.key = 0;
    for (KingSafetyHashEntry& entry : tables->kingSafety) entry.key = 0;
    resetSearchNodesOfAllThreads();  // the scheduler's part when a search runs directly
}

inline std::unique_ptr<Variation> newVariation() { return std::make_unique<Variation>(); }

// Plays the moves as the search would reach a node: each one made and its
// check recorded in its ply entry. The table and the history are cleared.
inline void reachNode(Variation* v, const char* fen, std::initializer_list<const char*> moves) {
    prepareSearchVariation(v, fen, 0);
    resetHashtable(v->hashtable);
    resetHistoryValues(v);
    resetHistoryHitValues(v);
    for (const char* move : moves) {
        makeMove(v, moveFromText(move));
        v->plyInfo[v->ply - 1].moveGivesCheck = activeKingIsSafe(&v->singlePosition) ? 0 : 1;
    }
}

#endif
