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

using Runners = CSignalRunners;

const RealFFTVariant* variantOps(Runners::Runner runner)
{
    switch (runner) {
    case Runners::kPlain:
        return &kRealFFTScalar;
    case Runners::kSse2:
        return &kRealFFTSse2;
    case Runners::kAvx:
        return &kRealFFTAvx;
    default:
        return nullptr;
    }
}

// The widest runner at most `widest` that the machine has and whose vectors
// fit the transform: the lane combination needs N >= V * V.
Runners::Runner chooseRunner(int order, Runners::Runner widest)
{
    const int half = 1 << (order - 1);
    Runners::Runner r = widest > Runners::kAvx ? Runners::kAvx : widest;
    for (; r > Runners::kPlain; r = Runners::Runner(r - 1)) {
        const RealFFTVariant* ops = variantOps(r);
        if (ops && Runners::has(Runners::kRealFFT, r) && half >= ops->lanes * ops->lanes)
            break;
    }
    return r;
}

// The largest radix up to maxRadix as far as it goes, then 4, then 2 (two
// stages of 4 rather than one of 8 and one of 2).
int radixFor(int length, int maxRadix)
{
    if (maxRadix >= 8 && length >= 8 && length != 16)
        return 8;
    return length >= 4 ? 4 : 2;
}

void planStages(RealFFTLayout& l, int maxRadix)
{
    l.stageCount = 0;
    int32_t offset = 0;
    for (int L = l.laneLength; L > 1;) {
        const int R = radixFor(L, maxRadix);
        l.stageRadix[l.stageCount] = R;
        l.stageLength[l.stageCount] = L;
        l.stageTwiddles[l.stageCount] = offset;
        ++l.stageCount;
        offset += 2 * (R - 1) * (L / R - 1);
        L /= R;
    }
    l.laneTables = l.stageTables + offset;
}

// Lane transforms whose slots fit in this many bytes run all their stages
// before the next one starts: half the first level data cache of most
// processors that run SSE2, and the block size made no measurable difference
// between 8 and 32 KB.
constexpr int32_t kInCacheBytes = 16384;

RealFFTLayout makeLayout(int order, const RealFFTVariant& ops)
{
    const int lanes = ops.lanes;
    RealFFTLayout l;
    l.order = order;
    l.n = 1 << order;
    l.half = l.n / 2;
    l.lanes = lanes;
    l.laneLength = l.half / lanes;
    l.blockSlots = kInCacheBytes / (16 * lanes);
    l.stageTables = 0;
    planStages(l, ops.maxRadix);
    l.splitTables = l.laneTables + (lanes - 1) * 2 * l.laneLength;
    l.positions = l.splitTables + 2 * (l.half / 2 + 1);
    return l;
}

// Doubles of the tables, with the positions (int32) rounded up to doubles.
int32_t tableSize(const RealFFTLayout& l)
{
    return l.positions + (l.laneLength + 1) / 2;
}

// Where the in-place lane transforms leave frequency f: a stage of radix R
// on sub-transforms of length L puts f mod R at the start of part f mod R of
// L / R slots, and the rest of f goes to that part's own transform.
int32_t digitReversed(const RealFFTLayout& l, int32_t f)
{
    int32_t position = 0;
    for (int stage = 0; stage < l.stageCount; ++stage) {
        const int R = l.stageRadix[stage];
        position += (f % R) * (l.stageLength[stage] / R);
        f /= R;
    }
    return position;
}

void fillTables(const RealFFTLayout& l, const int32_t* laneOrder, double* t)
{
    const int W = l.lanes;
    for (int stage = 0; stage < l.stageCount; ++stage) {
        const int R = l.stageRadix[stage];
        const int L = l.stageLength[stage];
        double* tw = t + l.stageTables + l.stageTwiddles[stage];
        for (int j = 1; j < L / R; ++j) {
            for (int r = 1; r < R; ++r) {
                unitRoot(int64_t(r) * j, L, tw[0], tw[1]);
                tw += 2;
            }
        }
    }
    const int M = l.laneLength;
    for (int lane = 1; lane < l.lanes; ++lane) {
        double* re = t + l.laneTables + (lane - 1) * 2 * M;
        for (int k = 0; k < M; ++k)
            unitRoot(int64_t(lane) * (k - k % W + laneOrder[k % W]), l.half, re[k], re[M + k]);
    }
    double* hr = t + l.splitTables;
    double* hi = hr + l.half / 2 + 1;
    for (int k = 0; k <= l.half / 2; ++k) {
        unitRoot(k - k % W + laneOrder[k % W], l.n, hr[k], hi[k]);
        hr[k] *= 0.5;
        hi[k] *= 0.5;
    }
    int32_t* positions = reinterpret_cast<int32_t*>(t + l.positions);
    for (int32_t f = 0; f < M; ++f)
        positions[f] = digitReversed(l, f);
}

} // namespace

bool CRealFFT::getSizes(int order, Sizes& sizes, Runner widest)
{
    if (order < kMinOrder || order > kMaxOrder)
        return false;
    const RealFFTLayout layout = makeLayout(order, *variantOps(chooseRunner(order, widest)));
    sizes.specBytes = int32_t(kAlignment) + kHeaderBytes + tableSize(layout) * int32_t(sizeof(double));
    sizes.initBytes = 0;
    sizes.workBytes = int32_t(kAlignment) + layout.n * int32_t(sizeof(double));
    return true;
}

bool CRealFFT::getSizes(int order, Sizes& sizes)
{
    if (!getSizes(order, sizes, Runners::kPlain))
        return false;
    for (int r = Runners::kSse2; r < Runners::kRunnerCount; ++r) {
        Sizes wider;
        getSizes(order, wider, Runner(r));
        sizes.specBytes = wider.specBytes > sizes.specBytes ? wider.specBytes : sizes.specBytes;
        sizes.workBytes = wider.workBytes > sizes.workBytes ? wider.workBytes : sizes.workBytes;
    }
    return true;
}

CRealFFT* CRealFFT::init(int order, void* specMemory, void* initBuffer)
{
    return init(order, specMemory, initBuffer, Runners::of(Runners::kRealFFT));
}

CRealFFT* CRealFFT::init(int order, void* specMemory, void*, Runner widest)
{
    if (order < kMinOrder || order > kMaxOrder || !specMemory)
        return nullptr;
    CRealFFT* fft = new (alignUp(specMemory)) CRealFFT;
    fft->m_runner = chooseRunner(order, widest);
    fft->m_ops = variantOps(fft->m_runner);
    fft->m_layout = makeLayout(order, *fft->m_ops);
    fillTables(fft->m_layout, fft->m_ops->laneOrder, const_cast<double*>(fft->tables()));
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
