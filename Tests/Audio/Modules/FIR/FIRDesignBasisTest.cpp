/*
 * Checks how FIR taps are computed from a curve of gains and how the bases for this are shared. A
 * key describes a design; a basis made for it turns curves into taps and stores its recent
 * results, and a cache stores bases within a bound on their count and one on their bytes. A basis
 * from create ends with destroy, one from acquire with release, and the two ways are not mixed.
 * The thread tests stop threads at a cache miss with MissGate, so their order does not depend on
 * timing.
 */
#include "Audio/Filters/CFIRDesignBasis.h"
#include "Audio/Filters/CFIRDesignCache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

namespace zul {
namespace {

constexpr double kPi = 3.141592653589793;

// The last two values are the same for every key made here, so such keys differ only in rate,
// length and point count.
CFIRDesignKey keyOf(double rate, double length, int32_t points = 8)
{
    return {rate, length, points, 20.0, 20000.0};
}

// Gives back one reference at the end of the scope, also when an ASSERT leaves the test early. One
// holder stands for one acquire. Declared after a local cache, it is destroyed before that cache.
struct BasisHolder {
    CFIRDesignBasis* basis;
    explicit BasisHolder(CFIRDesignBasis* b) : basis(b) {}
    ~BasisHolder() { CFIRDesignBasis::release(basis); }
};

// The curve needs as many values as the key has points. design returns true when the taps came
// from the store and false when it computed them; fromStore may be null if the caller does not
// care.
std::vector<double> designOf(CFIRDesignBasis& basis, const std::vector<double>& curve, bool* fromStore = nullptr)
{
    std::vector<double> taps(basis.tapCount());
    const bool stored = basis.design(curve.data(), taps.data());
    if (fromStore)
        *fromStore = stored;
    return taps;
}

TEST(FIRDesignBasis, TheSameKeyGivesTheSameBasisAndOtherKeysTheirOwn)
{
    CFIRDesignCache cache;
    BasisHolder first(cache.acquire(keyOf(44100, 64)));
    BasisHolder again(cache.acquire(keyOf(44100, 64)));
    BasisHolder otherRate(cache.acquire(keyOf(48000, 64)));
    BasisHolder otherLength(cache.acquire(keyOf(44100, 65)));
    // The holders keep their bases in use while the pointers are compared, so equal addresses
    // really mean one shared basis and not memory used again. Five calls with three different keys
    // leave a count of 3.
    ASSERT_NE(first.basis, nullptr);
    EXPECT_EQ(first.basis, again.basis);
    EXPECT_NE(first.basis, otherRate.basis);
    EXPECT_NE(first.basis, otherLength.basis);
    EXPECT_EQ(cache.count(), 3);
    BasisHolder stillThere(cache.acquire(keyOf(44100, 64)));
    EXPECT_EQ(stillThere.basis, first.basis);
}

TEST(FIRDesignBasis, KeysOutsideTheDomainGiveNoBasis)
{
    CFIRDesignCache cache;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each row breaks one condition: a NaN, a length or rate that is not positive, too few points,
    // a zero or reversed pair at the end, or a size too large to allocate.
    const CFIRDesignKey invalid[] = {
        {nan, 64, 8, 20, 20000},
        {44100, nan, 8, 20, 20000},
        {44100, 0, 8, 20, 20000},
        {44100, -3, 8, 20, 20000},
        {44100, 64, 1, 20, 20000},
        {44100, 64, 8, 0, 20000},
        {44100, 64, 8, 200, 20},
        {0, 64, 8, 20, 20000},
        // Rows beyond any block.
        {44100, 1e12, 8, 20, 20000},
        {44100, 64, 2147483647, 20, 20000},
    };
    for (const CFIRDesignKey& key : invalid)
        EXPECT_EQ(cache.acquire(key), nullptr) << key.rate << " " << key.lengthInSamples;
    // A refused key must not leave an entry behind.
    EXPECT_EQ(cache.count(), 0);
}

TEST(FIRDesignBasis, TapCountFollowsTheHalfLengthRoundedUp)
{
    struct Case {
        double length;
        int32_t halfLength;
        int32_t taps;
    } cases[] = {{64.5, 33, 65}, {64, 32, 63}, {1, 1, 1}, {0.25, 1, 1}};
    for (const Case& c : cases) {
        CFIRDesignBasis* basis = CFIRDesignBasis::create(keyOf(44100, c.length));
        ASSERT_NE(basis, nullptr);
        EXPECT_EQ(basis->halfLength(), c.halfLength) << c.length;
        EXPECT_EQ(basis->tapCount(), c.taps) << c.length;
        CFIRDesignBasis::destroy(basis);
    }
}

TEST(FIRDesignBasis, FlatCurveGivesItsGainAsTheCentreTap)
{
    CFIRDesignBasis* basis = CFIRDesignBasis::create(keyOf(44100, 200.5, 64));
    ASSERT_NE(basis, nullptr);
    for (double g : {1.0, 0.25, 3.5}) {
        const std::vector<double> taps = designOf(*basis, std::vector<double>(64, g));
        // A length of 200.5 gives a half length of 101 and 201 taps with the centre at index 100.
        // The other taps vanish because the integral of cos(pi x t) over 0 to 1 is zero for a
        // whole t other than 0.
        const int32_t centre = basis->halfLength() - 1;
        EXPECT_NEAR(taps[centre], g, 1e-12 * g);
        for (int32_t i = 0; i < basis->tapCount(); ++i) {
            if (i != centre) {
                ASSERT_NEAR(taps[i], 0.0, 1e-9 * g) << i;
            }
        }
    }
    CFIRDesignBasis::destroy(basis);
}

// The zero-phase response that runs linearly between the extended points,
// integrated numerically: tap(t) = w(t) * integral over 0..1 of H(x) cos(pi x t).
double integratedTap(const CFIRDesignBasis& basis, const std::vector<double>& curve, int32_t t)
{
    const int32_t m = basis.key().pointCount;
    // The first and last gains are carried on flat to the ends of the axis, so the segments cover
    // 0 to 1 without a gap. On this axis 1 is half the sample rate.
    std::vector<double> xs{0.0}, vs{curve[0]};
    for (int32_t j = 0; j < m; ++j) {
        xs.push_back(basis.pointX()[j]);
        vs.push_back(curve[j]);
    }
    xs.push_back(1.0);
    vs.push_back(curve[m - 1]);
    double sum = 0;
    const int steps = 2000; // Simpson's rule per segment, even
    for (size_t s = 0; s + 1 < xs.size(); ++s) {
        const double a = xs[s], b = xs[s + 1];
        const double h = (b - a) / steps;
        auto f = [&](double x) { return (vs[s] + (vs[s + 1] - vs[s]) * (x - a) / (b - a)) * std::cos(kPi * x * t); };
        double part = f(a) + f(b);
        // Simpson's weights are 1, 4, 2, 4, ..., 4, 1. The end points are already in part, and the
        // inner ones take 4 at odd and 2 at even places.
        for (int i = 1; i < steps; ++i)
            part += (i % 2 ? 4 : 2) * f(a + i * h);
        sum += part * h / 3;
    }
    // With a length of 41, t runs from -20 to 20, so the window's cosine stays above zero up to
    // the outermost taps.
    const double window = t == 0 ? 1.0 : std::cos(kPi * t / basis.key().lengthInSamples);
    return window * sum;
}

TEST(FIRDesignBasis, TapsAreTheWindowedIntegralsOfThePiecewiseLinearResponse)
{
    CFIRDesignBasis* basis = CFIRDesignBasis::create(keyOf(44100, 41, 8));
    ASSERT_NE(basis, nullptr);
    const std::vector<double> curve{0.5, 2.0, 1.0, 0.1, 1.5, 0.7, 3.0, 0.2};
    const std::vector<double> taps = designOf(*basis, curve);
    const int32_t n = basis->halfLength();
    for (int32_t p = 0; p < basis->tapCount(); ++p) {
        const int32_t t = p - (n - 1);
        ASSERT_NEAR(taps[p], integratedTap(*basis, curve, t), 1e-9) << p;
        // The two halves must be equal to the last bit, not just close.
        ASSERT_EQ(taps[p], taps[basis->tapCount() - 1 - p]) << p;
    }
    CFIRDesignBasis::destroy(basis);
}

// Gives a different curve for each i used here: 0, 8 and 16 all change the first value, but to
// 1.125, 2.125 and 3.125.
std::vector<double> curveNumber(int i)
{
    std::vector<double> curve(8, 1.0);
    curve[i % 8] = 1.0 + 0.125 * (i + 1);
    return curve;
}

TEST(FIRDesignBasis, SixteenDesignsAreKeptAndTheLeastRecentlyUsedGoesFirst)
{
    CFIRDesignBasis* basis = CFIRDesignBasis::create(keyOf(44100, 33));
    ASSERT_NE(basis, nullptr);
    std::vector<std::vector<double>> computed;
    // Starts as the opposite of what is expected, so a flag that is never written cannot pass the
    // check.
    bool fromStore = true;
    for (int i = 0; i < 16; ++i) {
        computed.push_back(designOf(*basis, curveNumber(i), &fromStore));
        EXPECT_FALSE(fromStore) << i;
    }
    // Every one again, in order: all served from the store, each moving to
    // the front, so curve 0 is again the least recently used.
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(designOf(*basis, curveNumber(i), &fromStore), computed[i]) << i;
        EXPECT_TRUE(fromStore) << i;
    }
    EXPECT_EQ(basis->resultCount(), 16);
    // Curve 1 is used again, then a 17th curve evicts curve 0, not curve 1.
    designOf(*basis, curveNumber(1), &fromStore);
    designOf(*basis, curveNumber(16), &fromStore);
    EXPECT_FALSE(fromStore);
    EXPECT_EQ(basis->resultCount(), 16);
    designOf(*basis, curveNumber(1), &fromStore);
    EXPECT_TRUE(fromStore);
    // The evicted curve is computed anew and must give exactly the same taps as the first time.
    EXPECT_EQ(designOf(*basis, curveNumber(0), &fromStore), computed[0]);
    EXPECT_FALSE(fromStore);
    CFIRDesignBasis::destroy(basis);
}

// A NaN is unequal even to itself, so a lookup that compares values never finds the stored curve,
// and each call adds another result. A comparison of bytes would find it and break this test.
TEST(FIRDesignBasis, CurveWithANaNIsComputedAndStoredEveryTime)
{
    CFIRDesignBasis* basis = CFIRDesignBasis::create(keyOf(44100, 33));
    ASSERT_NE(basis, nullptr);
    std::vector<double> curve(8, 1.0);
    curve[3] = std::numeric_limits<double>::quiet_NaN();
    bool fromStore = true;
    for (int i = 1; i <= 3; ++i) {
        designOf(*basis, curve, &fromStore);
        EXPECT_FALSE(fromStore);
        EXPECT_EQ(basis->resultCount(), i);
    }
    CFIRDesignBasis::destroy(basis);
}

TEST(FIRDesignCache, IsBoundedAndKeepsEvictedBasesAliveWhileHeld)
{
    // Room for two bases, so the one for 66 pushes out the one for 64, which held still refers to.
    CFIRDesignCache cache(2, CFIRDesignCache::kMaxBytes);
    BasisHolder held(cache.acquire(keyOf(44100, 64)));
    CFIRDesignBasis::release(cache.acquire(keyOf(44100, 65)));
    CFIRDesignBasis::release(cache.acquire(keyOf(44100, 66)));
    EXPECT_EQ(cache.count(), 2);
    // The evicted basis still designs (the sanitizer build reports a freed one).
    EXPECT_NEAR(designOf(*held.basis, std::vector<double>(8, 2.0))[held.basis->halfLength() - 1], 2.0, 1e-12);
    // Asking for it again makes a new one.
    BasisHolder remade(cache.acquire(keyOf(44100, 64)));
    // Both bases are alive here, so different addresses prove that a second one was made.
    EXPECT_NE(remade.basis, held.basis);
    EXPECT_EQ(cache.count(), 2);
}

TEST(FIRDesignCache, ByteBoundEvictsTheOldestButKeepsTheNewest)
{
    CFIRDesignBasis* probe = CFIRDesignBasis::create(keyOf(44100, 1000, 64));
    ASSERT_NE(probe, nullptr);
    // The bound is taken from a real basis instead of a fixed number. Two and a half sizes leave
    // room for two bases, even though lengths 1001 and 1002 need slightly more than 1000, but not
    // for three.
    const uint64_t size = probe->byteSize();
    CFIRDesignBasis::destroy(probe);
    CFIRDesignCache cache(16, size * 2 + size / 2);
    for (double length : {1000.0, 1001.0, 1002.0})
        CFIRDesignBasis::release(cache.acquire(keyOf(44100, length, 64)));
    EXPECT_EQ(cache.count(), 2);
    EXPECT_LE(cache.bytes(), size * 2 + size / 2);
    // One byte is less than any basis needs, yet the newest entry stays.
    CFIRDesignCache tiny(16, 1);
    CFIRDesignBasis::release(tiny.acquire(keyOf(44100, 1000, 64)));
    EXPECT_EQ(tiny.count(), 1);
}

// Holds every thread that misses in the observer until the test opens it.
struct MissGate {
    std::mutex mutex;
    std::condition_variable changed;
    int arrived = 0;
    bool open = false;

