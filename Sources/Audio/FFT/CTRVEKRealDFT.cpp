/*
 * Builds a real-FFT set-up inside context slots and issues its transforms as kernel jobs. The
 * constructor sizes and allocates the slots and turns the set-up's place into a handle, which
 * forward and inverse pass on with the data and work handles until destroy releases the slots.
 */
#include "Audio/FFT/CTRVEKRealDFT.h"

#include "Audio/FFT/CTRVEKFFTKernels.h"
#include "Audio/FFT/Primitives/CRealFFT.h"
#include "Audio/Kernels/CTRVEKBufferHandle.h"
#include "Audio/Kernels/CTRVEKContext.h"

namespace zul {

CTRVEKRealDFT::CTRVEKRealDFT(CTRVEKContext& context, int order)
    : m_context(&context), m_order(order), m_size(1 << order), m_inverseSize(1.0 / (1 << order)),
      m_setupMemory(CTRVEKBufferHandle::kNone), m_work(CTRVEKBufferHandle::kNone), m_setup(CTRVEKBufferHandle::kNone)
{
    CRealFFT::Sizes sizes;
    // An order out of range leaves the handles at kNone.
    if (!CRealFFT::getSizes(order, sizes))
        return;
    const int32_t init = context.allocSlot(sizes.initBytes);
    m_setupMemory = context.allocSlot(sizes.specBytes);
    m_work = context.allocSlot(sizes.workBytes);
    if (m_setupMemory >= 0) {
        char* memory = static_cast<char*>(context.slotData(m_setupMemory));
        CRealFFT* spec = CRealFFT::init(order, memory, context.slotData(init));
        if (spec) {
            // init starts the set-up on a 64-byte boundary. If the slot begins 8 bytes past one,
            // the offset is 56, and the handle must carry it so that jobs find the set-up itself.
            const int32_t offset = int32_t(reinterpret_cast<char*>(spec) - memory);
            m_setup = m_setupMemory | (offset << CTRVEKBufferHandle::kOffsetShift);
        }
    }
    context.releaseSlot(init);
}

void CTRVEKRealDFT::destroy()
{
    m_context->releaseSlot(m_work);
    m_context->releaseSlot(m_setupMemory);
    // The object must come from plain new and must not be touched after this.
    delete this;
}

void CTRVEKRealDFT::forward(int32_t data) const
{
    m_context->runKernel3(CTRVEKFFTKernels::rdftf, m_size, 0.0, data, m_setup, m_work);
}

void CTRVEKRealDFT::inverse(int32_t data) const
{
    m_context->runKernel3(CTRVEKFFTKernels::rdfti, m_size, 0.0, data, m_setup, m_work);
}

} // namespace zul
