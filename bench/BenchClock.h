// Wall-clock timing for the Windows benchmarks: the performance counter, in seconds.
#pragma once

#include <windows.h>

#include <functional>

inline double BenchNow()
{
    LARGE_INTEGER frequency, counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// How long `work` takes.
inline double Seconds(const std::function<void()>& work)
{
    const double start = BenchNow();
    work();
    return BenchNow() - start;
}
