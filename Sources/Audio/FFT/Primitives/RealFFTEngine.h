#pragma once

// The arithmetic of the real FFT, written once over a vector type V and
// instantiated by each variant's translation unit with its own V declared in an
// anonymous namespace, so that every instantiation has internal linkage and no
// code compiled for one instruction set can leak into another variant.
//
// How the forward transform works (n real samples, N = n / 2, V lanes, M = N / V):
// - the real samples are read as N complex values z[j] = x[2j] + i x[2j+1];
// - a first pass splits them into V lane sequences by decimation in frequency,
//   y_r[j] = w_N^(j r) sum_l z[j + M l] w_V^(l r), and stores vector j with
//   lane r holding y_r[j] in the work buffer;
// - each lane runs its own M-point FFT in place by decimation in frequency
//   (radix-8 stages where 16 vector registers hold a butterfly, else radix 4;
//   radix 4 or 2 for what is left), so the stages need no shuffles and
//   broadcast every twiddle; once a sub-transform fits the first level cache it
//   is finished before the next one starts, so large transforms make few passes
//   through the second level cache;
// - lane r of the result holds Z[V k + r] at the digit-reversed position of k,
//   so vector k of the natural-order spectrum is one vector of the buffer;
// - the split step turns Z into the real spectrum, bins k and N - k together,
//   and writes the packed layout {X0, X(N), re X1, im X1, ...} into the data.
// The inverse joins the spectrum into the work buffer in natural order, runs
// the same lane stages on it with real and imaginary parts exchanged (which
// makes them inverse transforms), and undoes the first pass into the data.
//
// A complex vector in the work buffer is V real parts followed by V imaginary
// parts; slot s of the buffer starts at double 2 V s. Vector lane i holds
// element V::lane(i) of its group of V (AVX keeps the middle two exchanged,
// the order in which its in-lane unpacks leave interleaved values), and the
// tables read as vectors are stored in that order too.

#include "Audio/FFT/Primitives/RealFFTLayout.h"

// The butterflies and complex helpers must melt into the loops that use them;
// a call per butterfly would cost more than its arithmetic.
#define ZUL_FFT_INLINE inline __attribute__((always_inline))

