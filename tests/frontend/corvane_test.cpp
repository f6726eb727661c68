/*
 * Checks what the command line parser makes of switches, their values and unknown arguments. A
 * table pairs argument lists with the expected fields; each list is turned into a C-style argv and
 * parsed, and string fields are compared as text so that unset ones can be listed too.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/corvane.h"

namespace {

CommandlineOptions parse(const std::vector<std::string>& args) {
    // The record points into the argument strings, so they must outlive it.
    static std::vector<std::string> storage;
    // Overwrites the strings of the call before, so a record's pointers hold only until the next
    // parse.
    storage = args;
    std::vector<char*> argv;
    // The pointers are taken once storage is complete. No null pointer ends the array, so the
    // count passed below is its only bound.
    for (std::string& arg : storage) argv.push_back(&arg[0]);
    CommandlineOptions options;
    readCommandline(&options, static_cast<int>(argv.size()), argv.data());
    return options;
}

// A std::string must not be built from a null pointer, so an unset field becomes a marker.
std::string text(const char* value) { return value ? value : "(null)"; }

}  // namespace

// With no arguments xboardMode is 1. In the table -m clears it, and so does -t once it has a
// value, while -e, -b and -d leave it alone.
TEST(Commandline, SwitchTable) {
    struct Case {
        std::vector<std::string> args;
        int testModules, xboardMode, dumpEvaluation;
        std::string testfile, bookfile, eArgument;
    };
    const std::vector<Case> cases = {
        {{"corvane"}, 0, 1, 0, "(null)", "(null)", "(null)"},
        {{"corvane", "-m"}, 1, 0, 0, "(null)", "(null)", "(null)"},
        {{"corvane", "-d"}, 0, 1, 1, "(null)", "(null)", "(null)"},
        {{"corvane", "-e", "x"}, 0, 1, 0, "(null)", "(null)", "x"},
        {{"corvane", "-b", "games.pgn"}, 0, 1, 0, "(null)", "games.pgn", "(null)"},
        {{"corvane", "-t", "suite.pgn"}, 0, 0, 0, "suite.pgn", "(null)", "(null)"},
        // A switch without its value has no effect at all.
        {{"corvane", "-t"}, 0, 1, 0, "(null)", "(null)", "(null)"},
        {{"corvane", "-m", "-b"}, 1, 0, 0, "(null)", "(null)", "(null)"},
        // A value is consumed and never scanned as a switch.
        {{"corvane", "-t", "-m"}, 0, 0, 0, "-m", "(null)", "(null)"},
        {{"corvane", "-e", "-m"}, 0, 1, 0, "(null)", "(null)", "-m"},
        // The later value wins; unknown arguments are ignored.
        {{"corvane", "-t", "a", "-x", "-t", "b"}, 0, 0, 0, "b", "(null)", "(null)"},
        {{"corvane", "-M", "m"}, 0, 1, 0, "(null)", "(null)", "(null)"},
        {{"corvane", "-m", "-t", "s.pgn", "-b", "g.pgn", "-d"},
         1,
         0,
         1,
         "s.pgn",
         "g.pgn",
         "(null)"},
    };
    for (const Case& c : cases) {
        const CommandlineOptions options = parse(c.args);
        std::string line;
        // The joined arguments identify the failing row in each message.
        for (const std::string& arg : c.args) line += arg + " ";
        EXPECT_EQ(options.testModules, c.testModules) << line;
        EXPECT_EQ(options.xboardMode, c.xboardMode) << line;
        EXPECT_EQ(options.dumpEvaluation, c.dumpEvaluation) << line;
        EXPECT_EQ(text(options.testfile), c.testfile) << line;
        EXPECT_EQ(text(options.bookfile), c.bookfile) << line;
        EXPECT_EQ(text(options.eArgument), c.eArgument) << line;
    }
}
