#pragma once

#include <cstdint>

namespace zul {

class CTRVEKContext;

// One real-FFT set-up of order m (n = 2^m) whose memory lives in slots of a
// kernel context, so that the transform kernels reach it through handles:
// the set-up (the primitives' tables inside its slot) and the work
// buffer. Set-ups are pooled per order by CTRVEKRealDFTWorkspace.
class CTRVEKRealDFT {
public:
    CTRVEKRealDFT(CTRVEKContext& context, int order);
    CTRVEKRealDFT(const CTRVEKRealDFT&) = delete;
    CTRVEKRealDFT& operator=(const CTRVEKRealDFT&) = delete;
    // Releases the slots and frees the set-up.
    void destroy();

    int order() const { return m_order; }
    int size() const { return m_size; }
    double inverseSize() const { return m_inverseSize; }
    int32_t setupHandle() const { return m_setup; }
    int32_t workHandle() const { return m_work; }
    // False when the context had no slot left for the set-up; its transform jobs are then dropped.
    bool isValid() const { return m_setup >= 0 && m_work >= 0; }

    // Transforms 2^order samples at the handle in place (rdftf / rdfti jobs).
    void forward(int32_t data) const;
    void inverse(int32_t data) const;

    // Link of the pool's list of idle set-ups of this order.
    CTRVEKRealDFT* next = nullptr;

private:
    ~CTRVEKRealDFT() = default;

    CTRVEKContext* m_context;
    int32_t m_order;
    int32_t m_size;
    double m_inverseSize;
    int32_t m_setupMemory;
    int32_t m_work;
    int32_t m_setup;
};

} // namespace zul
