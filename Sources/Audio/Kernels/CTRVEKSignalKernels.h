#pragma once

#include "Audio/Kernels/CTRVEKCrossfadeState.h"
#include "Audio/Kernels/CTRVEKKernel.h"
#include "Audio/Kernels/CTRVEKWindowState.h"

namespace zul {

// The elementary block operations every process, module and the convolver
// combine. Argument lists are (written first): see each descriptor. n is the
// job's count; a count of 0 or less does nothing; p is the job's parameter.
// Element-wise kernels read sample i of every input before storing sample i,
// so an output may be the same buffer as one of its inputs.
struct CTRVEKSignalKernels {
    static const CTRVEKKernel copy;     // out, in: out = in (overlapping areas copy upwards)
    static const CTRVEKKernel fill0;    // out: out = 0
    static const CTRVEKKernel fillc;    // out: out = p
    static const CTRVEKKernel filld;    // out, in: out = in[0]
    static const CTRVEKKernel addcid;   // inout, in: inout += in[0]
    static const CTRVEKKernel add2;     // out, a, b: out = a + b
    static const CTRVEKKernel add2i;    // inout, a: inout += a
    static const CTRVEKKernel add3;     // out, a, b, c: (a + b) + c
    static const CTRVEKKernel add4;     // out, a, b, c, d: ((a + b) + c) + d
    static const CTRVEKKernel add2mul;  // out, a, b: p (a + b)
    static const CTRVEKKernel add3mul;  // out, a, b, c: p (a + b + c)
    static const CTRVEKKernel mulc;     // out, in: p in
    static const CTRVEKKernel mul2;     // out, a, b: a b
    static const CTRVEKKernel mul2addi; // inout, a, b: a b + inout
    static const CTRVEKKernel abs;      // out, in: |in|
    static const CTRVEKKernel max2;     // out, a, b
    static const CTRVEKKernel max3;     // out, a, b, c
    static const CTRVEKKernel max4;     // out, a, b, c, d
    static const CTRVEKKernel min2;     // out, a, b
    static const CTRVEKKernel min3;     // out, a, b, c
    static const CTRVEKKernel min4;     // out, a, b, c, d
    static const CTRVEKKernel mix;      // out, a, b: b + (a - b) p
    static const CTRVEKKernel mixb;     // out, a, b, t: b + (a - b) t
    static const CTRVEKKernel mixbc;    // out, a, b, t: p (b + (a - b) t)
    static const CTRVEKKernel msenc;    // mid, side, left, right
    static const CTRVEKKernel msdec;    // left, right, mid, side (left must not share mid's or side's buffer)
    static const CTRVEKKernel interp2;  // out, in: n inputs give 2n outputs, each doubled then a zero
    static const CTRVEKKernel decim2;   // out, in: n outputs, the even inputs
    static const CTRVEKKernel decim2s;  // out, in: n outputs, the odd inputs
    static const CTRVEKKernel denorm;   // out, seed, in: in plus or minus about 1e-11
    static const CTRVEKKernel denormn;  // out, seed: plus or minus about 1e-11
    static const CTRVEKKernel windowi;  // state (CTRVEKWindowState): Hann window of n samples, peak p
    static const CTRVEKKernel window;   // out, state, in: out = weight x in
    static const CTRVEKKernel xfadei;   // state (CTRVEKCrossfadeState): crossfade of n samples, start phase p
    static const CTRVEKKernel xfade;    // out, state, a, b: phase 0 moves from b to a, phase 0.5 from a to b
};

} // namespace zul
