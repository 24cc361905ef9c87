#pragma once

// The arithmetic of the real FFT, written once over a vector type V and
// instantiated by each variant's translation unit with its own V declared in an
// anonymous namespace, so that every instantiation has internal linkage and no
// code compiled for one instruction set can leak into another variant.
//
// How the transform works (n real samples, N = n / 2, V lanes, M = N / V):
// - the real samples are read as N complex values z[j] = x[2j] + i x[2j+1];
// - each vector lane runs its own M-point FFT of the sub-sequence z[V t + l]
//   (Stockham radix-4 stages, a radix-2 stage when log2 M is odd), so the
//   stages need no shuffles and broadcast every twiddle;
// - a final step multiplies lane l by w_N^(l k) and combines the lanes with a
//   V-point DFT, giving the N-point complex spectrum Z in natural order;
// - the split step turns Z into the real spectrum, bins k and N - k together,
//   and writes the packed layout {X0, X(N), re X1, im X1, ...}.
// The inverse runs the same steps backwards; its M-point inverse transforms use
// the forward stages on data whose real and imaginary parts are exchanged.
// Complex values inside are split into a real and an imaginary array, each
// N doubles, in the two halves of a 2N-double buffer.

#include "Audio/FFT/Primitives/RealFFTLayout.h"

