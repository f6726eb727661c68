// Start-up for unit tests: the tables every module reads, built once.
#ifndef CORVANE_TESTS_TEST_SUPPORT_H
#define CORVANE_TESTS_TEST_SUPPORT_H

#include "frontend/corvane.h"
#include "board/types.h"

inline void initializeEngineForTests() {
    static const bool done = [] {
        initializeGeometryTables();
        initializeModules();
        return true;
    }();
    (void)done;
}

#endif
