#include "Audio/FFT/Primitives/RealFFTEngine.h"
#include "Audio/FFT/Primitives/ScalarVector.h"

namespace zul {

const RealFFTVariant kRealFFTScalar = {
    &realfft::forward<ScalarVector>, &realfft::inverse<ScalarVector>, 1, {0, 1, 2, 3}, kRealFFTMaxRadix};

} // namespace zul
