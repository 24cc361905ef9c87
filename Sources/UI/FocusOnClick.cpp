#include "UI/FocusOnClick.h"

#include <atomic>

namespace zul {

namespace {

// Written by instance creation on host threads, read by window procedures.
std::atomic<bool> g_focusOnClick{true};

} // namespace

bool focusOnClick()
{
    return g_focusOnClick.load(std::memory_order_relaxed);
}

void setFocusOnClick(bool value)
{
    g_focusOnClick.store(value, std::memory_order_relaxed);
}

} // namespace zul
