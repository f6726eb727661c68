// Clocks, the growable text String and small text functions shared by all
// modules. Everything here is reentrant.
#ifndef CORVANE_BOARD_TOOLS_H
#define CORVANE_BOARD_TOOLS_H

#include <cstddef>
#include <cstdint>

// A growable zero-terminated heap text. tail points at the terminating zero;
// size is the capacity of buffer. Copying the record copies the pointers;
// the owner frees buffer once.
struct String {
    char* buffer;
    char* tail;
    std::uint32_t size;
};

// Wall-clock milliseconds; only differences are meaningful.
std::int64_t getTimestamp();

// Processor time of the whole process (all threads) in milliseconds.
std::int64_t getProcessTimestamp();

// A String with a fresh 256-byte buffer holding the empty text.
String getEmptyString();

// A String holding a copy of the characters first..last inclusive; the copy
// stops early at a zero in the source.
String getString(const char* first, const char* last);

// Appends the formatted text, growing the buffer when needed.
String* appendToString(String* string, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// Wraps the text in place at the given width by turning white space into
// line feeds; a word longer than the width stands on a line of its own.
void breakLines(char* text, unsigned width);

// Removes leading and trailing white space in place.
void trim(char* text);

// A new heap text (the caller frees it) holding the text up to its first
// character that occurs in delimiters.
char* getToken(const char* text, const char* delimiters);

// Appends formatted text at buffer + *end within buffer[0..capacity),
// cutting what does not fit; *end stays at the terminating zero.
void appendBoundedText(char* buffer, std::size_t capacity, std::size_t* end, const char* format,
                       ...) __attribute__((format(printf, 4, 5)));

// 1 if the number is prime, else 0.
int isPrime(std::uint64_t number);

int initializeModuleTools();
int testModuleTools();

#endif