namespace zul::realfft {

template <class V> struct Cx {
    typename V::T re;
    typename V::T im;
};

template <class V> inline Cx<V> cxAdd(Cx<V> a, Cx<V> b)
{
    return {V::add(a.re, b.re), V::add(a.im, b.im)};
}

template <class V> inline Cx<V> cxSub(Cx<V> a, Cx<V> b)
{
    return {V::sub(a.re, b.re), V::sub(a.im, b.im)};
}

// a - i b and a + i b, the two rotations every radix-4 butterfly needs.
template <class V> inline Cx<V> cxSubI(Cx<V> a, Cx<V> b)
{
    return {V::add(a.re, b.im), V::sub(a.im, b.re)};
}

template <class V> inline Cx<V> cxAddI(Cx<V> a, Cx<V> b)
{
    return {V::sub(a.re, b.im), V::add(a.im, b.re)};
}

template <class V> inline Cx<V> cxMul(Cx<V> a, Cx<V> w)
{
    return {V::sub(V::mul(a.re, w.re), V::mul(a.im, w.im)), V::add(V::mul(a.re, w.im), V::mul(a.im, w.re))};
}

template <class V> inline Cx<V> cxMulConj(Cx<V> a, Cx<V> w)
{
    return {V::add(V::mul(a.re, w.re), V::mul(a.im, w.im)), V::sub(V::mul(a.im, w.re), V::mul(a.re, w.im))};
}

// Element idx of a buffer: split arrays (re, im), or V interleaved complex
// values of the caller's data (only the forward transform's first stage reads
// those, only the inverse's last stage writes them, with re and im exchanged).
template <class V, bool Interleaved> inline Cx<V> loadElement(const double* re, const double* im, int idx)
{
    constexpr int W = V::width;
    Cx<V> c;
    if constexpr (Interleaved) {
        V::deinterleave(V::load(re + 2 * W * idx), V::load(re + 2 * W * idx + W), c.re, c.im);
    } else {
        c.re = V::load(re + W * idx);
        c.im = V::load(im + W * idx);
    }
    return c;
}

template <class V, bool InterleavedSwapped> inline void storeElement(double* re, double* im, int idx, Cx<V> c)
{
    constexpr int W = V::width;
    if constexpr (InterleavedSwapped) {
        typename V::T a, b;
        V::interleave(c.im, c.re, a, b);
        V::store(re + 2 * W * idx, a);
        V::store(re + 2 * W * idx + W, b);
    } else {
        V::store(re + W * idx, c.re);
        V::store(im + W * idx, c.im);
    }
}

template <class V, bool In, bool Out, bool Twiddled>
inline void butterfly4(const double* ir, const double* ii, double* orr, double* oi, int i0, int stride, int o0,
                       int ostride, const Cx<V>* w)
{
    const Cx<V> a = loadElement<V, In>(ir, ii, i0);
    const Cx<V> b = loadElement<V, In>(ir, ii, i0 + stride);
    const Cx<V> c = loadElement<V, In>(ir, ii, i0 + 2 * stride);
    const Cx<V> d = loadElement<V, In>(ir, ii, i0 + 3 * stride);
    const Cx<V> t0 = cxAdd<V>(a, c);
    const Cx<V> t1 = cxSub<V>(a, c);
    const Cx<V> t2 = cxAdd<V>(b, d);
    const Cx<V> t3 = cxSub<V>(b, d);
    Cx<V> y1 = cxSubI<V>(t1, t3);
    Cx<V> y2 = cxSub<V>(t0, t2);
    Cx<V> y3 = cxAddI<V>(t1, t3);
    if constexpr (Twiddled) {
        y1 = cxMul<V>(y1, w[0]);
        y2 = cxMul<V>(y2, w[1]);
        y3 = cxMul<V>(y3, w[2]);
    }
    storeElement<V, Out>(orr, oi, o0, cxAdd<V>(t0, t2));
    storeElement<V, Out>(orr, oi, o0 + ostride, y1);
    storeElement<V, Out>(orr, oi, o0 + 2 * ostride, y2);
    storeElement<V, Out>(orr, oi, o0 + 3 * ostride, y3);
}

// One Stockham radix-4 stage over sequences of length L interleaved with
// stride s: in[q + s (p + t L/4)] -> out[q + s (4 p + r)]. The twiddles of
// p = 1 .. L/4 - 1 are {w^p, w^2p, w^3p} as (re, im) pairs.
template <class V, bool In, bool Out>
void radix4Stage(const double* ir, const double* ii, double* orr, double* oi, int L, int s, const double* tw)
{
    const int m = L / 4;
    for (int q = 0; q < s; ++q)
        butterfly4<V, In, Out, false>(ir, ii, orr, oi, q, s * m, q, s, nullptr);
    for (int p = 1; p < m; ++p, tw += 6) {
        const Cx<V> w[3] = {{V::broadcast(tw[0]), V::broadcast(tw[1])},
                            {V::broadcast(tw[2]), V::broadcast(tw[3])},
                            {V::broadcast(tw[4]), V::broadcast(tw[5])}};
        for (int q = 0; q < s; ++q)
            butterfly4<V, In, Out, true>(ir, ii, orr, oi, q + s * p, s * m, q + 4 * s * p, s, w);
    }
}

// The radix-2 stage, only ever the last one (L = 2): no twiddles.
template <class V, bool In, bool Out>
void radix2Stage(const double* ir, const double* ii, double* orr, double* oi, int s)
{
    for (int q = 0; q < s; ++q) {
        const Cx<V> a = loadElement<V, In>(ir, ii, q);
        const Cx<V> b = loadElement<V, In>(ir, ii, q + s);
        storeElement<V, Out>(orr, oi, q, cxAdd<V>(a, b));
        storeElement<V, Out>(orr, oi, q + s, cxSub<V>(a, b));
    }
}

template <class V, bool In, bool Out>
void runStage(const double* ir, const double* ii, double* orr, double* oi, int L, int s, const double* tw)
{
    if (L % 4 == 0)
        radix4Stage<V, In, Out>(ir, ii, orr, oi, L, s, tw);
    else
        radix2Stage<V, In, Out>(ir, ii, orr, oi, s);
}

// The M-point transforms of all lanes. Forward: reads the caller's interleaved
// data. Inverse: reads split arrays (re and im already exchanged) and writes
// the caller's data. Returns the buffer that holds the result of a forward run.
template <class V, bool Inverse>
double* runStages(const RealFFTLayout& layout, const double* tables, const double* input, double* data, double* bufferA,
                  double* bufferB)
{
    const int N = layout.half;
    const double* tw = tables + layout.stageTables;
    const double* in = input;
    double* out = bufferA;
    for (int L = layout.laneLength, s = 1; L > 1; s *= (L % 4 == 0 ? 4 : 2), L /= (L % 4 == 0 ? 4 : 2)) {
        const bool first = s == 1;
        const bool last = L <= 4;
        if (Inverse && last)
            out = data;
        if (!Inverse && first)
            runStage<V, true, false>(in, nullptr, out, out + N, L, s, tw);
        else if (Inverse && last)
            runStage<V, false, true>(in, in + N, out, nullptr, L, s, tw);
        else
            runStage<V, false, false>(in, in + N, out, out + N, L, s, tw);
        if (L % 4 == 0)
            tw += 6 * (L / 4 - 1);
        in = out;
        out = (out == bufferA) ? bufferB : bufferA;
    }
    return const_cast<double*>(in);
}

// The V-point DFT across vectors (sign -1 forward, +1 inverse).
template <class V, bool Inverse> inline void laneDFT(Cx<V>* y)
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

template <class V> inline Cx<V> laneTwiddle(const double* laneTw, int M, int l, int k0)
{
    const double* t = laneTw + (l - 1) * 2 * M + k0;
    return {V::load(t), V::load(t + M)};
}

// Lanes to natural order: Z[k + M r] = sum_l w_V^(l r) w_N^(l k) Y_l[k].
template <class V> void combineLanes(const RealFFTLayout& layout, const double* laneTw, const double* in, double* out)
{
    constexpr int W = V::width;
    const int N = layout.half;
    const int M = layout.laneLength;
    for (int k0 = 0; k0 < M; k0 += W) {
        typename V::T re[W], im[W];
        for (int j = 0; j < W; ++j) {
            re[j] = V::load(in + k0 * W + j * W);
            im[j] = V::load(in + N + k0 * W + j * W);
        }
        V::transpose(re);
        V::transpose(im);
        Cx<V> y[W];
        for (int l = 0; l < W; ++l)
            y[l] = {re[V::lane(l)], im[V::lane(l)]};
        for (int l = 1; l < W; ++l)
            y[l] = cxMul<V>(y[l], laneTwiddle<V>(laneTw, M, l, k0));
        laneDFT<V, false>(y);
        for (int r = 0; r < W; ++r) {
            V::store(out + k0 + M * r, y[r].re);
            V::store(out + N + k0 + M * r, y[r].im);
        }
    }
}

// Natural order to lanes, the inverse of combineLanes; writes re and im
// exchanged for the inverse lane transforms.
template <class V> void splitLanes(const RealFFTLayout& layout, const double* laneTw, const double* in, double* out)
{
    constexpr int W = V::width;
    const int N = layout.half;
    const int M = layout.laneLength;
    for (int k0 = 0; k0 < M; k0 += W) {
        Cx<V> y[W];
        for (int r = 0; r < W; ++r)
            y[r] = {V::load(in + k0 + M * r), V::load(in + N + k0 + M * r)};
        laneDFT<V, true>(y);
        for (int l = 1; l < W; ++l)
            y[l] = cxMulConj<V>(y[l], laneTwiddle<V>(laneTw, M, l, k0));
        typename V::T re[W], im[W];
        for (int j = 0; j < W; ++j) {
            re[j] = y[V::lane(j)].re;
            im[j] = y[V::lane(j)].im;
        }
        V::transpose(re);
        V::transpose(im);
        for (int j = 0; j < W; ++j) {
            V::store(out + N + k0 * W + j * W, re[j]);
            V::store(out + k0 * W + j * W, im[j]);
        }
    }
}

// Bins k and N - k of the real spectrum from Z[k] = a and Z[N - k] = b, with
// h = w_n^k / 2: X[k] = E + h O', X[N - k] = conj(E - h O').
template <class V>
inline void splitPair(typename V::T ar, typename V::T ai, typename V::T br, typename V::T bi, typename V::T hr,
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

// Z'[k] = 2 Z[k] and Z'[N - k] from X[k] = a and X[N - k] = b.
template <class V>
inline void joinPair(typename V::T ar, typename V::T ai, typename V::T br, typename V::T bi, typename V::T hr,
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

template <class V> void splitSpectrum(const RealFFTLayout& layout, const double* tables, const double* z, double* x)
{
    constexpr int W = V::width;
    const int N = layout.half;
    const double* zr = z;
    const double* zi = z + N;
    const double* hr = tables + layout.splitTables;
    const double* hi = hr + N / 2 + 1;
    x[0] = zr[0] + zi[0];
    x[1] = zr[0] - zi[0];
    int k = 1;
    for (; k + W <= N / 2; k += W) {
        const int mirror = N - k - W + 1;
        Cx<V> xk, xnk;
        splitPair<V>(V::load(zr + k), V::load(zi + k), V::reverse(V::load(zr + mirror)),
                     V::reverse(V::load(zi + mirror)), V::load(hr + k), V::load(hi + k), xk, xnk);
        typename V::T a, b;
        V::interleaveNatural(xk.re, xk.im, a, b);
        V::store(x + 2 * k, a);
        V::store(x + 2 * k + W, b);
        V::interleaveNatural(V::reverse(xnk.re), V::reverse(xnk.im), a, b);
        V::store(x + 2 * mirror, a);
        V::store(x + 2 * mirror + W, b);
    }
    for (; k <= N / 2; ++k) {
        Cx<typename V::Scalar> xk, xnk;
        splitPair<typename V::Scalar>(zr[k], zi[k], zr[N - k], zi[N - k], hr[k], hi[k], xk, xnk);
        x[2 * (N - k)] = xnk.re;
        x[2 * (N - k) + 1] = xnk.im;
        x[2 * k] = xk.re;
        x[2 * k + 1] = xk.im;
    }
}

template <class V> void joinSpectrum(const RealFFTLayout& layout, const double* tables, const double* x, double* z)
{
    constexpr int W = V::width;
    const int N = layout.half;
    double* zr = z;
    double* zi = z + N;
    const double* hr = tables + layout.splitTables;
    const double* hi = hr + N / 2 + 1;
    zr[0] = x[0] + x[1];
    zi[0] = x[0] - x[1];
    int k = 1;
    for (; k + W <= N / 2; k += W) {
        const int mirror = N - k - W + 1;
        typename V::T ar, ai, br, bi;
        V::deinterleaveNatural(V::load(x + 2 * k), V::load(x + 2 * k + W), ar, ai);
        V::deinterleaveNatural(V::load(x + 2 * mirror), V::load(x + 2 * mirror + W), br, bi);
        Cx<V> zk, znk;
        joinPair<V>(ar, ai, V::reverse(br), V::reverse(bi), V::load(hr + k), V::load(hi + k), zk, znk);
        V::store(zr + k, zk.re);
        V::store(zi + k, zk.im);
        V::store(zr + mirror, V::reverse(znk.re));
        V::store(zi + mirror, V::reverse(znk.im));
    }
    for (; k <= N / 2; ++k) {
        Cx<typename V::Scalar> zk, znk;
        joinPair<typename V::Scalar>(x[2 * k], x[2 * k + 1], x[2 * (N - k)], x[2 * (N - k) + 1], hr[k], hi[k], zk, znk);
        zr[N - k] = znk.re;
        zi[N - k] = znk.im;
        zr[k] = zk.re;
        zi[k] = zk.im;
    }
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
    const int N = layout.half;
    double* a = work;
    double* b = work + 2 * N;
    double* lanes = runStages<V, false>(layout, tables, data, data, a, b);
    double* natural = lanes == a ? b : a;
    combineLanes<V>(layout, tables + layout.laneTables, lanes, natural);
    splitSpectrum<V>(layout, tables, natural, data);
}

template <class V> void inverse(const RealFFTLayout& layout, const double* tables, double* data, double* work)
{
    if (layout.n == 2) {
        twoPoint<V>(data);
        return;
    }
    const int N = layout.half;
    double* a = work;
    double* b = work + 2 * N;
    joinSpectrum<V>(layout, tables, data, a);
    splitLanes<V>(layout, tables + layout.laneTables, a, b);
    runStages<V, true>(layout, tables, b, data, a, b);
}

} // namespace zul::realfft
