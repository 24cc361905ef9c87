#include "Platform/CThreadSlot.h"

namespace zul {

namespace {

// The test platform loads the library once, so the compiler's thread-local
// storage leaks nothing here, and reading it costs what the Win32 slot's
// TlsGetValue costs, where a pthread key's value is a library call: a fixed
// table of each thread's values, a slot an index into it. Slots are never
// reused; the library makes a few, once.
constexpr unsigned long kSlotCount = 16;
thread_local void* t_values[kSlotCount] = {};
unsigned long g_slotsMade = 0;

} // namespace

CThreadSlot::CThreadSlot()
    : m_index(__atomic_fetch_add(&g_slotsMade, 1, __ATOMIC_RELAXED)), m_held(m_index < kSlotCount)
{
}

CThreadSlot::~CThreadSlot() = default;

void* CThreadSlot::get() const
{
    return m_held ? t_values[m_index] : nullptr;
}

void CThreadSlot::set(void* value)
{
    if (m_held)
        t_values[m_index] = value;
}

} // namespace zul
