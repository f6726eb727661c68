// Protocol output: one formatted line at a time, flushed at once.
#include <cstdarg>
#include <cstdio>

#include "frontend/xboard.h"
#include "frontend/xboardstate.h"

namespace {

// Writes protocol lines to standard output: both public functions pass their arguments to
// writeLine, which adds the line feed and flushes, and writes nothing once outputClosed is set.
constexpr int OUTPUT_LINE_SIZE = 4096;

void writeLine(const char* format, va_list arguments) {
    if (xboard::outputClosed) return;
    char line[OUTPUT_LINE_SIZE];
    // Text beyond 4095 characters is cut, but the line feed still follows.
    std::vsnprintf(line, sizeof line, format, arguments);
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace

void sendToXboard(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    writeLine(format, arguments);
    va_end(arguments);
}

void sendToXboardNonDebug(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    writeLine(format, arguments);
    va_end(arguments);
}
