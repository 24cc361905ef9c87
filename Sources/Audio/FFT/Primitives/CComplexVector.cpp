/*
 * Passes each complex-vector product on to the AVX or the SSE2 routine table. The table is looked
 * up anew on every call, so nothing here holds on to an earlier choice of runner.
 */
#include "Audio/FFT/Primitives/CComplexVector.h"

#include "Audio/FFT/Primitives/CSignalRunners.h"
#include "Audio/FFT/Primitives/ComplexVectorOps.h"

namespace zul {

namespace {

// Both runners round every product the same way, so the choice changes
// nothing but the speed.
const ComplexVectorOps& ops()
{
    // The comparison also sends runners wider than AVX to the AVX table; everything below it,
    // plain included, gets SSE2.
    return CSignalRunners::of(CSignalRunners::kComplexVector) >= CSignalRunners::kAvx ? kComplexVectorAvx
                                                                                      : kComplexVectorSse2;
}

} // namespace

void CComplexVector::multiply(const double* a, const double* b, double* dst, int length)
{
    ops().multiply(a, b, dst, length);
}

void CComplexVector::multiplyAdd(const double* a, const double* b, double* acc, int length)
{
    ops().multiplyAdd(a, b, acc, length);
}

void CComplexVector::multiplyEach(const double* a, const double* const* b, double* const* dst, const bool* accumulate,
                                  int count, int first, int length)
{
    ops().multiplyEach(a, b, dst, accumulate, count, first, length);
}

} // namespace zul
