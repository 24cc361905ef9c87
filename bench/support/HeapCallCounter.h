#pragma once

// Counts the C heap calls (malloc, calloc, realloc) the benchmark makes while
// g_countHeapCalls is set; HeapCallCounter.cpp stands in for glibc's entry
// points.

#include <atomic>

inline std::atomic<bool> g_countHeapCalls{false};
inline std::atomic<long> g_heapCalls{0};

// The heap calls that run() makes.
template <class Run> long heapCallsOf(Run run)
{
    g_heapCalls = 0;
    g_countHeapCalls = true;
    run();
    g_countHeapCalls = false;
    return g_heapCalls.load();
}
