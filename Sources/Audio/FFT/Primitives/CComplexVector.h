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
    // For each i < count: dst[i][k] = a[k] * b[i][k], or dst[i][k] + a[k] * b[i][k]
    // where accumulate[i], for first <= k < first + length; each product rounds
    // as in multiply. One pass over a for all of them; no dst[i] may overlap a
    // or any b[j].
    static void multiplyEach(const double* a, const double* const* b, double* const* dst, const bool* accumulate,
                             int count, int first, int length);
};

} // namespace zul
