#pragma once

#include "Core/Allocator.h"

namespace zul {

class CRealFFT;

// The real transform of one FIR design step: a set-up of one size with its
// work buffer, made and destroyed within the design, off any kernel context
// (the design also runs without one). Forward and inverse use the packed
// layout of CRealFFT: value 0 the 0 Hz term, value 1 the term at half the
// rate, then real and imaginary parts of the other bins.
class CRealDFTWork : public CBlockAllocated {
public:
    // A work record for 2^order points; null when the order is beyond the
    // transform's range or memory ran out.
    static CRealDFTWork* create(int order);
    // Frees the set-up and the work buffer. Null is ignored.
    static void destroy(CRealDFTWork* work);

    int order() const { return m_order; }
    int size() const { return m_size; }
    // What an inverse of a forward transform must be scaled by to give back
    // the samples: the inverse returns size times the signal.
    double inverseScale() const { return m_inverseScale; }

    void forward(double* data) const;
    void inverse(double* data) const;

private:
    CRealDFTWork() = default;
    ~CRealDFTWork();

    int m_order = 0;
    int m_size = 0;
    double m_inverseScale = 0;
    void* m_setupMemory = nullptr;
    void* m_workMemory = nullptr;
    const CRealFFT* m_fft = nullptr;
};

} // namespace zul
