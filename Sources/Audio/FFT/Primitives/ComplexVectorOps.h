#pragma once

namespace zul {

// The instruction-set variants of the complex-vector products. Free of inline
// functions for the reason given in RealFFTLayout.h.
using ComplexProduct = void (*)(const double* a, const double* b, double* dst, int length);
using ComplexProductEach = void (*)(const double* a, const double* const* b, double* const* dst, const bool* accumulate,
                                    int count, int first, int length);

struct ComplexVectorOps {
    ComplexProduct multiply;
    ComplexProduct multiplyAdd;
    ComplexProductEach multiplyEach;
};

extern const ComplexVectorOps kComplexVectorSse2;
extern const ComplexVectorOps kComplexVectorAvx;

} // namespace zul
