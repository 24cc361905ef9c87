// A dynamic band through the whole path against its equations written out
// here: the band is x + (F(x) - x) e, with e the envelope of the levels of
// F(x) and of x, so a wrong time, a swapped coefficient or a wrong resting
// value shows as a difference far above rounding.
#include "SignalPathTest.h"

#include <cmath>

namespace zul::signal_path {

namespace {

struct EnvelopeTimes {
    double attack, release, envAttack, envRelease;
};

// The envelope of levels a (the band's filtered signal) and b (its input),
// per sample, as described: mean squares, peak detectors, similarity, gain.
Samples envelopeModel(const Samples& a, const Samples& b, const EnvelopeTimes& t, double dyn, bool inverted)
{
    auto coef = [](double seconds) {
        const double w = 2.0 * kPi / (seconds * 44100.0);
        const double c = 2.0 - std::cos(w);
        return 1.0 + std::sqrt(c * c - 1.0) - c;
    };
    const double attack = coef(t.attack), release = coef(t.release);
    const double envAttack = coef(t.envAttack), envRelease = coef(t.envRelease);
    double meanA = 0.01, meanB = 0.01, peakA = 0.01, peakB = 0.01, similarity = 1.0, gain = 1.0;
    Samples e(a.size());
    for (size_t i = 0; i < a.size(); ++i) {
        const double pa = a[i] * a[i], pb = b[i] * b[i];
        meanA += release * (pa - meanA);
        peakA += (pa > peakA ? attack : release) * (pa - peakA);
        meanB += release * (pb - meanB);
        peakB += (pb > peakB ? attack : release) * (pb - peakB);
        const double c = meanA > meanB ? std::sqrt((meanB / (meanA + 1e-10)) * (peakB / (peakA + 1e-10)))
                                       : std::sqrt((meanA / (meanB + 1e-10)) * (peakA / (peakB + 1e-10)));
        similarity += (similarity < c ? envRelease : envAttack) * (c - similarity);
        const double x = 2.0 * dyn * (1.0 - similarity);
        const double g = 24.0 / (x * (x * (x * (x + 3.0) + 6.0) + 12.0) + 24.0);
        gain += (g > gain ? envRelease : envAttack) * (g - gain);
        e[i] = inverted ? 1.0 - gain : gain;
    }
    return e;
}

class DynamicEnvelope : public SignalPathTest {
protected:
    // A 1 kHz sine that steps from quiet to loud and back, so that the
    // envelope attacks and releases.
    static Samples steppedSine()
    {
        Samples x = sine(1000.0, 44100.0, 44100);
        for (size_t t = 0; t < x.size(); ++t)
            x[t] *= t >= 11025 && t < 22050 ? 0.5 : 0.05;
        return x;
    }
    Samples through(const Band& band, const EnvelopeTimes& t, const Samples& x)
    {
        wrapper.reset();
        startInstance();
        setBands({band});
        set("modTavelEQ.dyn-params.attack", {t.attack});
        set("modTavelEQ.dyn-params.release", {t.release});
        set("modTavelEQ.dyn-params.envattack", {t.envAttack});
        set("modTavelEQ.dyn-params.envrelease", {t.envRelease});
        return run(x);
    }
};

} // namespace

TEST_F(DynamicEnvelope, TheBandFollowsTheEnvelopeEquations)
{
    struct Case {
        double type;
        double staticType; // the same filter without dynamics
        double staticDyn;
        bool inverted;
    };
    const Case cases[] = {
        {1.0, 4.0, 1.0, false}, {2.0, 4.0, 1.0, true}, {5.0, 5.0, 0.0, false}, {6.0, 6.0, 0.0, false}};
    const EnvelopeTimes times[] = {{0.005, 0.1, 0.002, 0.1}, {0.04, 0.04, 0.0001, 1.0}};
    const double boost = dbToFactor(9.0);
    const Samples x = steppedSine();
    for (const Case& c : cases) {
        for (const EnvelopeTimes& t : times) {
            SCOPED_TRACE(testing::Message() << "type " << c.type << ", attack " << t.attack);
            const Samples filtered = through({c.staticType, 1000.0, boost, 1.0, c.staticDyn}, t, x);
            for (const double dyn : {1.0, 2.5}) {
                const Samples y = through({c.type, 1000.0, boost, 1.0, dyn}, t, x);
                Samples levelA(x.size()), levelB(x.size());
                for (size_t i = 0; i < x.size(); ++i) {
                    levelA[i] = std::fabs(filtered[i]);
                    levelB[i] = std::fabs(x[i]);
                }
                const Samples e = envelopeModel(levelA, levelB, t, dyn, c.inverted);
                double gap = 0.0, moved = 0.0;
                for (size_t i = 0; i < x.size(); ++i) {
                    gap = std::max(gap, std::fabs(y[i] - (x[i] + (filtered[i] - x[i]) * e[i])));
                    moved = std::max(moved, std::fabs(e[i] - e[0]));
                }
                EXPECT_LT(gap, 1e-6) << "dyn " << dyn;
                // The step moves the envelope well away from its rest.
                EXPECT_GT(moved, 0.1) << "dyn " << dyn;
            }
        }
    }
}

} // namespace zul::signal_path
