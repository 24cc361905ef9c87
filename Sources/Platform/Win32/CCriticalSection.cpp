/*
 * Keeps a Win32 critical section in the object's own bytes, from construction to destruction; no
 * thread may still be inside when the destructor deletes it.
 */
#include "Platform/CCriticalSection.h"

#include <windows.h>

namespace zul {

namespace {

CRITICAL_SECTION* sectionOf(unsigned char* storage)
{
    return reinterpret_cast<CRITICAL_SECTION*>(storage);
}

} // namespace

CCriticalSection::CCriticalSection()
{
    static_assert(sizeof(CRITICAL_SECTION) <= sizeof(m_storage), "room for CRITICAL_SECTION");
    static_assert(alignof(CRITICAL_SECTION) <= 8, "alignment of CRITICAL_SECTION");
    InitializeCriticalSectionAndSpinCount(sectionOf(m_storage), kSpinCount);
}

CCriticalSection::~CCriticalSection()
{
    DeleteCriticalSection(sectionOf(m_storage));
}

// The owning thread may enter again without blocking, but must then call leave once for each enter
// or successful tryEnter.
void CCriticalSection::enter()
{
    EnterCriticalSection(sectionOf(m_storage));
}

void CCriticalSection::leave()
{
    LeaveCriticalSection(sectionOf(m_storage));
}

bool CCriticalSection::tryEnter()
{
    return TryEnterCriticalSection(sectionOf(m_storage)) != 0;
}

} // namespace zul
