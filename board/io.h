// Logging and text forms (placeholder until the module is complete).
#ifndef CORVANE_BOARD_IO_H
#define CORVANE_BOARD_IO_H

void logDebug(const char* format, ...) __attribute__((format(printf, 1, 2)));

int initializeModuleIo();
int testModuleIo();

#endif
