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
    static T reverse(T v) { return v; }
    static void deinterleave(T a, T b, T& re, T& im)
    {
        re = a;
        im = b;
    }
    static void interleave(T re, T im, T& a, T& b)
    {
        a = re;
        b = im;
    }
    static void deinterleaveNatural(T a, T b, T& re, T& im) { deinterleave(a, b, re, im); }
    static void interleaveNatural(T re, T im, T& a, T& b) { interleave(re, im, a, b); }
    static void transpose(T*) {}
    static int lane(int) { return 0; }
};

} // namespace
