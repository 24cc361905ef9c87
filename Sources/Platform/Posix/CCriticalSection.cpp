#include "Platform/CCriticalSection.h"

#include <pthread.h>

namespace zul {

namespace {

pthread_mutex_t* mutexOf(unsigned char* storage)
{
    return reinterpret_cast<pthread_mutex_t*>(storage);
}

} // namespace

CCriticalSection::CCriticalSection()
{
    static_assert(sizeof(pthread_mutex_t) <= sizeof(m_storage), "room for pthread_mutex_t");
    static_assert(alignof(pthread_mutex_t) <= 8, "alignment of pthread_mutex_t");
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(mutexOf(m_storage), &attributes);
    pthread_mutexattr_destroy(&attributes);
}

CCriticalSection::~CCriticalSection()
{
    pthread_mutex_destroy(mutexOf(m_storage));
}

void CCriticalSection::enter()
{
    pthread_mutex_lock(mutexOf(m_storage));
}

void CCriticalSection::leave()
{
    pthread_mutex_unlock(mutexOf(m_storage));
}

bool CCriticalSection::tryEnter()
{
    return pthread_mutex_trylock(mutexOf(m_storage)) == 0;
}

} // namespace zul
