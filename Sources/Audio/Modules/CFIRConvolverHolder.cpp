#include "Audio/Modules/CFIRConvolverHolder.h"

#include "Audio/FFT/CFIRConvolver.h"
#include "Core/CError.h"

namespace zul {

CFIRConvolverHolder::CFIRConvolverHolder(CTRVEKContext& context, int32_t blockSize)
    : m_context(&context), m_blockSize(blockSize)
{
    m_current = new CFIRConvolver(context, blockSize);
    delete m_current->build(-1, 0);
}

CFIRConvolverHolder::~CFIRConvolverHolder()
{
    delete m_current;
    delete m_pending;
}

void CFIRConvolverHolder::setPending(CFIRConvolver* convolver)
{
    CFIRConvolver* replaced;
    {
        CCriticalSection::CLock lock(m_lock);
        replaced = m_pending;
        m_pending = convolver;
        m_pendingSet = true;
    }
    delete replaced;
}

CFIRConvolver* CFIRConvolverHolder::takeOverPending()
{
    CFIRConvolver* taken = nullptr;
    {
        CCriticalSection::CLock lock(m_lock);
        if (m_pendingSet) {
            taken = m_pending;
            m_pending = nullptr;
            m_pendingSet = false;
        }
    }
    if (taken) {
        delete m_current;
        m_current = taken;
    }
    return m_current;
}

bool CFIRConvolverHolder::hasPending()
{
    CCriticalSection::CLock lock(m_lock);
    return m_pendingSet;
}

} // namespace zul
