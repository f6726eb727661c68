// Program entry: the command-line switches and the start-up sequence.
#ifndef CORVANE_FRONTEND_CORVANE_H
#define CORVANE_FRONTEND_CORVANE_H

#include <cstdint>

struct CommandlineOptions {
    std::uint8_t testModules;
    std::uint8_t xboardMode;
    std::uint8_t dumpEvaluation;
    const char* testfile;
    const char* bookfile;
    const char* eArgument;
};

extern CommandlineOptions commandlineOptions;

// Fills the record from the arguments, the program name at index 0 included.
void readCommandline(CommandlineOptions* options, int argc, char** argv);

// Calls every module initialisation once, in start-up order.
void initializeModules();

// Runs the module self-tests in their order; 0 when all succeed.
int testModules();

// The whole program; its result is the exit code.
int corvaneMain(int argc, char** argv);

#endif
