#pragma once

// What a process holds that a plug-in could fail to give back: thread-local
// slots, handles and heap memory.

namespace testhost {

struct ProcessFigures {
    int tlsSlots;
    int handles;
    int probedHandles;
    long long heapBytes;
};

ProcessFigures figures();

// The loader and the runtime may keep a little for the process on the first
// loads (caches, lazily made tables); what the library takes per load would
// add up to far more over the measured loads.
constexpr long long kHeapSlackBytes = 64 * 1024;

} // namespace testhost
