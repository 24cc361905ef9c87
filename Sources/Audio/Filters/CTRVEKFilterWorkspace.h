#pragma once

#include "Audio/Filters/CAudioFilterKernelSet.h"
#include "Audio/Kernels/CTRVEKContextWorkspace.h"
#include "Core/Allocator.h"
#include "Core/CMap.h"

#include <cstdint>

namespace zul {

class CTRVEKContext;

// The filter generators' work area of one kernel context (its workspace under
// CTRVEKContext::kFilterWorkspaceKey): one kernel set per key, made the first
// time a build on this context asks for it and kept until the context goes,
// so a stage's kernel set stays valid as long as its context. Touched only by
// builds on the context's own thread.
class CTRVEKFilterWorkspace : public CTRVEKContextWorkspace, public CBlockAllocated {
public:
    explicit CTRVEKFilterWorkspace(CTRVEKContext* context) : m_context(context) {}
    ~CTRVEKFilterWorkspace() override;

    // The context's filter workspace, entered on first use; null when memory
    // ran out or the key holds a workspace of another kind.
    static CTRVEKFilterWorkspace* obtain(CTRVEKContext* context);

    // The set stored under key; a new key stores a set with the given values
    // first (an existing set is neither compared nor changed). Null when
    // memory ran out.
    CAudioFilterKernelSet* getKernelSet(int32_t key, const CTRVEKKernel* initKernel, const CTRVEKKernel* updateKernel,
                                        const CTRVEKKernel* processKernel, int32_t stateSize);

    CTRVEKContext* context() const { return m_context; }
    int kernelSetCount() const { return m_sets.count(); }

private:
    CTRVEKContext* m_context;
    // Owned sets by key.
    CMap<int32_t, CAudioFilterKernelSet*> m_sets;
};

} // namespace zul
