#include "Audio/Filters/CFIRDesignBasis.h"

#include "Audio/Filters/CFIRDesignCache.h"
#include "Audio/Filters/CFIRDesignResult.h"

#include <cmath>
#include <cstring>
#include <new>

namespace zul {
namespace {

constexpr double kPi = 3.141592653589793;
// A basis is one block: its rows must stay addressable with 32-bit sizes.
constexpr uint64_t kMaxBlockBytes = uint64_t(1) << 31;

// sin(pi x t) and cos(pi x t) for t stepping up by one from a start time:
// s(t + 1) = 2 cos(pi x) s(t) - s(t - 1).
struct UpwardSequence {
    double sinAt, sinNext, cosAt, cosNext, twiceCos;

    UpwardSequence(double x, int32_t t)
    {
        sinAt = std::sin(kPi * x * t);
        sinNext = std::sin(kPi * x * (t + 1));
        cosAt = std::cos(kPi * x * t);
        cosNext = std::cos(kPi * x * (t + 1));
        twiceCos = 2 * std::cos(kPi * x);
    }
    void step()
    {
        const double s = twiceCos * sinNext - sinAt;
        const double c = twiceCos * cosNext - cosAt;
        sinAt = sinNext;
        sinNext = s;
        cosAt = cosNext;
        cosNext = c;
    }
};

// Per tap p < n - 1 of a segment's end: sin(pi x t), cos(pi x t) and the
// window over pi t, w(t) / (pi t), at t = p - (n - 1).
struct SegmentEnds {
    double* sinAt;
    double* cosAt;
    const double* weight;
    int32_t n;
};

// The row of segment a .. b: the integrals of x cos(pi x t) and cos(pi x t)
// over the segment, windowed and divided by its signed width, and for the
// centre the integrals at t = 0. ends holds the values at a and takes those
// at b. A segment of no width contributes nothing.
void fillRow(double* row, double a, double b, SegmentEnds& ends)
{
    const int32_t n = ends.n;
    const double K = a - b;
    UpwardSequence atB(b, -(n - 1));
    for (int32_t p = 0; p < n - 1; ++p, atB.step()) {
        const double t = p - (n - 1);
        const double Sa = ends.sinAt[p];
        const double Ca = ends.cosAt[p];
        const double Sb = atB.sinAt;
        const double Cb = atB.cosAt;
        if (K != 0) {
            const double scale = ends.weight[p] / K;
            row[2 * p] = (b * Sb - a * Sa + (Cb - Ca) / (kPi * t)) * scale;
            row[2 * p + 1] = (Sb - Sa) * scale;
        } else {
            row[2 * p] = 0;
            row[2 * p + 1] = 0;
        }
        ends.sinAt[p] = Sb;
        ends.cosAt[p] = Cb;
    }
    row[2 * n - 2] = K != 0 ? (b * b - a * a) / (2 * K) : 0;
    row[2 * n - 1] = K != 0 ? -1 : 0;
}

bool curvesEqual(const double* a, const double* b, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        if (!(a[i] == b[i]))
            return false;
    return true;
}

} // namespace

bool CFIRDesignKey::isValid() const
{
    return std::isfinite(rate) && rate > 0 && std::isfinite(lengthInSamples) && lengthInSamples > 0 &&
           pointCount >= 2 && pointCount <= kMaxPointCount && std::isfinite(lowFreq) && std::isfinite(highFreq) &&
           lowFreq > 0 && lowFreq < highFreq;
}

CFIRDesignBasis* CFIRDesignBasis::acquire(double rate, double lengthInSamples, int32_t pointCount, double lowFreq,
                                          double highFreq)
{
    return CFIRDesignCache::shared().acquire({rate, lengthInSamples, pointCount, lowFreq, highFreq});
}

void CFIRDesignBasis::release(CFIRDesignBasis* basis)
{
    if (basis)
        basis->dropRef();
}

CFIRDesignBasis* CFIRDesignBasis::create(const CFIRDesignKey& key)
{
    if (!key.isValid())
        return nullptr;
    void* memory = allocBlock(sizeof(CFIRDesignBasis));
    if (!memory)
        return nullptr;
    CFIRDesignBasis* basis = ::new (memory) CFIRDesignBasis(key);
    if (!basis->computeBasis()) {
        destroy(basis);
        return nullptr;
    }
    return basis;
}

void CFIRDesignBasis::destroy(CFIRDesignBasis* basis)
{
    if (!basis)
        return;
    basis->~CFIRDesignBasis();
    freeBlock(basis);
}

CFIRDesignBasis::~CFIRDesignBasis()
{
    while (CFIRDesignResult* result = m_results) {
        m_results = result->next;
        delete result;
    }
    freeBlock(m_rows);
    freeBlock(m_pointX);
}

void CFIRDesignBasis::dropRef()
{
    if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
        destroy(this);
}

uint64_t CFIRDesignBasis::byteSize() const
{
    const uint64_t rows = uint64_t(m_key.pointCount + 1) * m_rowLength;
    const uint64_t result = uint64_t(m_key.pointCount) + m_rowLength;
    return 8 * (rows + m_key.pointCount + kMaxResults * result) + sizeof(CFIRDesignBasis);
}

int32_t CFIRDesignBasis::resultCount()
{
    CCriticalSection::CLock lock(m_lock);
    return m_resultCount;
}

bool CFIRDesignBasis::computeBasis()
{
    const int32_t m = m_key.pointCount;
    const double halfLength = std::ceil(m_key.lengthInSamples / 2);
    if (!(halfLength * 2 * (m + 1) * 8 < double(kMaxBlockBytes)))
        return false;
    const int32_t n = int32_t(halfLength);
    m_halfLength = n;
    m_rowLength = 2 * n;
    m_pointX = static_cast<double*>(allocBlock(uint32_t(m) * 8));
    m_rows = static_cast<double*>(allocBlock(uint32_t(m + 1) * uint32_t(m_rowLength) * 8));
    double* scratch = static_cast<double*>(allocBlock(uint32_t(n) * 24));
    if (!m_pointX || !m_rows || !scratch) {
        freeBlock(scratch);
        return false;
    }
    const double Y = std::exp(std::log(m_key.highFreq / m_key.lowFreq) / (m - 1));
    for (int32_t j = 0; j < m; ++j)
        m_pointX[j] = 2 * (m_key.lowFreq * std::pow(Y, j)) / m_key.rate;
    // Segment 0 starts at x = 0, where the sines are 0 and the cosines 1;
    // every later segment starts where the previous one ended.
    SegmentEnds ends{scratch, scratch + n, scratch + 2 * n, n};
    double* weight = scratch + 2 * n;
    for (int32_t p = 0; p < n - 1; ++p) {
        const double t = p - (n - 1);
        ends.sinAt[p] = 0;
        ends.cosAt[p] = 1;
        weight[p] = std::cos(kPi * t / m_key.lengthInSamples) / (kPi * t);
    }
    double a = 0;
    for (int32_t s = 0; s <= m; ++s) {
        const double b = s < m ? m_pointX[s] : 1.0;
        fillRow(m_rows + int64_t(s) * m_rowLength, a, b, ends);
        a = b;
    }
    freeBlock(scratch);
    return true;
}

bool CFIRDesignBasis::design(const double* curve, double* taps)
{
    if (findResult(curve, taps))
        return true;
    computeTaps(curve, taps);
    storeResult(curve, taps);
    return false;
}

bool CFIRDesignBasis::findResult(const double* curve, double* taps)
{
    CCriticalSection::CLock lock(m_lock);
    CFIRDesignResult* before = nullptr;
    for (CFIRDesignResult* result = m_results; result; before = result, result = result->next) {
        if (!curvesEqual(result->curve, curve, m_key.pointCount))
            continue;
        std::memcpy(taps, result->taps, sizeof(double) * tapCount());
        if (before) {
            before->next = result->next;
            result->next = m_results;
            m_results = result;
        }
        return true;
    }
    return false;
}

// The curve is flat below its first point and above its last: the extended
// points are (0, v0), (x0, v0) .. (x[m-1], v[m-1]), (1, v[m-1]), and segment s
// runs between extended points s and s + 1.
void CFIRDesignBasis::computeTaps(const double* curve, double* taps) const
{
    const int32_t m = m_key.pointCount;
    const int32_t n = m_halfLength;
    std::memset(taps, 0, sizeof(double) * tapCount());
    for (int32_t s = 0; s <= m; ++s) {
        const double xa = s == 0 ? 0.0 : m_pointX[s - 1];
        const double va = curve[s == 0 ? 0 : s - 1];
        const double xb = s == m ? 1.0 : m_pointX[s];
        const double vb = curve[s == m ? m - 1 : s];
        const double slopeTerm = va - vb;
        const double offsetTerm = xa * vb - va * xb;
        const double* r = row(s);
        for (int32_t p = 0; p < n; ++p)
            taps[p] += slopeTerm * r[2 * p] + offsetTerm * r[2 * p + 1];
    }
    for (int32_t k = 1; k < n; ++k)
        taps[n - 1 + k] = taps[n - 1 - k];
}

// With 16 results stored the least recently used one is reused.
CFIRDesignResult* CFIRDesignBasis::takeResultForStore()
{
    if (m_resultCount == kMaxResults) {
        CFIRDesignResult* before = nullptr;
        CFIRDesignResult* last = m_results;
        while (last->next) {
            before = last;
            last = last->next;
        }
        if (before)
            before->next = nullptr;
        else
            m_results = nullptr;
        return last;
    }
    const uint32_t values = uint32_t(m_key.pointCount) + uint32_t(tapCount());
    constexpr uint32_t kHead = (sizeof(CFIRDesignResult) + 7) & ~uint32_t(7);
    void* memory = allocBlock(kHead + 8 * values);
    if (!memory)
        return nullptr;
    CFIRDesignResult* result = ::new (memory) CFIRDesignResult;
    result->curve = reinterpret_cast<double*>(static_cast<char*>(memory) + kHead);
    result->taps = result->curve + m_key.pointCount;
    ++m_resultCount;
    return result;
}

void CFIRDesignBasis::storeResult(const double* curve, const double* taps)
{
    CCriticalSection::CLock lock(m_lock);
    CFIRDesignResult* result = takeResultForStore();
    if (!result)
        return;
    std::memcpy(result->curve, curve, sizeof(double) * m_key.pointCount);
    std::memcpy(result->taps, taps, sizeof(double) * tapCount());
    result->next = m_results;
    m_results = result;
}

} // namespace zul
