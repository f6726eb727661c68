// The command loop: one line of standard input after the other, each
// handled under the GUI search mutex.
#include <csignal>
#include <cstdio>

#include "board/io.h"
#include "board/tools.h"
#include "frontend/xboard.h"
#include "frontend/xboardstate.h"
#include "search/coordination.h"

namespace {

// Reads one line without its line feed into buffer (UCI_MAX_LINE_LENGTH + 1
// characters). A longer line is discarded whole and read as empty, never
// as several commands. False at the end of input.
bool readCommandLine(char* buffer) {
    std::size_t length = 0;
    bool tooLong = false;
    int c;
    while ((c = std::getc(stdin)) != EOF && c != '\n') {
        if (length < static_cast<std::size_t>(UCI_MAX_LINE_LENGTH)) {
            buffer[length++] = static_cast<char>(c);
        } else {
            tooLong = true;
        }
    }
    if (c == EOF && length == 0) return false;
    if (tooLong) {
        logDebug("Discarded a command line longer than %d characters.\n", UCI_MAX_LINE_LENGTH);
        length = 0;
    }
    buffer[length] = '\0';
    return true;
}

}  // namespace

void acceptGuiCommands() {
    std::signal(SIGINT, SIG_IGN);
    static char line[UCI_MAX_LINE_LENGTH + 1];
    bool goOn = true;
    while (goOn && readCommandLine(line)) {
        trim(line);
        getGuiSearchMutex();
        goOn = processUciCommand(line) != 0;
        releaseGuiSearchMutex();
    }

    // "quit" or the end of input: stop the search, let it end without a
    // word, and leave no thread running into the program's exit.
    getGuiSearchMutex();
    prepareSearchAbort();
    xboard::status.pondering = 0;
    xboard::outputClosed = true;
    releaseGuiSearchMutex();
    waitForSearchTermination();
}
