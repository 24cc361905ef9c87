#include "ProductRuntime.h"

#include <cxxabi.h>
#include <windows.h>

namespace __gnu_cxx {
// The runtime's own release of its exception reserve (libstdc++).
void __freeres() noexcept;
} // namespace __gnu_cxx

namespace zul {

void releaseRuntimeReserve()
{
    __gnu_cxx::__freeres();
}

namespace {

// A guard's first byte tells initialised code that the static is ready (the
// compiler tests it inline); the second marks an initialisation under way.
char* readyByte(__cxxabiv1::__guard* guard)
{
    return reinterpret_cast<char*>(guard);
}

char* busyByte(__cxxabiv1::__guard* guard)
{
    return reinterpret_cast<char*>(guard) + 1;
}

// Another thread is running this static's constructor, which is short: give
// it the processor, and the time slice once that did not suffice.
void waitForOtherInitialiser(int attempt)
{
    if (attempt < 16)
        SwitchToThread();
    else
        Sleep(1);
}

} // namespace

} // namespace zul

// One thread runs a function-local static's constructor; any other thread
// that reaches it meanwhile waits until it is done (or was abandoned by an
// exception, when the next one tries again).
extern "C" int __cxa_guard_acquire(__cxxabiv1::__guard* guard)
{
    for (int attempt = 0;; ++attempt) {
        if (__atomic_load_n(zul::readyByte(guard), __ATOMIC_ACQUIRE))
            return 0;
        char idle = 0;
        if (__atomic_compare_exchange_n(zul::busyByte(guard), &idle, 1, false, __ATOMIC_ACQUIRE, __ATOMIC_RELAXED)) {
            if (!__atomic_load_n(zul::readyByte(guard), __ATOMIC_ACQUIRE))
                return 1;
            __atomic_store_n(zul::busyByte(guard), 0, __ATOMIC_RELEASE);
            return 0;
        }
        zul::waitForOtherInitialiser(attempt);
    }
}

extern "C" void __cxa_guard_release(__cxxabiv1::__guard* guard)
{
    __atomic_store_n(zul::readyByte(guard), 1, __ATOMIC_RELEASE);
    __atomic_store_n(zul::busyByte(guard), 0, __ATOMIC_RELEASE);
}

extern "C" void __cxa_guard_abort(__cxxabiv1::__guard* guard)
{
    __atomic_store_n(zul::busyByte(guard), 0, __ATOMIC_RELEASE);
}
