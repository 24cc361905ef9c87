#include "Audio/FFT/Primitives/CRealFFT.h"

#include <cmath>
#include <cstddef>
#include <new>

namespace zul {

namespace {

constexpr uintptr_t kAlignment = 64;

// Set-ups and work buffers come from memory that is only 8-byte aligned (the
// kernel context's slots); both are placed on the next 64-byte boundary.
void* alignUp(void* p)
{
    return reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(p) + kAlignment - 1) & ~(kAlignment - 1));
}

constexpr int32_t kHeaderBytes = (sizeof(CRealFFT) + kAlignment - 1) / kAlignment * kAlignment;

// cos and -sin of 2 pi j / n, reduced to the first half-quadrant so that the
// values at multiples of pi/2 come out exact and symmetric ones equal.
void unitRoot(int64_t j, int64_t n, double& re, double& im)
{
    const double halfPi = 1.5707963267948966;
    j %= n;
    const int64_t quadrant = (4 * j) / n;
    const int64_t rest = 4 * j - quadrant * n; // angle within the quadrant: (pi/2) rest / n
    double c, s;
    if (2 * rest <= n) {
        c = std::cos(halfPi * double(rest) / double(n));
        s = std::sin(halfPi * double(rest) / double(n));
    } else {
        c = std::sin(halfPi * double(n - rest) / double(n));
        s = std::cos(halfPi * double(n - rest) / double(n));
    }
    switch (quadrant) {
    case 0:
        re = c, im = -s;
        break;
    case 1:
        re = -s, im = -c;
        break;
    case 2:
        re = -c, im = s;
        break;
    default:
        re = s, im = c;
        break;
    }
}

const RealFFTVariant* variantOps(CRealFFT::Variant variant)
{
    switch (variant) {
    case CRealFFT::kVariantScalar:
        return &kRealFFTScalar;
    case CRealFFT::kVariantSse2:
        return &kRealFFTSse2;
    case CRealFFT::kVariantAvx:
        return &kRealFFTAvx;
    default:
        return nullptr;
    }
}

// The widest supported variant whose vectors fit the transform: the lane
// combination needs N >= V * V.
CRealFFT::Variant chooseVariant(int order, CRealFFT::Variant wanted)
{
    const int half = 1 << (order - 1);
    CRealFFT::Variant v = wanted == CRealFFT::kVariantBest ? CRealFFT::kVariantAvx : wanted;
    for (; v > CRealFFT::kVariantScalar; v = CRealFFT::Variant(v - 1)) {
        const int lanes = variantOps(v)->lanes;
        if (CRealFFT::isSupported(v) && half >= lanes * lanes)
            break;
    }
    return v;
}

int32_t stageTableSize(int laneLength)
{
    int32_t size = 0;
    for (int L = laneLength; L >= 4; L /= 4)
        size += 6 * (L / 4 - 1);
    return size;
}

RealFFTLayout makeLayout(int order, int lanes)
{
    RealFFTLayout l;
    l.order = order;
    l.n = 1 << order;
    l.half = l.n / 2;
    l.lanes = lanes;
    l.laneLength = l.half / lanes;
    l.stageTables = 0;
    l.laneTables = stageTableSize(l.laneLength);
    l.splitTables = l.laneTables + (lanes - 1) * 2 * l.laneLength;
    return l;
}

int32_t tableSize(const RealFFTLayout& l)
{
    return l.splitTables + 2 * (l.half / 2 + 1);
}

void fillTables(const RealFFTLayout& l, double* t)
{
    double* stage = t + l.stageTables;
    for (int L = l.laneLength; L >= 4; L /= 4) {
        for (int p = 1; p < L / 4; ++p) {
            for (int r = 1; r <= 3; ++r) {
                unitRoot(int64_t(r) * p, L, stage[0], stage[1]);
                stage += 2;
            }
        }
    }
    const int M = l.laneLength;
    for (int lane = 1; lane < l.lanes; ++lane) {
        double* re = t + l.laneTables + (lane - 1) * 2 * M;
        for (int k = 0; k < M; ++k)
            unitRoot(int64_t(lane) * k, l.half, re[k], re[M + k]);
    }
    double* hr = t + l.splitTables;
    double* hi = hr + l.half / 2 + 1;
    for (int k = 0; k <= l.half / 2; ++k) {
        unitRoot(k, l.n, hr[k], hi[k]);
        hr[k] *= 0.5;
        hi[k] *= 0.5;
    }
}

} // namespace

bool CRealFFT::isSupported(Variant variant)
{
    switch (variant) {
    case kVariantBest:
    case kVariantScalar:
    case kVariantSse2:
        return true;
    case kVariantAvx:
#if defined(__x86_64__) || defined(__i386__)
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx");
#else
        return false;
#endif
    }
    return false;
}

bool CRealFFT::getSizes(int order, Sizes& sizes, Variant variant)
{
    if (order < kMinOrder || order > kMaxOrder)
        return false;
    const RealFFTLayout layout = makeLayout(order, variantOps(chooseVariant(order, variant))->lanes);
    sizes.specBytes = int32_t(kAlignment) + kHeaderBytes + tableSize(layout) * int32_t(sizeof(double));
    sizes.initBytes = 0;
    sizes.workBytes = int32_t(kAlignment) + 2 * layout.n * int32_t(sizeof(double));
    return true;
}

CRealFFT* CRealFFT::init(int order, void* specMemory, void*, Variant variant)
{
    if (order < kMinOrder || order > kMaxOrder || !specMemory)
        return nullptr;
    CRealFFT* fft = new (alignUp(specMemory)) CRealFFT;
    fft->m_variant = chooseVariant(order, variant);
    fft->m_ops = variantOps(fft->m_variant);
    fft->m_layout = makeLayout(order, fft->m_ops->lanes);
    fillTables(fft->m_layout, const_cast<double*>(fft->tables()));
    return fft;
}

const double* CRealFFT::tables() const
{
    return reinterpret_cast<const double*>(reinterpret_cast<const char*>(this) + kHeaderBytes);
}

void CRealFFT::forward(double* data, void* work) const
{
    m_ops->forward(m_layout, tables(), data, static_cast<double*>(alignUp(work)));
}

void CRealFFT::inverse(double* data, void* work) const
{
    m_ops->inverse(m_layout, tables(), data, static_cast<double*>(alignUp(work)));
}

} // namespace zul
