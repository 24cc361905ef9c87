#include "UI/Controls/Spectrum/SpectrumCurve.h"

#include "Core/ParamRounding.h"
#include "UI/Controls/Spectrum/CHannRecurrence.h"

#include <algorithm>
#include <climits>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zul {

namespace {

constexpr double kEpsilon = 2.220446049250313e-16;
constexpr double kPi = 3.141592653589793;
constexpr double kLn2 = 0.6931471805599453;
// One twelfth of an octave in natural-log units: the semitone grid's step.
constexpr double kSemitone = kLn2 * 0.08333333333333333;
// 10^(y / 20) = exp(y x ln 10 / 20).
constexpr double kNeperPerAmplitudeDb = 0.11512925464970228;
constexpr double kFloor = 1e-20;
// A grid point whose window starts beyond the last bin.
constexpr double kNoLevel = -200.0;
constexpr int32_t kSubSamples = 12;
// No view is this wide; a wider request draws nothing rather than
// allocating for it.
constexpr int32_t kMaxColumns = 65536;
constexpr double kMaxGridPoints = 65536.0;

constexpr double kWidths[kSpectrumSmoothingCount] = {0.0,       1.0 / 6.0, 0.2, 0.25, 1.0 / 3.0, 0.5,
                                                     2.0 / 3.0, 0.75,      1.0, 1.5,  2.0,       2.5};

// Where the columns sit on the level array: column x at g(x), from first
// on by multiplying with step (bin units) or adding it (grid units), and the
// position from which on there is nothing to draw.
struct CColumnGrid {
    const double* levels = nullptr;
    int32_t count = 0;
    double first = 0.0;
    double step = 0.0;
    bool multiplies = false;
    double end = 0.0;
};

double amplitudeDb(double value)
{
    return 20.0 * std::log10(std::fabs(value) + kFloor);
}

double powerDb(double value)
{
    return 10.0 * std::log10(std::fabs(value) + kFloor);
}

// The four samples around index, by the edge rules: the first sample stands
// in before the start, the last one after the end.
template <class Read> double catmullRomOf(Read read, int32_t count, int32_t index, double t)
{
    const double v0 = read(index);
    const double vm = index > 0 ? read(index - 1) : v0;
    const double v1 = index + 1 < count ? read(index + 1) : v0;
    const double v2 = index + 2 < count ? read(index + 2) : v1;
    const double c1 = (v1 - vm) * 0.5;
    const double c2 = vm - 2.5 * v0 + 2.0 * v1 - 0.5 * v2;
    const double c3 = 1.5 * (v0 - v1) + 0.5 * (v2 - vm);
    return v0 + t * (c1 + t * (c2 + t * c3));
}

bool isFinite(const CRectD& r)
{
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
}

double frequencyAt(const CSpectrumFrequencyAxis& axis, double t)
{
    if (std::fabs(axis.scalePower - 1.0) > kEpsilon)
        t = std::pow(t, 1.0 / axis.scalePower);
    if (axis.isLog)
        return std::exp(std::log(axis.min) + t * std::log(axis.max / axis.min));
    return axis.min + t * (axis.max - axis.min);
}

double clampUnit(double t)
{
    return t < 0.0 ? 0.0 : t > 1.0 ? 1.0 : t;
}

// ---- combination

int32_t firstPresent(const CSpectrumCurveInput& input)
{
    for (int32_t i = 0; i < input.count; ++i)
        if (input.present[i] && input.spectra[i])
            return i;
    return -1;
}

// A bin that holds no number (a damaged item, an analyser that met one)
// counts as no power; one beyond any level a view shows is held at the
// largest, so that the sums, the smoothing windows and their levels all stay
// numbers.
double screenedPower(double value)
{
    constexpr double kLargestPower = 1e300;
    return std::isfinite(value) ? std::clamp(value, -kLargestPower, kLargestPower) : 0.0;
}

void fold(double* target, const double* source, int32_t n, bool takeMax)
{
    if (takeMax) {
        for (int32_t b = 0; b < n; ++b)
            target[b] = std::max(target[b], screenedPower(source[b]));
    } else {
        for (int32_t b = 0; b < n; ++b)
            target[b] += screenedPower(source[b]);
    }
}

// The mean or (for the maximum types) the maximum of the present spectra
// whose bin count and sample rate are the first one's. False, with no
// values left, when there is nothing to combine.
bool combine(const CSpectrumCurveInput& input, CSpectrumCurveWork& work)
{
    CAudioVizDataSpectrum& combined = work.combined;
    work.valuesAreDb = false;
    const int32_t reference = firstPresent(input);
    if (reference < 0) {
        combined.resizeValues(0);
        return false;
    }
    const CAudioVizDataSpectrum& first = *input.spectra[reference];
    combined.sampleRate = first.sampleRate;
    combined.fftLength = first.fftLength;
    combined.mode = first.mode;
    combined.duration = first.duration;
    const int32_t n = first.count();
    if (n == 0 || !combined.resizeValues(n)) {
        combined.resizeValues(0);
        return false;
    }
    const bool takeMax = first.mode == 1 || first.mode == 3;
    for (int32_t b = 0; b < n; ++b)
        combined.values()[b] = screenedPower(first.values()[b]);
    int32_t taken = 1;
    for (int32_t i = reference + 1; i < input.count; ++i) {
        const CAudioVizDataSpectrum* held = input.spectra[i];
        if (!input.present[i] || !held || held->count() != n || held->sampleRate != first.sampleRate)
            continue;
        fold(combined.values(), held->values(), n, takeMax);
        ++taken;
    }
    if (!takeMax && taken > 1) {
        const double scale = 1.0 / taken;
        for (int32_t b = 0; b < n; ++b)
            combined.values()[b] *= scale;
    }
    return true;
}

// ---- what can be drawn

bool canDraw(const CSpectrumCurveInput& input, const CSpectrumVisibleRange& visible, const CAudioVizDataSpectrum& c)
{
    const bool rangeOk = visible.columns >= 2 && visible.columns <= kMaxColumns && visible.low > 0.0 &&
                         visible.high > visible.low && std::isfinite(visible.high);
    const bool spectrumOk = std::isfinite(c.sampleRate) && c.sampleRate > 0.0 && c.fftLength >= 1;
    const bool inputsOk = std::isfinite(input.gainMin) && std::isfinite(input.gainMax) && std::isfinite(input.slope) &&
                          std::isfinite(input.gainShift) && isFinite(input.total) && isFinite(input.clip);
    return rangeOk && spectrumOk && inputsOk;
}

// ---- tilt

bool updateTilt(const CSpectrumCurveInput& input, CSpectrumCurveWork& work, const CSpectrumVisibleRange& visible,
                double ratio, int32_t blockSize)
{
    if (work.tiltColumns == visible.columns && work.tiltLow == visible.low && work.tiltHigh == visible.high &&
        work.tiltBlockSize == blockSize && work.tiltSlope == input.slope)
        return true;
    if (!work.tilt.resize(visible.columns)) {
        work.tiltColumns = -1;
        return false;
    }
    work.tiltColumns = visible.columns;
    work.tiltLow = visible.low;
    work.tiltHigh = visible.high;
    work.tiltBlockSize = blockSize;
    work.tiltSlope = input.slope;
    // Levels of other block sizes are brought to those of 2048 samples.
    const double offset = 20.0 * std::log10(1.0 / std::sqrt(2048.0 / blockSize));
    const double perNeper = input.slope / kLn2;
    double f = visible.low;
    for (int32_t x = 0; x < visible.columns; ++x) {
        work.tilt[x] = perNeper * std::log(f / 1000.0) + offset;
        f *= ratio;
    }
    return true;
}

// ---- levels without smoothing: one per bin

CColumnGrid binLevels(CSpectrumCurveWork& work, const CSpectrumVisibleRange& visible, double ratio)
{
    CAudioVizDataSpectrum& combined = work.combined;
    const int32_t n = combined.count();
    double* values = combined.values();
    for (int32_t b = 0; b < n; ++b)
        values[b] = powerDb(values[b]);
    work.valuesAreDb = true;
    CColumnGrid grid;
    grid.levels = values;
    grid.count = n;
    grid.first = 2.0 * visible.low * (n - 1) / combined.sampleRate;
    grid.step = ratio;
    grid.multiplies = true;
    grid.end = n;
    return grid;
}

// ---- levels with smoothing: one per semitone

// Walks a narrow window's twelve sub-samples in order, handing each one's
// bin, offset into the bin and weight to take, until the window or the
// spectrum ends or take returns false; false when take did.
template <class Weights, class Take> bool forEachSubSample(int32_t n, double cLow, double cHigh, Take take)
{
    const double span = cHigh - cLow;
    Weights weight(-kPi / 2.0, 2.0 * kPi / kSubSamples);
    for (int32_t k = 0; k <= kSubSamples; ++k, weight.advance()) {
        const double x = cLow + k * span / kSubSamples;
        const double bin = std::floor(x);
        if (!(x < cHigh) || !(bin < n))
            break;
        if (!take(static_cast<int32_t>(bin), x - bin, weight.weight()))
            return false;
    }
    return true;
}

// The window's weighted sum from twelve sub-samples, each interpolated
// between the bins' levels.
template <class Weights>
void narrowWindow(const double* values, int32_t n, double cLow, double cHigh, double& sum, double& weights)
{
    const auto level = [values](int32_t i) { return amplitudeDb(values[i]); };
    forEachSubSample<Weights>(n, cLow, cHigh, [&](int32_t i, double t, double w) {
        sum += w * std::exp(catmullRomOf(level, n, i, t) * kNeperPerAmplitudeDb);
        weights += w;
        return true;
    });
}

// The window's weighted sum over every bin it covers.
template <class Weights>
void wideWindow(const double* values, double lo, double hi, double cLow, double span, double& sum, double& weights)
{
    Weights weight(kPi * (2.0 * (lo - cLow) / span - 0.5), 2.0 * kPi / span);
    const int32_t last = static_cast<int32_t>(hi);
    for (int32_t i = static_cast<int32_t>(lo); i <= last; ++i, weight.advance()) {
        sum += weight.weight() * values[i];
        weights += weight.weight();
    }
}

// The window around f, which reaches from f / E up to the frequency as far
// above f in Hz (s is bins per Hz): its ends in bin units, and the bins it
// weighs whole. None when it starts beyond the last bin.
struct CWindowSpan {
    double cLow = 0.0;
    double cHigh = 0.0;
    double lo = 0.0;
    double hi = 0.0;
    bool isNarrow() const { return hi - lo < kSubSamples; }
};

bool windowSpan(int32_t n, double f, double e, double s, CWindowSpan& span)
{
    span.cLow = f / e * s;
    span.lo = std::ceil(span.cLow);
    if (!(span.lo < n))
        return false;
    span.cHigh = 2.0 * f * s - span.cLow;
    const double hi = std::floor(span.cHigh);
    span.hi = hi < span.lo ? span.lo : hi > n - 1 ? n - 1 : hi;
    return true;
}

template <class Weights> double windowLevel(const double* values, int32_t n, double f, double e, double s)
{
    CWindowSpan span;
    if (!windowSpan(n, f, e, s, span))
        return kNoLevel;
    double sum = 0.0;
    double weights = 0.0;
    if (span.isNarrow())
        narrowWindow<Weights>(values, n, span.cLow, span.cHigh, sum, weights);
    else
        wideWindow<Weights>(values, span.lo, span.hi, span.cLow, span.cHigh - span.cLow, sum, weights);
    // A window that ends before its first weighted sample has no level.
    if (!(weights > 0.0))
        return kNoLevel;
    return powerDb(sum / weights);
}

// ---- the same levels from windows laid out once per geometry

// Beyond this many weights (windows wide in bins on a long spectrum) the
// levels are computed window by window instead of kept.
constexpr int32_t kMaxPlanWeights = 1 << 18;

// The sub-samples of a narrow window and their weights, as narrowWindow
// takes them.
template <class Weights>
bool layOutNarrow(CSpectrumWindowPlan& plan, int32_t n, double cLow, double cHigh, double& weights)
{
    return forEachSubSample<Weights>(n, cLow, cHigh, [&](int32_t i, double t, double w) {
        if (!plan.subSamples.add(CSpectrumWindowPlan::SubSample{i, t, w}))
            return false;
        weights += w;
        plan.levelFirst = std::min(plan.levelFirst, std::max(i - 1, 0));
        plan.levelLimit = std::max(plan.levelLimit, std::min(i + 3, n));
        return true;
    });
}

// The weights of a wide window, bin by bin, as wideWindow takes them.
template <class Weights>
bool layOutWide(CSpectrumWindowPlan& plan, double lo, double hi, double cLow, double span, double& weights)
{
    Weights weight(kPi * (2.0 * (lo - cLow) / span - 0.5), 2.0 * kPi / span);
    const int32_t last = static_cast<int32_t>(hi);
    if (plan.weights.count() + (last - static_cast<int32_t>(lo) + 1) > kMaxPlanWeights)
        return false;
    for (int32_t i = static_cast<int32_t>(lo); i <= last; ++i, weight.advance()) {
        if (!plan.weights.add(weight.weight()))
            return false;
        weights += weight.weight();
    }
    return true;
}

// The window around f as windowLevel sees it.
template <class Weights>
bool layOutWindow(CSpectrumWindowPlan& plan, CSpectrumWindowPlan::Window& window, int32_t n, double f, double e,
                  double s)
{
    window = CSpectrumWindowPlan::Window{};
    CWindowSpan span;
    if (!windowSpan(n, f, e, s, span))
        return true;
    double weights = 0.0;
    if (span.isNarrow()) {
        window.kind = CSpectrumWindowPlan::kNarrow;
        window.first = plan.subSamples.count();
        if (!layOutNarrow<Weights>(plan, n, span.cLow, span.cHigh, weights))
            return false;
        window.count = plan.subSamples.count() - window.first;
    } else {
        window.kind = CSpectrumWindowPlan::kWide;
        window.first = static_cast<int32_t>(span.lo);
        window.weightsAt = plan.weights.count();
        if (!layOutWide<Weights>(plan, span.lo, span.hi, span.cLow, span.cHigh - span.cLow, weights))
            return false;
        window.count = plan.weights.count() - window.weightsAt;
    }
    window.total = weights;
    if (!(weights > 0.0))
        window.kind = CSpectrumWindowPlan::kNoLevel;
    return true;
}

template <class Weights>
bool layOutWindows(CSpectrumWindowPlan& plan, int32_t n, double s, double f0, double ratio, double e, int32_t points)
{
    plan.subSamples.clear();
    plan.weights.clear();
    plan.levelFirst = n;
    plan.levelLimit = 0;
    if (!plan.windows.resize(points))
        return false;
    double f = f0;
    for (int32_t j = 0; j < points; ++j) {
        if (!layOutWindow<Weights>(plan, plan.windows[j], n, f, e, s))
            return false;
        f *= ratio;
    }
    plan.levelLimit = std::max(plan.levelLimit, plan.levelFirst);
    return plan.binLevels.resize(plan.levelLimit - plan.levelFirst);
}

// The plan for this geometry, laid out anew when it changed; false when it
// is too large or memory ran out (until the geometry changes).
bool planWindows(CSpectrumWindowPlan& plan, int32_t n, double s, double f0, double ratio, double e, int32_t points,
                 bool plain)
{
    if (plan.isFor(n, s, f0, e, points, plain))
        return plan.isKept;
    plan.forget();
    plan.isKept = plain ? layOutWindows<CHannDirect>(plan, n, s, f0, ratio, e, points)
                        : layOutWindows<CHannRecurrence>(plan, n, s, f0, ratio, e, points);
    if (!plan.isKept) {
        plan.windows = CArray<CSpectrumWindowPlan::Window, 1>();
        plan.subSamples = CArray<CSpectrumWindowPlan::SubSample, 1>();
        plan.weights = CArray<double, 1>();
    }
    plan.bins = n;
    plan.binsPerHz = s;
    plan.firstFrequency = f0;
    plan.reach = e;
    plan.points = points;
    plan.plainWindows = plain;
    return plan.isKept;
}

double weighedFrom(const double* weights, const double* values, int32_t from, int32_t to, double sum)
{
    for (int32_t k = from; k < to; ++k)
        sum += weights[k] * values[k];
    return sum;
}

// The levels of the wide windows from j on, up to four at once: each window
// keeps its own sum, added in bin order as it would be alone, and the four
// sums advance side by side so that none waits on another's additions.
// Returns how many windows it took.
int32_t wideLevels(const CSpectrumWindowPlan& plan, const double* values, int32_t j, double* levels)
{
    constexpr int32_t kSideBySide = 4;
    const CSpectrumWindowPlan::Window* windows = plan.windows.data() + j;
    int32_t group = 1;
    while (group < kSideBySide && j + group < plan.windows.count() && windows[group].kind == CSpectrumWindowPlan::kWide)
        ++group;
    double sums[kSideBySide] = {0.0, 0.0, 0.0, 0.0};
    const double* w[kSideBySide];
    const double* v[kSideBySide];
    int32_t common = INT32_MAX;
    for (int32_t g = 0; g < group; ++g) {
        w[g] = plan.weights.data() + windows[g].weightsAt;
        v[g] = values + windows[g].first;
        common = std::min(common, windows[g].count);
    }
    int32_t from = 0;
    if (group == kSideBySide) {
        double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
        for (int32_t k = 0; k < common; ++k) {
            s0 += w[0][k] * v[0][k];
            s1 += w[1][k] * v[1][k];
            s2 += w[2][k] * v[2][k];
            s3 += w[3][k] * v[3][k];
        }
        sums[0] = s0;
        sums[1] = s1;
        sums[2] = s2;
        sums[3] = s3;
        from = common;
    }
    for (int32_t g = 0; g < group; ++g)
        levels[j + g] = powerDb(weighedFrom(w[g], v[g], from, windows[g].count, sums[g]) / windows[g].total);
    return group;
}

void plannedLevels(CSpectrumWindowPlan& plan, const double* values, int32_t n, double* levels)
{
    double* db = plan.binLevels.data();
    const int32_t dbFirst = plan.levelFirst;
    for (int32_t b = dbFirst; b < plan.levelLimit; ++b)
        db[b - dbFirst] = amplitudeDb(values[b]);
    const auto level = [db, dbFirst](int32_t i) { return db[i - dbFirst]; };
    const CSpectrumWindowPlan::SubSample* subSamples = plan.subSamples.data();
    for (int32_t j = 0; j < plan.windows.count();) {
        const CSpectrumWindowPlan::Window& window = plan.windows[j];
        if (window.kind == CSpectrumWindowPlan::kWide) {
            j += wideLevels(plan, values, j, levels);
            continue;
        }
        if (window.kind == CSpectrumWindowPlan::kNoLevel) {
            levels[j++] = kNoLevel;
            continue;
        }
        double sum = 0.0;
        for (int32_t k = window.first; k < window.first + window.count; ++k) {
            const CSpectrumWindowPlan::SubSample& p = subSamples[k];
            const double y = catmullRomOf(level, n, p.bin, p.t);
            sum += p.weight * std::exp(y * kNeperPerAmplitudeDb);
        }
        levels[j++] = powerDb(sum / window.total);
    }
}

bool smoothedLevels(const CSpectrumCurveInput& input, CSpectrumCurveWork& work, const CSpectrumVisibleRange& visible,
                    CColumnGrid& grid)
{
    const CAudioVizDataSpectrum& combined = work.combined;
    const double width = spectrumSmoothingWidth(input.smoothing);
    const double semitoneRatio = std::exp(kSemitone);
    const double e = std::pow(semitoneRatio, 1.5 * width / 0.08333333333333333);
    const double a = std::ceil(std::log(1000.0 / visible.low) / kSemitone);
    const double b = std::ceil(std::log(visible.high / 1000.0) / kSemitone);
    const double points = a + b + 4.0;
    if (!(points >= 1.0 && points <= kMaxGridPoints) || !work.levels.resize(static_cast<int32_t>(points)))
        return false;
    const int32_t n = combined.count();
    const double s = 2.0 * (n - 1) / combined.sampleRate;
    const double f0 = 1000.0 / std::exp(kSemitone * (a + 1.0));
    const int32_t count = work.levels.count();
    if (!input.windowByWindow && planWindows(work.windows, n, s, f0, semitoneRatio, e, count, input.plainWindows)) {
        plannedLevels(work.windows, combined.values(), n, work.levels.data());
    } else {
        double f = f0;
        for (int32_t j = 0; j < count; ++j) {
            work.levels[j] = input.plainWindows ? windowLevel<CHannDirect>(combined.values(), n, f, e, s)
                                                : windowLevel<CHannRecurrence>(combined.values(), n, f, e, s);
            f *= semitoneRatio;
        }
    }
    grid.levels = work.levels.data();
    grid.count = work.levels.count();
    grid.first = (a + 1.0) - std::log(1000.0 / visible.low) / kSemitone;
    const double last = (a + 1.0) - std::log(1000.0 / visible.high) / kSemitone;
    grid.step = (last - grid.first) / (visible.columns - 1);
    grid.multiplies = false;
    // One column beyond the Nyquist frequency.
    grid.end = (a + 1.0) - std::log(1000.0 / (combined.sampleRate * 0.5)) / kSemitone + grid.step;
    return true;
}

// ---- resampling to columns

// The largest level from index up to, not including, floor(next), and at
// least the one at index.
double largestLevel(const CColumnGrid& grid, int32_t index, double next)
{
    double stop = std::floor(next);
    if (!(stop <= grid.count))
        stop = grid.count;
    double largest = grid.levels[index];
    for (int32_t j = index + 1; j < static_cast<int32_t>(stop); ++j)
        largest = std::max(largest, grid.levels[j]);
    return largest;
}

bool isOnGrid(const CColumnGrid& grid, double g)
{
    return g >= 0.0 && g < grid.end && g < grid.count;
}

double columnLevel(const CColumnGrid& grid, double g, double next)
{
    const int32_t i = static_cast<int32_t>(std::floor(g));
    return next - g < 1.0 ? catmullRom(grid.levels, grid.count, i, g - i) : largestLevel(grid, i, next);
}

#if defined(__SSE2__)
// The interpolations of two columns at once, each between its own four
// levels; each lane rounds as catmullRomOf, step by step in the same order.
// False, with nothing written, where either column sits at the grid's edge
// or takes a largest level.
bool twoColumnLevels(const CColumnGrid& grid, const double* g, const double* next, double* levels)
{
    const int32_t i0 = static_cast<int32_t>(std::floor(g[0]));
    const int32_t i1 = static_cast<int32_t>(std::floor(g[1]));
    if (!(next[0] - g[0] < 1.0) || !(next[1] - g[1] < 1.0) || i0 < 1 || i1 < 1 || i0 + 2 >= grid.count ||
        i1 + 2 >= grid.count)
        return false;
    const double* a = grid.levels + i0 - 1;
    const double* b = grid.levels + i1 - 1;
    const __m128d vm = _mm_set_pd(b[0], a[0]);
    const __m128d v0 = _mm_set_pd(b[1], a[1]);
    const __m128d v1 = _mm_set_pd(b[2], a[2]);
    const __m128d v2 = _mm_set_pd(b[3], a[3]);
    const __m128d t = _mm_set_pd(g[1] - i1, g[0] - i0);
    const __m128d half = _mm_set1_pd(0.5);
    const __m128d c1 = _mm_mul_pd(_mm_sub_pd(v1, vm), half);
    const __m128d c2 =
        _mm_sub_pd(_mm_add_pd(_mm_sub_pd(vm, _mm_mul_pd(_mm_set1_pd(2.5), v0)), _mm_mul_pd(_mm_set1_pd(2.0), v1)),
                   _mm_mul_pd(half, v2));
    const __m128d c3 =
        _mm_add_pd(_mm_mul_pd(_mm_set1_pd(1.5), _mm_sub_pd(v0, v1)), _mm_mul_pd(half, _mm_sub_pd(v2, vm)));
    const __m128d level =
        _mm_add_pd(v0, _mm_mul_pd(t, _mm_add_pd(c1, _mm_mul_pd(t, _mm_add_pd(c2, _mm_mul_pd(t, c3))))));
    _mm_storeu_pd(levels, level);
    return true;
}
#endif

// The level of each column from the grid, up to the first column past its
// end; returns how many columns have one.
int32_t columnLevels(const CColumnGrid& grid, int32_t columns, double* levels)
{
    double g = grid.first;
    int32_t x = 0;
    while (x < columns) {
        if (!isOnGrid(grid, g))
            return x;
        const double next = grid.multiplies ? g * grid.step : g + grid.step;
#if defined(__SSE2__)
        if (x + 1 < columns && isOnGrid(grid, next)) {
            const double at[2] = {g, next};
            const double after[2] = {next, grid.multiplies ? next * grid.step : next + grid.step};
            if (twoColumnLevels(grid, at, after, levels + x)) {
                x += 2;
                g = after[1];
                continue;
            }
        }
#endif
        levels[x++] = columnLevel(grid, g, next);
        g = next;
    }
    return columns;
}

// Each column's level, tilted and shifted, as a point in the view's
// rectangle.
void mapColumns(const CSpectrumCurveInput& input, const double* levels, const double* tilt, int32_t count,
                CPointD* points)
{
    const double range = input.gainMax - input.gainMin;
    int32_t x = 0;
#if defined(__SSE2__)
    // Two columns at once; each lane rounds as the expression below, step
    // by step in the same order.
    const __m128d shift = _mm_set1_pd(input.gainShift);
    const __m128d low = _mm_set1_pd(input.gainMin);
    const __m128d span = _mm_set1_pd(range);
    const __m128d one = _mm_set1_pd(1.0);
    const __m128d top = _mm_set1_pd(input.total.y);
    const __m128d height = _mm_set1_pd(input.total.height);
    const __m128d left = _mm_set1_pd(input.clip.x);
    for (; x + 1 < count; x += 2) {
        const __m128d level = _mm_add_pd(_mm_loadu_pd(levels + x), _mm_loadu_pd(tilt + x));
        const __m128d share = _mm_div_pd(_mm_sub_pd(_mm_add_pd(level, shift), low), span);
        const __m128d y = _mm_add_pd(top, _mm_mul_pd(height, _mm_sub_pd(one, share)));
        const __m128d column = _mm_add_pd(left, _mm_set_pd(x + 1.0, double(x)));
        _mm_storeu_pd(&points[x].x, _mm_unpacklo_pd(column, y));
        _mm_storeu_pd(&points[x + 1].x, _mm_unpackhi_pd(column, y));
    }
#endif
    for (; x < count; ++x) {
        points[x].x = input.clip.x + x;
        points[x].y = input.total.y +
                      input.total.height * (1.0 - (levels[x] + tilt[x] + input.gainShift - input.gainMin) / range);
    }
}

// The levels are taken for all columns first, the points then mapped from
// them: the mapping's divisions then follow one another unhindered.
void resample(const CSpectrumCurveInput& input, CSpectrumCurveWork& work, const CColumnGrid& grid, int32_t columns,
              CSpectrumCurvePoints& curve)
{
    if (!work.columnLevels.resize(columns) || !curve.resize(columns)) {
        curve.clear();
        return;
    }
    const int32_t count = columnLevels(grid, columns, work.columnLevels.data());
    curve.resize(count);
    mapColumns(input, work.columnLevels.data(), work.tilt.data(), count, curve.data());
}

} // namespace

