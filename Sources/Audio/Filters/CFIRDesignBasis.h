#pragma once

#include "Core/Allocator.h"
#include "Platform/CCriticalSection.h"

#include <atomic>
#include <cstdint>

namespace zul {

struct CFIRDesignResult;

// The key of a design basis; doubles compare with ==, so a key holding a
// value that is not a number matches nothing.
struct CFIRDesignKey {
    static constexpr int32_t kMaxPointCount = 1 << 20;

    double rate;            // sample rate, Hz
    double lengthInSamples; // need not be an integer
    int32_t pointCount;
    double lowFreq; // frequency of the first curve point, Hz
    double highFreq;

    bool operator==(const CFIRDesignKey& other) const
    {
        return rate == other.rate && lengthInSamples == other.lengthInSamples && pointCount == other.pointCount &&
               lowFreq == other.lowFreq && highFreq == other.highFreq;
    }
    // A positive length and rate, 2 .. kMaxPointCount points, 0 < low < high,
    // all finite.
    bool isValid() const;
};

// Turns a response curve (gains at pointCount frequencies spaced
// logarithmically from lowFreq to highFreq) into the taps of a linear-phase
// FIR filter by a weighted sum: each row holds, for one segment between
// curve points, the cosine integrals of the linear pieces of the zero-phase
// response. Computing the rows is the expensive part; a basis is shared by
// every instance through CFIRDesignCache and keeps its 16 most recently used
// designs.
//
// The design axis is x = 2 f / rate (1 is half the rate). Taps are indexed
// p = 0 .. n - 1 at times t = p - (n - 1); the filter has 2n - 1 taps and a
// delay of n - 1 samples.
class CFIRDesignBasis : public CBlockAllocated {
public:
    static constexpr int32_t kMaxResults = 16;

    // Shared bases from the process-wide cache; see CFIRDesignCache::acquire.
    // Each acquired basis is given back with release.
    static CFIRDesignBasis* acquire(double rate, double lengthInSamples, int32_t pointCount, double lowFreq,
                                    double highFreq);
    static void release(CFIRDesignBasis* basis);

    // A basis for the key with its rows computed; null when the key is
    // invalid, the rows would not fit a block or memory ran out.
    static CFIRDesignBasis* create(const CFIRDesignKey& key);
    static void destroy(CFIRDesignBasis* basis);

    // curve: pointCount gains (linear amplitude ratios) at the points; writes
    // rowLength - 1 taps. A curve met before is copied from the stored
    // designs; returns true then, false when the taps were computed.
    bool design(const double* curve, double* taps);

    const CFIRDesignKey& key() const { return m_key; }
    int32_t halfLength() const { return m_halfLength; }
    int32_t rowLength() const { return m_rowLength; }
    int32_t tapCount() const { return m_rowLength - 1; }
    const double* pointX() const { return m_pointX; }
    const double* row(int32_t segment) const { return m_rows + int64_t(segment) * m_rowLength; }
    // Bytes the basis holds (rows, points and the largest set of results).
    uint64_t byteSize() const;
    int32_t resultCount();

    // Counts references: the cache holds one while the basis is listed.
    void addRef() { m_refs.fetch_add(1, std::memory_order_relaxed); }
    // Destroys the basis when this was the last reference.
    void dropRef();

    CFIRDesignBasis* next = nullptr; // the cache's list

private:
    explicit CFIRDesignBasis(const CFIRDesignKey& key) : m_key(key) {}
    ~CFIRDesignBasis();

    bool computeBasis();
    bool findResult(const double* curve, double* taps);
    void computeTaps(const double* curve, double* taps) const;
    void storeResult(const double* curve, const double* taps);
    CFIRDesignResult* takeResultForStore();

    CFIRDesignKey m_key;
    int32_t m_halfLength = 0;
    int32_t m_rowLength = 0;
    double* m_pointX = nullptr;
    double* m_rows = nullptr; // (pointCount + 1) rows of rowLength values
    CCriticalSection m_lock;  // guards the results
    CFIRDesignResult* m_results = nullptr;
    int32_t m_resultCount = 0;
    std::atomic<int32_t> m_refs{1};
};

} // namespace zul
