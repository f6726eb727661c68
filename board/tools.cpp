/*
 * Provides clock readings, formatted and growable text, in-place text reshaping, token copying and
 * a primality test. Heap texts come from one allocator that stops the program when memory runs
 * out, so the text functions need no null checks after it. A String is created by getEmptyString
 * or getString and grows in appendToString, which may move its buffer; a pointer into the old text
 * is stale after that call. breakLines and trim rewrite the caller's array without lengthening the
 * text. No state is kept between calls.
 */
#include "board/tools.h"

#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

constexpr std::uint32_t EMPTY_STRING_SIZE = 256;
// One append normally formats into this; a longer piece goes through the heap.
constexpr int APPEND_BUFFER_SIZE = 8192;

// Nothing sensible can go on without memory for texts.
void* reallocateOrAbort(void* block, std::size_t size) {
    // With a null block, realloc acts as malloc, which is how allocateText uses it. The size must
    // not be zero, because realloc may then return null and the program would stop; callers here
    // ask for at least the byte of the terminating zero.
    void* result = std::realloc(block, size);
    if (result == nullptr) {
        std::fputs("Out of memory.\n", stderr);
        std::abort();
    }
    return result;
}

char* allocateText(std::size_t size) {
    return static_cast<char*>(reallocateOrAbort(nullptr, size));
}

// The standard white-space set, independent of the locale.
bool isWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The seconds are widened before the multiplication so that it runs in 64 bits. Fractions of a
// millisecond are dropped: 2 s and 345678901 ns give 2345.
std::int64_t milliseconds(const timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1000 + time.tv_nsec / 1000000;
}

// Capacity for a needed length: twice the need, within 32 bits.
std::uint32_t grownSize(std::uint64_t needed) {
    // A need of 300 gives 600; a need of 3000000000 cannot be doubled within 32 bits and gives
    // 4294967295. Doubling makes many small appends cheap, as few of them have to move the text.
    const std::uint64_t doubled = 2 * needed;
    if (doubled <= UINT32_MAX) return static_cast<std::uint32_t>(doubled);
    if (needed <= UINT32_MAX) return UINT32_MAX;
    std::fputs("Out of memory.\n", stderr);
    std::abort();
}

// Integer part of the square root, exact for every 64-bit number.
std::uint64_t integerSquareRoot(std::uint64_t n) {
    // A double holds only 53 significant bits, so for large numbers the estimate can be off either
    // way; the two loops below move it to the exact root.
    std::uint64_t root = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(n)));
    // For the largest 64-bit numbers the estimate is 4294967296, whose square wraps to 0 and would
    // pass the first loop. The cap keeps each square below within 64 bits.
    if (root > UINT32_MAX) root = UINT32_MAX;
    while (root * root > n) root--;
    while (root < UINT32_MAX && (root + 1) * (root + 1) <= n) root++;
    return root;
}

}  // namespace

std::int64_t getTimestamp() {
    // A monotonic clock: time limits must not jump with the calendar clock.
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return milliseconds(now);
}

std::int64_t getProcessTimestamp() {
    timespec used;
    // On failure the contents of used are not defined, so 0 is returned instead.
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used) != 0) return 0;
    return milliseconds(used);
}

String getEmptyString() {
    char* buffer = allocateText(EMPTY_STRING_SIZE);
    buffer[0] = '\0';
    return String{buffer, buffer, EMPTY_STRING_SIZE};
}

String getString(const char* first, const char* last) {
    // Both ends count, so word to word + 3 is four characters. With last just before first the
    // span is 0 and the copy is empty.
    const std::ptrdiff_t span = last - first + 1;
    const std::size_t count = span > 0 ? static_cast<std::size_t>(span) : 0;
    char* buffer = allocateText(count + 1);
    std::size_t copied = 0;
    // The count is tested before the character is read, so nothing behind last is touched.
    while (copied < count && first[copied] != '\0') {
        buffer[copied] = first[copied];
        copied++;
    }
    std::memset(buffer + copied, 0, count + 1 - copied);
    return String{buffer, buffer + count, static_cast<std::uint32_t>(count + 1)};
}

