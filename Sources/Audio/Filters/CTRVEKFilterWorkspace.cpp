#include "Audio/Filters/CTRVEKFilterWorkspace.h"

#include "Audio/Kernels/CTRVEKContext.h"

#include <new>

namespace zul {

CTRVEKFilterWorkspace::~CTRVEKFilterWorkspace()
{
    for (auto it = m_sets.begin(); it; ++it)
        freeBlock(it.value());
}

CTRVEKFilterWorkspace* CTRVEKFilterWorkspace::obtain(CTRVEKContext* context)
{
    constexpr int32_t key = CTRVEKContext::kFilterWorkspaceKey;
    if (CTRVEKContextWorkspace* found = context->findWorkspace(key))
        return dynamic_cast<CTRVEKFilterWorkspace*>(found);
    CTRVEKFilterWorkspace* workspace = new CTRVEKFilterWorkspace(context);
    if (!workspace)
        return nullptr;
    context->setWorkspace(key, workspace);
    // Without memory for the map entry the context did not take it.
    if (context->findWorkspace(key) != workspace) {
        delete workspace;
        return nullptr;
    }
    return workspace;
}

CAudioFilterKernelSet* CTRVEKFilterWorkspace::getKernelSet(int32_t key, const CTRVEKKernel* initKernel,
                                                           const CTRVEKKernel* updateKernel,
                                                           const CTRVEKKernel* processKernel, int32_t stateSize)
{
    if (auto* node = m_sets.find(key))
        return node->value;
    void* block = allocBlock(sizeof(CAudioFilterKernelSet));
    if (!block)
        return nullptr;
    auto* set = new (block) CAudioFilterKernelSet;
    set->initKernel = initKernel;
    set->updateKernel = updateKernel;
    set->processKernel = processKernel;
    set->stateSize = stateSize;
    if (!m_sets.set(key, set)) {
        freeBlock(block);
        return nullptr;
    }
    return set;
}

} // namespace zul
