#pragma once

// The one-lane vector of the real FFT: plain doubles. Every variant uses it for
// the odd bins its vectors do not cover. Declared in an anonymous namespace on
// purpose: each variant's translation unit gets its own copy, compiled for that
// variant's instruction set, and none is shared through the linker.

namespace {

struct ScalarVector {
    using T = double;
    using Scalar = ScalarVector;
    static constexpr int width = 1;

    static T load(const double* p) { return *p; }
    static void store(double* p, T v) { *p = v; }
    static T broadcast(double x) { return x; }
    static T add(T a, T b) { return a + b; }
    static T sub(T a, T b) { return a - b; }
    static T mul(T a, T b) { return a * b; }
    // Elements e + 1 .. e + width, in the order that pairs them with the
    // elements e + width - 1 .. e of the mirrored bins, from the vectors at e
    // (below) and e + width (above).
    static T mirror(T, T above) { return above; }
    // width complex values, interleaved in memory in natural order or (Reversed)
    // in reverse order, to and from a vector of real and one of imaginary parts.
    static void loadInterleaved(const double* p, T& re, T& im)
    {
        re = p[0];
        im = p[1];
    }
    static void loadInterleavedReversed(const double* p, T& re, T& im) { loadInterleaved(p, re, im); }
    static void storeInterleaved(double* p, T re, T im)
    {
        p[0] = re;
        p[1] = im;
    }
    static void storeInterleavedReversed(double* p, T re, T im) { storeInterleaved(p, re, im); }
    // Lanes 1 .. width - 1 of values for the bins e + width - 1 .. e + 1 moved to
    // the lanes of those bins (lane 0 left as it may be), and lane 0 alone stored.
    static T toMirrorLanes(T v) { return v; }
    static void storeLane0(double* p, T v) { *p = v; }
    static void transpose(T*) {}
    // The element that vector lane i holds.
    static int lane(int i) { return i; }
};

} // namespace
