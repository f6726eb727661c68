/*
 * Checks a growable C string, in-place text helpers, a tokenizer, a primality test and two clocks
 * against known results. The table-driven tests stream the failing row into the message. Strings
 * and tokens are released with free, so their buffers must come from the C heap, even after an
 * append has replaced one.
 */
#include <gtest/gtest.h>

#include <time.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "board/tools.h"

namespace {

// tail points at the closing zero, so the difference leaves that byte out; the capacity in size
// must be at least one more.
std::size_t length(const String& string) {
    return static_cast<std::size_t>(string.tail - string.buffer);
}

TEST(ToolsString, EmptyStringAndSmallAppends) {
    String string = getEmptyString();
    EXPECT_EQ(string.size, 256u);
    EXPECT_EQ(string.tail, string.buffer);
    EXPECT_STREQ(string.buffer, "");
    char* const original = string.buffer;

    EXPECT_EQ(appendToString(&string, "test"), &string);
    appendToString(&string, " %d", 123);
    EXPECT_STREQ(string.buffer, "test 123");
    EXPECT_EQ(length(string), 8u);
    EXPECT_EQ(string.size, 256u);
    EXPECT_EQ(string.buffer, original);
    std::free(string.buffer);
}

TEST(ToolsString, GrowthDoublesTheNeededLength) {
    struct Case {
        std::vector<std::size_t> pieces;  // lengths appended one after the other
        std::uint32_t size;               // capacity afterwards
    };
    // An append needs the old length, the added length and one byte for the zero. Only when that
    // exceeds the capacity does the buffer grow, to twice the need: 256 characters need 257 and
    // give 514. For {300, 302} the first append gives 602, the second needs 603 and gives 1206.
    const std::vector<Case> cases = {
        {{255}, 256},                           // exactly fills the buffer
        {{256}, 514},                           // one too many
        {{300}, 602},       {{100, 200}, 602},  // needed 301 at the second append
        {{300, 300}, 602},                      // 601 still fits
        {{300, 302}, 1206}, {{10000}, 20002},   // longer than one formatting buffer
    };
    for (const Case& c : cases) {
        String string = getEmptyString();
        std::string expected;
        for (std::size_t i = 0; i < c.pieces.size(); i++) {
            const std::string piece(c.pieces[i], static_cast<char>('a' + i));
            appendToString(&string, "%s", piece.c_str());
            expected += piece;
        }
        EXPECT_EQ(string.size, c.size) << expected.size();
        EXPECT_EQ(std::string(string.buffer), expected);
        EXPECT_EQ(length(string), expected.size());
        std::free(string.buffer);
    }
}

TEST(ToolsString, ManyAppendsKeepTheText) {
    String string = getEmptyString();
    std::string expected;
    for (int i = 0; i < 2000; i++) {
        appendToString(&string, "%d,", i);
        expected += std::to_string(i) + ",";
        // Fatal, because once the text outgrows its capacity, later appends would write out of
        // bounds. The full text has 8890 characters, so the buffer must grow several times.
        ASSERT_LE(length(string) + 1, string.size);
    }
    EXPECT_EQ(std::string(string.buffer), expected);
    EXPECT_EQ(*string.tail, '\0');
    std::free(string.buffer);
}

TEST(ToolsString, AppendOfItsOwnText) {
    // The argument points into the buffer that the append reallocates.
    String string = getEmptyString();
    appendToString(&string, "%s", std::string(200, 'x').c_str());
    // The 200 characters fit in 256 bytes, but 400 need 401, so this call must grow. The argument
    // has to be formatted before the old buffer is given up.
    appendToString(&string, "%s", string.buffer);
    EXPECT_EQ(std::string(string.buffer), std::string(400, 'x'));
    std::free(string.buffer);
}

TEST(ToolsString, CopyOfARange) {
    const char word[] = "corvan";
    // Both pointers are inclusive: word to word + 3 is four characters, and the capacity is
    // exactly those plus the zero.
    String copy = getString(word, word + 3);
    EXPECT_STREQ(copy.buffer, "corv");
    EXPECT_EQ(copy.size, 5u);
    EXPECT_EQ(length(copy), 4u);
    std::free(copy.buffer);

    String single = getString(word + 5, word + 5);
    EXPECT_STREQ(single.buffer, "n");
    std::free(single.buffer);

    // The copy stops at a zero in the source and pads the rest.
    const char cut[] = "ab\0cd";
    String shortened = getString(cut, cut + 4);
    EXPECT_STREQ(shortened.buffer, "ab");
    // Compares six bytes, five for the range and one for the terminator, as a string comparison
    // would stop at the first zero.
    EXPECT_EQ(std::memcmp(shortened.buffer, "ab\0\0\0", 6), 0);
    std::free(shortened.buffer);

    // It can be appended to like any other String.
    copy = getString(word, word + 1);
    appendToString(&copy, "%s", "!");
    EXPECT_STREQ(copy.buffer, "co!");
    std::free(copy.buffer);
}

TEST(ToolsText, BreakLines) {
    struct Case {
        const char* text;
        unsigned width;
        const char* result;
    };
    // Blanks become line feeds and nothing is inserted, so the text keeps its length and a word
    // longer than the width stays whole. In the row with a line feed and width 6, "ef" would end
    // at column 8 counted from the very start, so the blank before it breaks, although "cd ef"
    // alone is only 5 wide.
    const std::vector<Case> cases = {
        {"abcd efgh", 3, "abcd\nefgh"},
        {"abcd efgh", 4, "abcd\nefgh"},
        {"abcd efgh", 5, "abcd\nefgh"},
        {"abcd efgh", 9, "abcd efgh"},
        {"abcdefgh", 3, "abcdefgh"},
        {"", 0, ""},
        {"aa bb cc dd", 5, "aa bb\ncc dd"},
        {"aa bb cc dd", 6, "aa bb\ncc dd"},
        {"ab cdefghij kl", 4, "ab\ncdefghij\nkl"},
        // Line feeds already there do not restart the count.
        {"ab\ncd ef gh", 6, "ab\ncd\nef gh"},
        {"a\tb c", 1, "a\nb\nc"},
        {"a b", 0, "a\nb"},
    };
    for (const Case& c : cases) {
        std::vector<char> text(c.text, c.text + std::strlen(c.text) + 1);
        breakLines(text.data(), c.width);
        EXPECT_STREQ(text.data(), c.result) << '"' << c.text << "\" width " << c.width;
    }
}

TEST(ToolsText, Trim) {
    struct Case {
        const char* text;
        const char* result;
    };
    const std::vector<Case> cases = {
        {"   abcd efgh\n  ", "abcd efgh"},
        {" ", ""},
        {"", ""},
        {"abc", "abc"},
        {"  a", "a"},
        {"a  ", "a"},
        {"\t\v\f\r\n x y \r\n", "x y"},
        {"\n\n\n", ""},
    };
    for (const Case& c : cases) {
        std::vector<char> text(c.text, c.text + std::strlen(c.text) + 1);
        trim(text.data());
        EXPECT_STREQ(text.data(), c.result) << '"' << c.text << '"';
    }
}

TEST(ToolsText, Tokens) {
    struct Case {
        const char* text;
        const char* delimiters;
        const char* token;
    };
    // The token ends at the first character that is in the delimiter set. Unlike with strtok,
    // leading delimiters are not skipped, so " abc" gives an empty token.
    const std::vector<Case> cases = {
        {"123456", "6", "12345"}, {"123456", " ", "123456"},
        {" abc", " ", ""},        {"", " ", ""},
        {"a,b;c", ";,", "a"},     {"comment} rest", "}", "comment"},
        {"abc", "", "abc"},
    };
    for (const Case& c : cases) {
        const std::string before = c.text;
        char* token = getToken(c.text, c.delimiters);
        EXPECT_STREQ(token, c.token) << '"' << c.text << '"';
        EXPECT_EQ(before, c.text);
        std::free(token);
    }
}

TEST(ToolsNumbers, Primes) {
    struct Case {
        std::uint64_t number;
        int prime;
    };
    // The square of a prime, such as 49 or 4293001441, has its root as its only proper divisor
    // above 1, so a divisor search that stops one short would call it prime.
    const std::vector<Case> cases =
        {
            {0, 0},           {1, 0},     {4, 0},           {9, 0}, {25, 0}, {49, 0},
            {91, 0},          {2, 1},     {3, 1},           {5, 1}, {7, 1},  {23, 1},
            {97, 1},          {65537, 1}, {4294967291u, 1},  // largest prime below 2^32
            {4293001441u, 0},                                // 65521 squared
            {4294967297u, 0},                                // 641 * 6700417
            {UINT64_MAX, 0},
        };
    for (const Case& c : cases) {
        EXPECT_EQ(isPrime(c.number), c.prime) << c.number;
    }
}

TEST(ToolsClocks, WallClockMeasuresElapsedTime) {
    const std::int64_t start = getTimestamp();
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
    const std::int64_t end = getTimestamp();
    // There is no upper bound, as a sleep may last longer than asked but not shorter.
    EXPECT_GE(end - start, 15);
}

TEST(ToolsClocks, ProcessTimeCountsEveryThread) {
    const std::int64_t start = getProcessTimestamp();
    EXPECT_GE(start, 0);
    // Another thread burns 20 ms of processor time while this one waits.
    std::thread worker([] {
        timespec used{};
        // volatile keeps the compiler from removing the loop, which has no other effect than using
        // time.
        volatile std::uint64_t sink = 0;
        do {
            for (int i = 0; i < 10000; i++) sink = sink + static_cast<std::uint64_t>(i);
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
        } while (used.tv_sec == 0 && used.tv_nsec < 20000000);
    });
    worker.join();
    // The waiting thread uses almost no processor time, so the increase must come from the worker.
    // The bound is 19 and not 20, which leaves a millisecond for rounding.
    EXPECT_GE(getProcessTimestamp() - start, 19);
}

}  // namespace