    // Runs on the thread that missed. Waiting gives up the mutex, so further threads can arrive
    // meanwhile. Once open is set it stays set, and later misses pass straight through.
    static void wait(void* context, const CFIRDesignKey&)
    {
        MissGate& gate = *static_cast<MissGate*>(context);
        std::unique_lock<std::mutex> lock(gate.mutex);
        ++gate.arrived;
        gate.changed.notify_all();
        gate.changed.wait(lock, [&] { return gate.open; });
    }
    void awaitArrivals(int count)
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The condition is checked before sleeping, so arrivals from before this call count too.
        changed.wait(lock, [&] { return arrived >= count; });
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        changed.notify_all();
    }
};

TEST(FIRDesignCache, AComputationHoldsNoLockThatOtherThreadsWaitFor)
{
    CFIRDesignCache cache;
    // Acquired before the observer is set; otherwise this miss would wait at the gate on the
    // test's own thread, with nobody left to open it.
    BasisHolder cached(cache.acquire(keyOf(44100, 64)));
    MissGate gate;
    cache.setMissObserver(&MissGate::wait, &gate);
    CFIRDesignBasis* slow = nullptr;
    std::thread designer([&] { slow = cache.acquire(keyOf(44100, 512)); });
    gate.awaitArrivals(1);
    // The other thread is inside its computation: the list is free, and a
    // listed key is served at once.
    EXPECT_TRUE(cache.isLockFree());
    // If acquire waited for the other thread here, the test would hang, as the gate opens only
    // afterwards.
    BasisHolder again(cache.acquire(keyOf(44100, 64)));
    EXPECT_EQ(again.basis, cached.basis);
    gate.release();
    designer.join();
    // slow is written by the other thread and may be read only after join.
    ASSERT_NE(slow, nullptr);
    EXPECT_EQ(cache.count(), 2);
    CFIRDesignBasis::release(slow);
}

