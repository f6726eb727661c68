/*
 * Hands the arguments to corvaneMain and returns its result as exit code.
 */
#include "frontend/corvane.h"

int main(int argc, char** argv) { return corvaneMain(argc, argv); }
