#include "Platform/CThreadSlot.h"

#include <pthread.h>

namespace zul {

namespace {

pthread_key_t keyOf(unsigned long index)
{
    return static_cast<pthread_key_t>(index);
}

} // namespace

CThreadSlot::CThreadSlot() : m_index(0), m_held(false)
{
    pthread_key_t key;
    if (pthread_key_create(&key, nullptr) == 0) {
        m_index = static_cast<unsigned long>(key);
        m_held = true;
    }
}

CThreadSlot::~CThreadSlot()
{
    if (m_held)
        pthread_key_delete(keyOf(m_index));
}

void* CThreadSlot::get() const
{
    return m_held ? pthread_getspecific(keyOf(m_index)) : nullptr;
}

void CThreadSlot::set(void* value)
{
    if (m_held)
        pthread_setspecific(keyOf(m_index), value);
}

} // namespace zul
