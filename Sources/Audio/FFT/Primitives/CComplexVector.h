#pragma once

namespace zul {

// Products of complex vectors stored as interleaved (re, im) doubles. The
// destination may be one of the operands.
class CComplexVector {
public:
    // dst[k] = a[k] * b[k] for k < length
    static void multiply(const double* a, const double* b, double* dst, int length);
    // acc[k] = acc[k] + a[k] * b[k] for k < length
    static void multiplyAdd(const double* a, const double* b, double* acc, int length);
};

} // namespace zul
