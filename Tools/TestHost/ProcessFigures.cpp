#include "ProcessFigures.h"

#include <windows.h>

#include <cstdint>
#include <vector>

namespace testhost {

namespace {

// Thread-local slots still free: taken until none is left, then given back.
int freeTlsSlots()
{
    std::vector<DWORD> taken;
    for (DWORD slot; (slot = TlsAlloc()) != TLS_OUT_OF_INDEXES;)
        taken.push_back(slot);
    for (DWORD slot : taken)
        TlsFree(slot);
    return static_cast<int>(taken.size());
}

int handleCount()
{
    DWORD count = 0;
    return GetProcessHandleCount(GetCurrentProcess(), &count) ? static_cast<int>(count) : -1;
}

// Handles found by asking for every handle value in turn: the count the
// system reports is not kept by every Windows layer (wine answers 0).
int probedHandleCount()
{
    constexpr uintptr_t kHighestProbed = 1u << 18;
    int count = 0;
    for (uintptr_t value = 4; value <= kHighestProbed; value += 4) {
        DWORD flags = 0;
        if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags))
            ++count;
    }
    return count;
}

// Bytes in use on every heap of the process (the C runtime's included).
long long heapBytesInUse()
{
    std::vector<HANDLE> heaps(64);
    DWORD count = GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data());
    if (count > heaps.size())
        return -1;
    long long bytes = 0;
    for (DWORD i = 0; i < count; ++i) {
        if (!HeapLock(heaps[i]))
            continue;
        PROCESS_HEAP_ENTRY entry = {};
        while (HeapWalk(heaps[i], &entry))
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY)
                bytes += entry.cbData;
        HeapUnlock(heaps[i]);
    }
    return bytes;
}

} // namespace

ProcessFigures figures()
{
    return {freeTlsSlots(), handleCount(), probedHandleCount(), heapBytesInUse()};
}

} // namespace testhost
