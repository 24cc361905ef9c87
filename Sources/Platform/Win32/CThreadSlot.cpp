#include "Platform/CThreadSlot.h"

#include <windows.h>

namespace zul {

CThreadSlot::CThreadSlot() : m_index(TlsAlloc()), m_held(m_index != TLS_OUT_OF_INDEXES) {}

CThreadSlot::~CThreadSlot()
{
    if (m_held)
        TlsFree(m_index);
}

void* CThreadSlot::get() const
{
    return m_held ? TlsGetValue(m_index) : nullptr;
}

void CThreadSlot::set(void* value)
{
    if (m_held)
        TlsSetValue(m_index, value);
}

} // namespace zul