String* appendToString(String* string, const char* format, ...) {
    // The piece is formatted apart from the String first, so its arguments
    // may even point into the String's own text.
    char local[APPEND_BUFFER_SIZE];
    char* piece = local;
    va_list args;
    va_start(args, format);
    va_list retry;
    // The first vsnprintf uses up args, so a second pass over the same arguments needs its own
    // copy, made beforehand.
    va_copy(retry, args);
    // The result is the full length without the zero, even when the text was cut. A length of 8191
    // still fits the local buffer; 8192 does not, as the zero needs a place too.
    int length = std::vsnprintf(local, sizeof local, format, args);
    if (length < 0) {
        length = 0;
        local[0] = '\0';
    } else if (length >= APPEND_BUFFER_SIZE) {
        piece = allocateText(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(piece, static_cast<std::size_t>(length) + 1, format, retry);
    }
    va_end(retry);
    va_end(args);

    // The offset is kept because reallocation may move the block, after which the old tail no
    // longer points into it.
    const std::size_t used = static_cast<std::size_t>(string->tail - string->buffer);
    const std::uint64_t needed = static_cast<std::uint64_t>(used) + length + 1;
    // With 250 characters used in 256 bytes, adding 10 needs 261, and the buffer grows to 522.
    if (needed > string->size) {
        string->size = grownSize(needed);
        string->buffer = static_cast<char*>(reallocateOrAbort(string->buffer, string->size));
        string->tail = string->buffer + used;
    }
    // The extra byte is the terminating zero, so the advanced tail points at it again.
    std::memcpy(string->tail, piece, static_cast<std::size_t>(length) + 1);
    string->tail += length;
    if (piece != local) std::free(piece);
    return string;
}

void breakLines(char* text, unsigned width) {
    char* const end = text + std::strlen(text);
    char* lineStart = text;
    while (static_cast<std::size_t>(end - lineStart) > width) {
        char* breakAt = nullptr;
        // A break at offset width leaves exactly width characters on the line, so the backward
        // search starts there. The loop condition guarantees that this place lies inside the text.
        for (char* c = lineStart + width;; c--) {
            if (isWhiteSpace(*c)) {
                breakAt = c;
                break;
            }
            if (c == lineStart) break;
        }
        if (breakAt == nullptr) {
            // A word longer than the width: break behind it.
            for (char* c = lineStart; c < end; c++) {
                if (isWhiteSpace(*c)) {
                    breakAt = c;
                    break;
                }
            }
            // The rest is a single word, so there is nowhere left to break.
            if (breakAt == nullptr) return;
        }
        *breakAt = '\n';
        lineStart = breakAt + 1;
    }
}

void trim(char* text) {
    if (*text == '\0') return;
    const char* start = text;
    while (isWhiteSpace(*start)) start++;
    // The ranges overlap, which memmove allows and memcpy does not. For an all-blank text only the
    // zero is moved, and the length below is 0.
    if (start != text) std::memmove(text, start, std::strlen(start) + 1);
    std::size_t length = std::strlen(text);
    while (length > 0 && isWhiteSpace(text[length - 1])) text[--length] = '\0';
}

char* getToken(const char* text, const char* delimiters) {
    // Without a delimiter in the text this is its whole length; with one at the start it is 0 and
    // the token is empty.
    const std::size_t length = std::strcspn(text, delimiters);
    char* token = allocateText(length + 1);
    std::memcpy(token, text, length);
    token[length] = '\0';
    return token;
}

int isPrime(std::uint64_t number) {
    if (number == 2 || number == 3) return 1;
    if (number < 2 || number % 2 == 0) return 0;
    // Any composite number has a divisor no greater than its root: for 25 the limit is 6, and 3
    // and 5 are tried. Even numbers are already gone, so odd divisors suffice.
    const std::uint64_t limit = integerSquareRoot(number) + 1;
    for (std::uint64_t divisor = 3; divisor <= limit; divisor += 2) {
        if (number % divisor == 0) return 0;
    }
    return 1;
}

void appendBoundedText(char* buffer, std::size_t capacity, std::size_t* end, const char* format,
                       ...) {
    // There must be room for one character and the zero. Written as a sum, the test also holds for
    // capacity 0, where capacity - 1 would wrap.
    if (*end + 1 >= capacity) return;
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(buffer + *end, capacity - *end, format, args);
    va_end(args);
    if (written > 0) {
        *end += static_cast<std::size_t>(written);
        // vsnprintf reports the uncut length. With capacity 10 and *end at 7, a text of 5 stores
        // two characters and *end becomes 12, which is pulled back to 9, the place of the zero.
        if (*end >= capacity) *end = capacity - 1;
    }
}

int initializeModuleTools() { return 0; }

int testModuleTools() {
    String string = getEmptyString();
    appendToString(&string, "test");
    appendToString(&string, " %d", 123);
    std::free(string.buffer);

    const char word[] = "corvan";
    String copy = getString(word, word + 3);
    std::free(copy.buffer);

    // Width 3 finds no space in reach and breaks behind the first word, width 4 finds the space at
    // its first look, width 5 steps back one place to it, and the last text has no place to break.
    const char* const wrapped[] = {"abcd efgh", "abcd efgh", "abcd efgh", "abcdefgh"};
    const unsigned widths[] = {3, 4, 5, 3};
    for (int i = 0; i < 4; i++) {
        char text[16];
        std::snprintf(text, sizeof text, "%s", wrapped[i]);
        breakLines(text, widths[i]);
    }

    char padded[] = "   abcd efgh\n  ";
    trim(padded);
    char blank[] = " ";
    trim(blank);

    std::free(getToken("123456", "6"));
    std::free(getToken("123456", " "));
    return 0;
}
