#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zul {

// Two doubles computed side by side, lane by lane with the rounding of scalar
// code, so kernels can run two independent recursions in one SSE2 register on
// both x86 targets and still give bit-identical results.
#if defined(__SSE2__)
struct CTRVEKDoublePair {
    __m128d v;

    static CTRVEKDoublePair of(double lo, double hi) { return {_mm_set_pd(hi, lo)}; }
    static CTRVEKDoublePair both(double x) { return {_mm_set1_pd(x)}; }
    // The low lanes of a and b, and the high lanes of a and b.
    static CTRVEKDoublePair lows(CTRVEKDoublePair a, CTRVEKDoublePair b) { return {_mm_unpacklo_pd(a.v, b.v)}; }
    static CTRVEKDoublePair highs(CTRVEKDoublePair a, CTRVEKDoublePair b) { return {_mm_unpackhi_pd(a.v, b.v)}; }

    double lo() const { return _mm_cvtsd_f64(v); }
    double hi() const { return _mm_cvtsd_f64(_mm_unpackhi_pd(v, v)); }
    // lo + hi, rounded once.
    double sum() const { return _mm_cvtsd_f64(_mm_add_sd(v, _mm_unpackhi_pd(v, v))); }

    friend CTRVEKDoublePair operator+(CTRVEKDoublePair a, CTRVEKDoublePair b) { return {_mm_add_pd(a.v, b.v)}; }
    friend CTRVEKDoublePair operator-(CTRVEKDoublePair a, CTRVEKDoublePair b) { return {_mm_sub_pd(a.v, b.v)}; }
    friend CTRVEKDoublePair operator*(CTRVEKDoublePair a, CTRVEKDoublePair b) { return {_mm_mul_pd(a.v, b.v)}; }
};
#else
struct CTRVEKDoublePair {
    double l;
    double h;

    static CTRVEKDoublePair of(double lo, double hi) { return {lo, hi}; }
    static CTRVEKDoublePair both(double x) { return {x, x}; }
    static CTRVEKDoublePair lows(CTRVEKDoublePair a, CTRVEKDoublePair b) { return {a.l, b.l}; }
    static CTRVEKDoublePair highs(CTRVEKDoublePair a, CTRVEKDoublePair b) { return {a.h, b.h}; }

    double lo() const { return l; }
    double hi() const { return h; }
    double sum() const { return l + h; }

    friend CTRVEKDoublePair operator+(CTRVEKDoublePair a, CTRVEKDoublePair b) { return {a.l + b.l, a.h + b.h}; }
    friend CTRVEKDoublePair operator-(CTRVEKDoublePair a, CTRVEKDoublePair b) { return {a.l - b.l, a.h - b.h}; }
    friend CTRVEKDoublePair operator*(CTRVEKDoublePair a, CTRVEKDoublePair b) { return {a.l * b.l, a.h * b.h}; }
};
#endif

} // namespace zul
