#include "board/io.h"

#include <cstdarg>
#include <cstdio>

void logDebug(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
}

int initializeModuleIo() { return 0; }

int testModuleIo() { return 0; }
