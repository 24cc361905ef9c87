#pragma once

namespace zul {

// The library is loaded and unloaded many times in one host process (hosts
// scan and re-scan their plug-ins), so each copy must give back everything
// its statically linked C++ runtime took. The guards of function-local
// statics are our own (ProductRuntime.cpp): the runtime's would start the
// threads library, which takes a thread-local slot, a thread handle and an
// event per load and never returns them.

// Frees the runtime's reserve for exceptions thrown when the heap is
// exhausted, which it allocates when the library loads and never frees.
// Called by the loader entry on detach, when no code of this copy runs any
// more.
void releaseRuntimeReserve();

} // namespace zul
