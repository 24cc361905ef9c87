#pragma once

#include "Core/Allocator.h"
#include "Platform/CCriticalSection.h"

#include <cstdint>

namespace zul {

class CFIRConvolver;
class CTRVEKContext;

// The convolvers of one FIR module instance: the one that runs and the one
// a design made for the next block. The design and the processing may run
// on different threads, so the hand-over is guarded; the lock is held only
// to swap pointers.
class CFIRConvolverHolder : public CBlockAllocated {
public:
    // Starts with a convolver of no taps, which writes silence.
    CFIRConvolverHolder(CTRVEKContext& context, int32_t blockSize);
    // Destroys the current convolver, then the pending one.
    ~CFIRConvolverHolder();
    CFIRConvolverHolder(const CFIRConvolverHolder&) = delete;
    CFIRConvolverHolder& operator=(const CFIRConvolverHolder&) = delete;

    // Takes the convolver over as pending; one pending before is destroyed.
    void setPending(CFIRConvolver* convolver);
    // At the start of a block: a pending convolver replaces the current one.
    // Returns the convolver to run.
    CFIRConvolver* takeOverPending();

    CTRVEKContext& context() const { return *m_context; }
    int32_t blockSize() const { return m_blockSize; }
    CFIRConvolver* current() const { return m_current; }
    bool hasPending();

private:
    CTRVEKContext* m_context;
    int32_t m_blockSize;
    CCriticalSection m_lock; // guards m_pendingSet and m_pending
    bool m_pendingSet = false;
    CFIRConvolver* m_pending = nullptr;
    CFIRConvolver* m_current = nullptr;
};

} // namespace zul
