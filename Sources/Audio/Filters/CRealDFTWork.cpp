#include "Audio/Filters/CRealDFTWork.h"

#include "Audio/FFT/Primitives/CRealFFT.h"

namespace zul {

CRealDFTWork* CRealDFTWork::create(int order)
{
    CRealFFT::Sizes sizes;
    if (!CRealFFT::getSizes(order, sizes))
        return nullptr;
    CRealDFTWork* work = new CRealDFTWork;
    if (!work)
        return nullptr;
    work->m_setupMemory = allocBlock(static_cast<uint32_t>(sizes.specBytes));
    work->m_workMemory = allocBlock(static_cast<uint32_t>(sizes.workBytes));
    if (work->m_setupMemory && work->m_workMemory)
        work->m_fft = CRealFFT::init(order, work->m_setupMemory, nullptr);
    if (!work->m_fft) {
        destroy(work);
        return nullptr;
    }
    work->m_order = order;
    work->m_size = work->m_fft->size();
    work->m_inverseScale = 1.0 / work->m_size;
    return work;
}

void CRealDFTWork::destroy(CRealDFTWork* work)
{
    delete work;
}

CRealDFTWork::~CRealDFTWork()
{
    if (m_workMemory)
        freeBlock(m_workMemory);
    if (m_setupMemory)
        freeBlock(m_setupMemory);
}

void CRealDFTWork::forward(double* data) const
{
    m_fft->forward(data, m_workMemory);
}

void CRealDFTWork::inverse(double* data) const
{
    m_fft->inverse(data, m_workMemory);
}

} // namespace zul
