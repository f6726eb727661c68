// Test suites: PGN files whose games are test positions with their
// solution moves, searched one after the other and summed up.
#ifndef CORVANE_FRONTEND_TEST_H
#define CORVANE_FRONTEND_TEST_H

// The self-test suite, read from the working directory.
constexpr const char* MODULE_TEST_FILE = "moduletest.pgn";

// Searches every position of the suite and reports the solved count, the
// node total and the unsolved positions. 0 after the run, whatever was
// solved; -1, with nothing written, when the file cannot be opened.
int processTestsuite(const char* filename);

int initializeModuleTest();

// Runs the self-test suite; fails only when the file cannot be opened.
int testModuleTest();

#endif
