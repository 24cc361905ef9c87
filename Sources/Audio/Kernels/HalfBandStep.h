#pragma once

// One input sample through the allpass sections of a half-band filter's
// chains, for any vector of doubles whose lanes each carry one chain (u holds
// the sample in every lane). twoBack holds every ring's value of two samples
// ago and is overwritten with this sample's values, which are the
// two-samples-ago values of the sample after next.
//
// Included by each kernel's translation unit, compiled there for that unit's
// instruction set; in an anonymous namespace on purpose, so that no copy is
// shared through the linker.

namespace {

template <int S, class V> inline V halfBandStep(V u, const V (&a)[S], V (&twoBack)[S + 1])
{
    for (int k = 0; k < S; ++k) {
        const V v = a[k] * (u - twoBack[k + 1]) + twoBack[k];
        twoBack[k] = u;
        u = v;
    }
    twoBack[S] = u;
    return u;
}

} // namespace
