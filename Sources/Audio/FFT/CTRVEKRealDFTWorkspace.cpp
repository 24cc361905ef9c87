/*
 * Keeps idle FFT set-ups in one linked list per order, so that one given back serves the next
 * request for that order. The lists run through the set-ups' own next pointers, so a set-up can be
 * in one list at a time and is out of the pool's reach while in use.
 */
#include "Audio/FFT/CTRVEKRealDFTWorkspace.h"

#include "Audio/FFT/CTRVEKRealDFT.h"
#include "Audio/Kernels/CTRVEKContext.h"

namespace zul {

CTRVEKRealDFTWorkspace& CTRVEKRealDFTWorkspace::of(CTRVEKContext& context)
{
    // Only the pool is ever stored under this key.
    CTRVEKContextWorkspace* found = context.findWorkspace(CTRVEKContext::kRealDFTWorkspaceKey);
    if (found)
        return *static_cast<CTRVEKRealDFTWorkspace*>(found);
    CTRVEKRealDFTWorkspace* pool = new CTRVEKRealDFTWorkspace(context);
    context.setWorkspace(CTRVEKContext::kRealDFTWorkspaceKey, pool);
    return *pool;
}

CTRVEKRealDFTWorkspace::CTRVEKRealDFTWorkspace(CTRVEKContext& context) : m_context(&context) {}

CTRVEKRealDFTWorkspace::~CTRVEKRealDFTWorkspace()
{
    // The context must still accept slot releases here, because destroy hands slots back to it.
    for (CTRVEKRealDFT*& head : m_idle) {
        while (head) {
            CTRVEKRealDFT* dft = head;
            // Read the link first: destroy frees the node that holds it.
            head = dft->next;
            dft->destroy();
        }
    }
}

CTRVEKRealDFT* CTRVEKRealDFTWorkspace::acquire(int order)
{
    // The order indexes the array directly, so it must lie in 0 to CRealFFT::kMaxOrder.
    CTRVEKRealDFT*& head = m_idle[order];
    if (!head)
        return new CTRVEKRealDFT(*m_context, order);
    CTRVEKRealDFT* dft = head;
    head = dft->next;
    dft->next = nullptr;
    return dft;
}

void CTRVEKRealDFTWorkspace::giveBack(CTRVEKRealDFT* dft)
{
    // The last set-up returned is the first reused. Giving one back twice in a row would link it
    // to itself, and walking the list would not end.
    dft->next = m_idle[dft->order()];
    m_idle[dft->order()] = dft;
}

int CTRVEKRealDFTWorkspace::idleCount(int order) const
{
    int count = 0;
    for (const CTRVEKRealDFT* dft = m_idle[order]; dft; dft = dft->next)
        ++count;
    return count;
}

} // namespace zul
