#pragma once

#include <ctime>

// The calling thread's processor time in ns: other builds on the machine do
// not count.
inline double threadNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e9 + double(now.tv_nsec);
}

// Processor time of one call of work, in ns.
template <class Work> double timed(Work work)
{
    const double start = threadNs();
    work();
    return threadNs() - start;
}