TEST(FIRDesignCache, TwoThreadsMissingTheSameKeyGetOneBasis)
{
    CFIRDesignCache cache;
    MissGate gate;
    cache.setMissObserver(&MissGate::wait, &gate);
    CFIRDesignBasis* results[2] = {};
    std::thread a([&] { results[0] = cache.acquire(keyOf(44100, 300)); });
    std::thread b([&] { results[1] = cache.acquire(keyOf(44100, 300)); });
    // Both threads have missed before either goes on, so neither can simply find the other's
    // finished basis in its first lookup. One basis must still come out, with a reference for each
    // caller, hence the two releases.
    gate.awaitArrivals(2);
    gate.release();
    a.join();
    b.join();
    ASSERT_NE(results[0], nullptr);
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(cache.count(), 1);
    CFIRDesignBasis::release(results[0]);
    CFIRDesignBasis::release(results[1]);
}

TEST(FIRDesignCache, SharedCacheServesTheStaticAcquire)
{
    CFIRDesignBasis* a = CFIRDesignBasis::acquire(44100, 77, 8, 20, 20000);
    CFIRDesignBasis* b = CFIRDesignBasis::acquire(44100, 77, 8, 20, 20000);
    EXPECT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    CFIRDesignBasis::release(a);
    CFIRDesignBasis::release(b);
}

} // namespace
} // namespace zul