namespace zul::realfft {

template <class V> struct Cx {
    typename V::T re;
    typename V::T im;
};

template <class V> ZUL_FFT_INLINE Cx<V> cxAdd(Cx<V> a, Cx<V> b)
{
    return {V::add(a.re, b.re), V::add(a.im, b.im)};
}

template <class V> ZUL_FFT_INLINE Cx<V> cxSub(Cx<V> a, Cx<V> b)
{
    return {V::sub(a.re, b.re), V::sub(a.im, b.im)};
}

// a - i b and a + i b, the two rotations every radix-4 butterfly needs.
template <class V> ZUL_FFT_INLINE Cx<V> cxSubI(Cx<V> a, Cx<V> b)
{
    return {V::add(a.re, b.im), V::sub(a.im, b.re)};
}

template <class V> ZUL_FFT_INLINE Cx<V> cxAddI(Cx<V> a, Cx<V> b)
{
    return {V::sub(a.re, b.im), V::add(a.im, b.re)};
}

template <class V> ZUL_FFT_INLINE Cx<V> cxMul(Cx<V> a, Cx<V> w)
{
    return {V::sub(V::mul(a.re, w.re), V::mul(a.im, w.im)), V::add(V::mul(a.re, w.im), V::mul(a.im, w.re))};
}

template <class V> ZUL_FFT_INLINE Cx<V> cxMulConj(Cx<V> a, Cx<V> w)
{
    return {V::add(V::mul(a.re, w.re), V::mul(a.im, w.im)), V::sub(V::mul(a.im, w.re), V::mul(a.re, w.im))};
}

template <class V> ZUL_FFT_INLINE Cx<V> loadSlot(const double* buffer, int slot)
{
    const double* p = buffer + 2 * V::width * slot;
    return {V::load(p), V::load(p + V::width)};
}

template <class V> ZUL_FFT_INLINE void storeSlot(double* buffer, int slot, Cx<V> c)
{
    double* p = buffer + 2 * V::width * slot;
    V::store(p, c.re);
    V::store(p + V::width, c.im);
}

// The twiddle of a butterfly, the same for every lane.
template <class V> ZUL_FFT_INLINE Cx<V> broadcastTwiddle(const double* tw)
{
    return {V::broadcast(tw[0]), V::broadcast(tw[1])};
}

// Multiplies the outputs 1 .. R - 1 of a butterfly by its twiddles
// {w^j, w^2j, ...} as (re, im) pairs; the first butterfly of a group has none.
template <class V, int R, bool Twiddled>
ZUL_FFT_INLINE void storeButterfly(double* p, int m, Cx<V>* y, const double* tw)
{
    storeSlot<V>(p, 0, y[0]);
    for (int s = 1; s < R; ++s)
        storeSlot<V>(p, s * m, Twiddled ? cxMul<V>(y[s], broadcastTwiddle<V>(tw + 2 * (s - 1))) : y[s]);
}

// The 4-point DFT of p[0 .. 3] into y[0], y[k], y[2k], y[3k].
template <class V> ZUL_FFT_INLINE void dft4(const Cx<V>* p, Cx<V>* y, int k)
{
    const Cx<V> t0 = cxAdd<V>(p[0], p[2]);
    const Cx<V> t1 = cxSub<V>(p[0], p[2]);
    const Cx<V> t2 = cxAdd<V>(p[1], p[3]);
    const Cx<V> t3 = cxSub<V>(p[1], p[3]);
    y[0] = cxAdd<V>(t0, t2);
    y[k] = cxSubI<V>(t1, t3);
    y[2 * k] = cxSub<V>(t0, t2);
    y[3 * k] = cxAddI<V>(t1, t3);
}

// One butterfly of decimation in frequency, radix R (2, 4 or 8), on the slots
// 0, m, 2m, ... from p, in place.
template <class V, int R, bool Twiddled> ZUL_FFT_INLINE void difButterfly(double* p, int m, const double* tw)
{
    Cx<V> a[R], y[R];
    for (int t = 0; t < R; ++t)
        a[t] = loadSlot<V>(p, t * m);
    if constexpr (R == 2) {
        y[0] = cxAdd<V>(a[0], a[1]);
        y[1] = cxSub<V>(a[0], a[1]);
    } else if constexpr (R == 4) {
        dft4<V>(a, y, 1);
    } else {
        // Even outputs: the 4-point DFT of a[t] + a[t + 4]; odd outputs: that of
        // (a[t] - a[t + 4]) w_8^t.
        const typename V::T s = V::broadcast(0.70710678118654752440);
        Cx<V> e[4], o[4];
        for (int t = 0; t < 4; ++t) {
            e[t] = cxAdd<V>(a[t], a[t + 4]);
            o[t] = cxSub<V>(a[t], a[t + 4]);
        }
        o[1] = {V::mul(s, V::add(o[1].re, o[1].im)), V::mul(s, V::sub(o[1].im, o[1].re))};
        o[2] = {o[2].im, V::sub(V::broadcast(0.0), o[2].re)};
        o[3] = {V::mul(s, V::sub(o[3].im, o[3].re)), V::sub(V::broadcast(0.0), V::mul(s, V::add(o[3].re, o[3].im)))};
        dft4<V>(e, y, 2);
        dft4<V>(o, y + 1, 2);
    }
    storeButterfly<V, R, Twiddled>(p, m, y, tw);
}

// One radix-R stage over the groups of R m slots in [base, base + size).
template <class V, int R> void difStage(double* base, int size, int m, const double* tw)
{
    constexpr int W = V::width;
    for (int g = 0; g < size; g += R * m) {
        double* p = base + 2 * W * g;
        difButterfly<V, R, false>(p, m, nullptr);
        for (int j = 1; j < m; ++j)
            difButterfly<V, R, true>(p + 2 * W * j, m, tw + 2 * (R - 1) * (j - 1));
    }
}

// Depth first: a transform too large for the first level cache runs its first
// stage and then its sub-transforms one after the other; one that fits runs
// all its stages breadth first.
template <class V>
void difTransform(const RealFFTLayout& layout, const double* tables, double* base, int size, int stage)
{
    for (; stage < layout.stageCount; ++stage) {
        const int R = layout.stageRadix[stage];
        const int L = layout.stageLength[stage];
        const double* tw = tables + layout.stageTables + layout.stageTwiddles[stage];
        if (R == 8)
            difStage<V, 8>(base, size, L / 8, tw);
        else if (R == 4)
            difStage<V, 4>(base, size, L / 4, tw);
        else
            difStage<V, 2>(base, size, L / 2, tw);
        if (size > layout.blockSlots && stage + 1 < layout.stageCount) {
            for (int t = 0; t < R; ++t)
                difTransform<V>(layout, tables, base + 2 * V::width * t * (size / R), size / R, stage + 1);
            return;
        }
    }
}

// The V-point DFT across vectors (sign -1 forward, +1 inverse).
template <class V, bool Inverse> ZUL_FFT_INLINE void laneDFT(Cx<V>* y)
{
    constexpr int W = V::width;
    if constexpr (W == 2) {
        const Cx<V> a = y[0];
        y[0] = cxAdd<V>(a, y[1]);
        y[1] = cxSub<V>(a, y[1]);
    } else if constexpr (W == 4) {
        const Cx<V> t0 = cxAdd<V>(y[0], y[2]);
        const Cx<V> t1 = cxSub<V>(y[0], y[2]);
        const Cx<V> t2 = cxAdd<V>(y[1], y[3]);
        const Cx<V> t3 = cxSub<V>(y[1], y[3]);
        y[0] = cxAdd<V>(t0, t2);
        y[2] = cxSub<V>(t0, t2);
        y[1] = Inverse ? cxAddI<V>(t1, t3) : cxSubI<V>(t1, t3);
        y[3] = Inverse ? cxSubI<V>(t1, t3) : cxAddI<V>(t1, t3);
    }
}

// w_N^(r j) for j = j0 .. j0 + V - 1.
template <class V> ZUL_FFT_INLINE Cx<V> laneTwiddle(const double* laneTw, int M, int r, int j0)
{
    const double* t = laneTw + (r - 1) * 2 * M + j0;
    return {V::load(t), V::load(t + M)};
}

// The first pass of the forward transform: interleaved z to lane vectors.
template <class V> void toLanes(const RealFFTLayout& layout, const double* laneTw, const double* z, double* work)
{
    constexpr int W = V::width;
    const int M = layout.laneLength;
    for (int j0 = 0; j0 < M; j0 += W) {
        Cx<V> y[W];
        for (int l = 0; l < W; ++l)
            V::loadInterleaved(z + 2 * (j0 + M * l), y[l].re, y[l].im);
        laneDFT<V, false>(y);
        for (int r = 1; r < W; ++r)
            y[r] = cxMul<V>(y[r], laneTwiddle<V>(laneTw, M, r, j0));
        typename V::T re[W], im[W];
        for (int i = 0; i < W; ++i) {
            re[i] = y[V::lane(i)].re;
            im[i] = y[V::lane(i)].im;
        }
        V::transpose(re);
        V::transpose(im);
        for (int i = 0; i < W; ++i)
            storeSlot<V>(work, j0 + V::lane(i), {re[i], im[i]});
    }
}

// The last pass of the inverse: lane vectors (real and imaginary parts
// exchanged, at digit-reversed positions) back to interleaved z.
template <class V>
void fromLanes(const RealFFTLayout& layout, const double* laneTw, const int32_t* positions, const double* work,
               double* z)
{
    constexpr int W = V::width;
    const int M = layout.laneLength;
    for (int j0 = 0; j0 < M; j0 += W) {
        typename V::T re[W], im[W];
        for (int i = 0; i < W; ++i) {
            const Cx<V> swapped = loadSlot<V>(work, positions[j0 + V::lane(i)]);
            re[i] = swapped.im;
            im[i] = swapped.re;
        }
        V::transpose(re);
        V::transpose(im);
        Cx<V> y[W];
        for (int i = 0; i < W; ++i)
            y[V::lane(i)] = {re[i], im[i]};
        for (int r = 1; r < W; ++r)
            y[r] = cxMulConj<V>(y[r], laneTwiddle<V>(laneTw, M, r, j0));
        laneDFT<V, true>(y);
        for (int l = 0; l < W; ++l)
            V::storeInterleaved(z + 2 * (j0 + M * l), y[l].re, y[l].im);
    }
}

// Bins k and N - k of the real spectrum from Z[k] = a and Z[N - k] = b, with
// h = w_n^k / 2: X[k] = E + h O', X[N - k] = conj(E - h O').
template <class V>
ZUL_FFT_INLINE void splitPair(typename V::T ar, typename V::T ai, typename V::T br, typename V::T bi, typename V::T hr,
                              typename V::T hi, Cx<V>& xk, Cx<V>& xnk)
{
    const typename V::T half = V::broadcast(0.5);
    const typename V::T er = V::mul(half, V::add(ar, br));
    const typename V::T ei = V::mul(half, V::sub(ai, bi));
    const typename V::T orr = V::add(ai, bi);
    const typename V::T oi = V::sub(br, ar);
    const typename V::T tr = V::sub(V::mul(hr, orr), V::mul(hi, oi));
    const typename V::T ti = V::add(V::mul(hr, oi), V::mul(hi, orr));
    xk = {V::add(er, tr), V::add(ei, ti)};
    xnk = {V::sub(er, tr), V::sub(ti, ei)};
}

// Z'[k] = 2 Z[k] and Z'[N - k] from X[k] = a and X[N - k] = b, with h = w_n^k / 2.
template <class V>
ZUL_FFT_INLINE void joinPair(typename V::T ar, typename V::T ai, typename V::T br, typename V::T bi, typename V::T hr,
                             typename V::T hi, Cx<V>& zk, Cx<V>& znk)
{
    const typename V::T er = V::add(ar, br);
    const typename V::T ei = V::sub(ai, bi);
    const typename V::T dr = V::sub(ar, br);
    const typename V::T di = V::add(ai, bi);
    typename V::T ur = V::add(V::mul(hr, dr), V::mul(hi, di));
    typename V::T ui = V::sub(V::mul(hr, di), V::mul(hi, dr));
    ur = V::add(ur, ur);
    ui = V::add(ui, ui);
    zk = {V::sub(er, ui), V::add(ei, ur)};
    znk = {V::add(er, ui), V::sub(ur, ei)};
}

// Where element k of a table read as vectors is stored.
template <class V> inline int tableIndex(int k)
{
    return k - k % V::width + V::lane(k % V::width);
}

// Element k of the lane result: lane k mod V of vector k / V.
template <class V> struct LaneElement {
    const double* work;
    const int32_t* positions;
    const double* at(int k) const { return work + 2 * V::width * positions[k / V::width] + V::lane(k % V::width); }
    double re(int k) const { return at(k)[0]; }
    double im(int k) const { return at(k)[V::width]; }
};

// Bin pair k, N - k from single elements, for the bins the vectors leave out.
template <class V>
inline void splitBin(const LaneElement<V>& z, const double* hr, const double* hi, int N, int k, double* x)
{
    Cx<typename V::Scalar> xk, xnk;
    const int h = tableIndex<V>(k);
    splitPair<typename V::Scalar>(z.re(k), z.im(k), z.re(N - k), z.im(N - k), hr[h], hi[h], xk, xnk);
    x[2 * (N - k)] = xnk.re;
    x[2 * (N - k) + 1] = xnk.im;
    x[2 * k] = xk.re;
    x[2 * k + 1] = xk.im;
}

template <class V> void splitSpectrum(const RealFFTLayout& layout, const double* tables, const double* work, double* x)
{
    constexpr int W = V::width;
    const int N = layout.half;
    const int M = layout.laneLength;
    const int32_t* positions = reinterpret_cast<const int32_t*>(tables + layout.positions);
    const double* hr = tables + layout.splitTables;
    const double* hi = hr + N / 2 + 1;
    const LaneElement<V> z = {work, positions};
    const double z0r = z.re(0), z0i = z.im(0);
    for (int k = 1; k < W; ++k)
        splitBin<V>(z, hr, hi, N, k, x);
    splitBin<V>(z, hr, hi, N, N / 2, x);
    x[0] = z0r + z0i;
    x[1] = z0r - z0i;
    // Bins N - vW - c for c = 0 .. V - 1 are lane 0 of vector M - v and the
    // lanes V - 1 down to 1 of vector M - v - 1.
    for (int v = 1; v < M / 2; ++v) {
        const Cx<V> a = loadSlot<V>(work, positions[v]);
        const Cx<V> below = loadSlot<V>(work, positions[M - v - 1]);
        const Cx<V> above = loadSlot<V>(work, positions[M - v]);
        Cx<V> xk, xnk;
        splitPair<V>(a.re, a.im, V::mirror(below.re, above.re), V::mirror(below.im, above.im), V::load(hr + v * W),
                     V::load(hi + v * W), xk, xnk);
        V::storeInterleaved(x + 2 * v * W, xk.re, xk.im);
        V::storeInterleavedReversed(x + 2 * (N - v * W - W + 1), xnk.re, xnk.im);
    }
}

// Natural-order Z' into the work buffer with real and imaginary parts
// exchanged. Bins k and N - k are joined together; the bins N - vW - c
// (c = 0 .. V - 1) that mirror vector v are lane 0 of vector M - v and lanes
// V - 1 .. 1 of vector M - v - 1. The latter is stored whole, its lane 0 being
// put right by the next pair, which owns it.
template <class V> void joinSpectrum(const RealFFTLayout& layout, const double* tables, const double* x, double* work)
{
    constexpr int W = V::width;
    const int N = layout.half;
    const int M = layout.laneLength;
    const double* hr = tables + layout.splitTables;
    const double* hi = hr + N / 2 + 1;
    double* const mirrorSlot = work + 2 * W * (M - 1);
    const auto joinBin = [&](int k, double* zk, double* znk) {
        Cx<typename V::Scalar> a, b;
        const int h = tableIndex<V>(k);
        joinPair<typename V::Scalar>(x[2 * k], x[2 * k + 1], x[2 * (N - k)], x[2 * (N - k) + 1], hr[h], hi[h], a, b);
        zk[W] = a.re, zk[0] = a.im;
        znk[W] = b.re, znk[0] = b.im;
    };
    work[W] = x[0] + x[1];
    work[0] = x[0] - x[1];
    for (int k = 1; k < W; ++k)
        joinBin(k, work + V::lane(k), mirrorSlot + V::lane(W - k));
    for (int v = 1; v < M / 2; ++v) {
        const int k = v * W;
        typename V::T ar, ai, br, bi;
        V::loadInterleaved(x + 2 * k, ar, ai);
        V::loadInterleavedReversed(x + 2 * (N - k - W + 1), br, bi);
        Cx<V> zk, znk;
        joinPair<V>(ar, ai, br, bi, V::load(hr + k), V::load(hi + k), zk, znk);
        storeSlot<V>(work, v, {zk.im, zk.re});
        double* const above = work + 2 * W * (M - v);
        if constexpr (W > 1)
            storeSlot<V>(work, M - v - 1, {V::toMirrorLanes(znk.im), V::toMirrorLanes(znk.re)});
        V::storeLane0(above, znk.im);
        V::storeLane0(above + W, znk.re);
    }
    const int middle = N / 2;
    double* const middleSlot = work + 2 * W * (M / 2);
    joinBin(middle, middleSlot, middleSlot);
}

// n = 2 has no complex transform inside: both directions are a sum and a difference.
template <class V> inline void twoPoint(double* data)
{
    const double a = data[0];
    data[0] = a + data[1];
    data[1] = a - data[1];
}

template <class V> void forward(const RealFFTLayout& layout, const double* tables, double* data, double* work)
{
    if (layout.n == 2) {
        twoPoint<V>(data);
        return;
    }
    toLanes<V>(layout, tables + layout.laneTables, data, work);
    difTransform<V>(layout, tables, work, layout.laneLength, 0);
    splitSpectrum<V>(layout, tables, work, data);
}

template <class V> void inverse(const RealFFTLayout& layout, const double* tables, double* data, double* work)
{
    if (layout.n == 2) {
        twoPoint<V>(data);
        return;
    }
    joinSpectrum<V>(layout, tables, data, work);
    difTransform<V>(layout, tables, work, layout.laneLength, 0);
    fromLanes<V>(layout, tables + layout.laneTables, reinterpret_cast<const int32_t*>(tables + layout.positions), work,
                 data);
}

} // namespace zul::realfft

#undef ZUL_FFT_INLINE
