// Tokens of protocol lines: the command word, whole-word keywords, the
// token after a keyword and the numbers in it.
#include <climits>
#include <cstdint>
#include <cstring>

#include "board/tools.h"
#include "frontend/xboard.h"

namespace {

// Splits protocol lines into tokens and numbers without changing the text. getUciToken finds a
// keyword as a whole word, getNextUciToken copies the word after it and parseUciNumber converts
// that; getUciNumber chains the three. Output buffers need UCI_TOKEN_SIZE characters, as
// copyBounded cuts longer tokens to fit.
bool isWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

const char* skipWhiteSpace(const char* text) {
    while (isWhiteSpace(*text)) text++;
    return text;
}

// The end of the token that starts at text: white space outside braces
// ends it.
const char* endOfBracedToken(const char* text) {
    // Braces nest, so "{a {b} c} d" ends after the second closing brace; an unclosed brace runs to
    // the end of the text.
    int depth = 0;
    for (; *text != '\0'; text++) {
        if (*text == '{') depth++;
        if (*text == '}' && depth > 0) depth--;
        if (depth == 0 && isWhiteSpace(*text)) break;
    }
    return text;
}

void copyBounded(const char* first, const char* last, char* out) {
    std::size_t length = static_cast<std::size_t>(last - first);
    if (length > UCI_TOKEN_SIZE - 1) length = UCI_TOKEN_SIZE - 1;
    std::memcpy(out, first, length);
    out[length] = '\0';
}

}  // namespace

int parseUciNumber(const char* text) {
    text = skipWhiteSpace(text);
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+') text++;
    std::int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; text++) {
        value = value * 10 + (*text - '0');
        // Capping at 2147483648 in each round keeps long digit strings from overflowing, yet
        // leaves room for INT_MIN once negated.
        if (value > static_cast<std::int64_t>(INT_MAX) + 1)
            value = static_cast<std::int64_t>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) value = INT_MAX;
    return static_cast<int>(value);
}

void getTokenByNumber(const char* text, int number, char* out) {
    const char* start = skipWhiteSpace(text);
    const char* end = endOfBracedToken(start);
    // Past the last token, start and end both stay on the terminator, so out becomes empty.
    for (int i = 0; i < number; i++) {
        start = skipWhiteSpace(end);
        end = endOfBracedToken(start);
    }
    copyBounded(start, end, out);
    trim(out);
}

const char* getUciToken(const char* text, const char* keyword) {
    const std::size_t length = std::strlen(keyword);
    // strstr finds an empty keyword everywhere, and found + 1 could then step past the terminator.
    if (length == 0) return nullptr;
    for (const char* found = std::strstr(text, keyword); found != nullptr;
         found = std::strstr(found + 1, keyword)) {
        const bool startsWord = found == text || isWhiteSpace(found[-1]);
        // "ponder" is not found in "ponderhit", as an h follows it.
        const bool endsWord = found[length] == '\0' || isWhiteSpace(found[length]);
        if (startsWord && endsWord) return found;
    }
    return nullptr;
}

const char* getNextUciToken(const char* text, char* out) {
    const char* start = skipWhiteSpace(text);
    const char* end = start;
    while (*end != '\0' && !isWhiteSpace(*end)) end++;
    copyBounded(start, end, out);
    return end;
}

int getUciNumber(const char* text, const char* keyword, int fallback) {
    const char* found = getUciToken(text, keyword);
    if (found == nullptr) return fallback;
    char token[UCI_TOKEN_SIZE];
    getNextUciToken(found + std::strlen(keyword), token);
    // A keyword with no number after it gives 0, not the fallback.
    return parseUciNumber(token);
}
