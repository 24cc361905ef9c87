#include "Audio/FFT/Primitives/RealFFTEngine.h"
#include "Audio/FFT/Primitives/ScalarVector.h"

namespace zul {

// Radix 4 on every build: the scalar variant only serves the smallest sizes,
// and so the stage plan that 32-bit builds use for all variants is run by the
// tests on 64-bit machines too.
const RealFFTVariant kRealFFTScalar = {
    &realfft::forward<ScalarVector>, &realfft::inverse<ScalarVector>, 1, {0, 1, 2, 3}, 4};

} // namespace zul
