// Timing shared by the benchmark programs.
#ifndef CORVANE_BENCH_BENCH_SUPPORT_H
#define CORVANE_BENCH_BENCH_SUPPORT_H

#include <chrono>

using Clock = std::chrono::steady_clock;

inline double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

#endif
