#pragma once

#include "Audio/FFT/Primitives/CRealFFT.h"
#include "Audio/Kernels/CTRVEKContextWorkspace.h"

namespace zul {

class CTRVEKContext;
class CTRVEKRealDFT;

// The pool of real-FFT set-ups of one kernel context, kept under the
// context's workspace key 0xDFDF: per order a list of idle set-ups, so that
// everything on the context shares set-ups and a rebuilt convolution plan
// reuses the ones its predecessor gave back.
class CTRVEKRealDFTWorkspace : public CTRVEKContextWorkspace {
public:
    // The context's pool, created and stored under its key on first use.
    static CTRVEKRealDFTWorkspace& of(CTRVEKContext& context);

    explicit CTRVEKRealDFTWorkspace(CTRVEKContext& context);
    // Destroys every idle set-up of every order.
    ~CTRVEKRealDFTWorkspace() override;

    // An idle set-up of the order, or a new one.
    CTRVEKRealDFT* acquire(int order);
    void giveBack(CTRVEKRealDFT* dft);
    int idleCount(int order) const;

private:
    CTRVEKContext* m_context;
    CTRVEKRealDFT* m_idle[CRealFFT::kMaxOrder + 1] = {};
};

} // namespace zul