bool drawsSameCurve(const CSpectrumCurvePoints& a, const CSpectrumCurvePoints& b, double floorY)
{
    const int32_t count = a.count();
    if (count != b.count())
        return false;
    const auto below = [&](int32_t i) { return i < 0 || i >= count || (a[i].y > floorY && b[i].y > floorY); };
    for (int32_t i = 0; i < count; ++i) {
        if (a[i].x != b[i].x)
            return false;
        if (a[i].y != b[i].y && !(below(i - 1) && below(i) && below(i + 1)))
            return false;
    }
    return true;
}

double spectrumSmoothingWidth(int32_t index)
{
    if (index < 1)
        return 0.0;
    return kWidths[std::min(index, kSpectrumSmoothingCount - 1)];
}

double catmullRom(const double* values, int32_t count, int32_t index, double t)
{
    return catmullRomOf([values](int32_t i) { return values[i]; }, count, index, t);
}

CSpectrumVisibleRange getVisibleRange(const CRectD& total, const CRectD& clip, const CSpectrumFrequencyAxis& axis)
{
    CSpectrumVisibleRange range;
    const double width = total.width;
    if (!(width >= 1.0))
        return range;
    const double offset = (clip.x - total.x) / width;
    range.low = frequencyAt(axis, clampUnit(offset));
    range.high = frequencyAt(axis, clampUnit(clip.width / width + offset));
    range.columns = roundToInt32(clip.width);
    return range;
}

void computeCurve(const CSpectrumCurveInput& input, CSpectrumCurveWork& work, CSpectrumCurvePoints& curve)
{
    curve.clear();
    if (!input.hasRanges || !(std::fabs(input.gainMax - input.gainMin) > kEpsilon))
        return;
    if (!combine(input, work))
        return;
    const CAudioVizDataSpectrum& combined = work.combined;
    const CSpectrumVisibleRange visible = getVisibleRange(input.total, input.clip, input.axis);
    if (!(2.0 * visible.low <= combined.sampleRate) || !canDraw(input, visible, combined))
        return;
    const double ratio = std::exp(std::log(visible.high / visible.low) / (visible.columns - 1));
    if (!updateTilt(input, work, visible, ratio, combined.fftLength))
        return;
    CColumnGrid grid;
    if (input.smoothing < 1)
        grid = binLevels(work, visible, ratio);
    else if (!smoothedLevels(input, work, visible, grid))
        return;
    resample(input, work, grid, visible.columns, curve);
}

} // namespace zul
