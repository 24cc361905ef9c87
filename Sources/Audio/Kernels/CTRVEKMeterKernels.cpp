#include "Audio/Kernels/CTRVEKMeterKernels.h"

#include "Audio/Kernels/CTRVEKJob.h"
#include "Audio/Kernels/CTRVEKSilence.h"

#include <cmath>

namespace zul {

namespace {

constexpr double kShortestRelease = 0.0001;

// The smallest long-term mean square that ratio mode divides by (-300 dB).
// Long silence leaves the mean subnormal, and stuck there once its decay step
// rounds to nothing; dividing a returning signal by it would overflow.
constexpr double kSmallestLongTermMean = 1e-30;

// Which way "more extreme" points: up for the maximum meters, down for the minimum ones.
// Only the minimum meters know ratio mode.
struct Highest {
    static constexpr bool kHasRatioMode = false;
    static bool beyond(double a, double b) { return a > b; }
};

struct Lowest {
    static constexpr bool kHasRatioMode = true;
    static bool beyond(double a, double b) { return a < b; }
};

// The power the meter follows: the square, or in ratio mode the square over
// its own long-term mean (taken before this sample updates that mean).
struct Power {
    static double of(CTRVEKMeterState&, double x) { return x * x; }
};

struct PowerRatio {
    static double of(CTRVEKMeterState& s, double x)
    {
        const double q = x * x;
        const double mean = s.longTermMeanSquare;
        const double v = q / (mean > kSmallestLongTermMean ? mean : kSmallestLongTermMean);
        s.longTermMeanSquare = mean + s.longTermFactor * (q - mean);
        return v;
    }
};

template <class Dir, class Tracked> void trackPiece(CTRVEKMeterState& s, const double* in, int32_t n)
{
    const double k1 = s.averagingFactor, k2 = s.releaseFactor;
    double ms = s.meanSquare, level = s.level, extreme = s.frameExtreme;
    for (int32_t i = 0; i < n; ++i) {
        const double v = Tracked::of(s, in[i]);
        ms = ms + k1 * (v - ms);
        if (Dir::beyond(ms, level))
            level = ms;
        else
            level = level + (ms - level) * k2;
        if (Dir::beyond(v, extreme))
            extreme = v;
        if (Dir::beyond(level, extreme))
            extreme = level;
    }
    s.meanSquare = ms;
    s.level = level;
    s.frameExtreme = extreme;
}

// The most extreme history entry, scanning from the oldest to the newest so
// that the newest of equal entries wins. Returns the entry's scan index, which
// is the number of frame ends it stays in the window after this one.
template <class Dir> int32_t mostExtremeEntry(const double* history, int32_t size, int32_t oldest, double& best)
{
    best = history[oldest];
    int32_t found = 0;
    int32_t index = oldest;
    for (int32_t j = 1; j < size; ++j) {
        index = index == 0 ? size - 1 : index - 1;
        const double e = history[index];
        if (Dir::beyond(e, best) || e == best) {
            best = e;
            found = j;
        }
    }
    return found;
}

template <class Dir> void endFrame(CTRVEKMeterState& s, double* history)
{
    const int32_t size = s.historySize;
    if (size >= 1) {
        history[s.historyPosition] = s.frameExtreme;
        s.historyPosition = s.historyPosition == 0 ? size - 1 : s.historyPosition - 1;
    }
    if (!Dir::beyond(s.heldExtreme, s.frameExtreme)) {
        s.heldExtreme = s.frameExtreme;
        s.holdCountdown = size - 1;
    } else if (s.holdCountdown > 0) {
        --s.holdCountdown;
    } else if (size >= 1) {
        double best;
        s.holdCountdown = mostExtremeEntry<Dir>(history, size, s.historyPosition, best);
        s.heldExtreme = best;
    }
    s.windowExtreme = s.heldExtreme;
    s.samplesLeft = s.frameLength;
    s.frameExtreme = s.level;
}

// The block in pieces up to each frame boundary, so the sample loop has no frame test.
template <class Dir, class Tracked> void track(CTRVEKMeterState& s, double* history, const double* in, int32_t n)
{
    while (n > 0) {
        // A frame length below 1 would never end a frame; treat it as 1.
        const int32_t left = s.samplesLeft > 0 ? s.samplesLeft : 1;
        const int32_t piece = left < n ? left : n;
        trackPiece<Dir, Tracked>(s, in, piece);
        s.samplesLeft = left - piece;
        in += piece;
        n -= piece;
        if (s.samplesLeft == 0)
            endFrame<Dir>(s, history);
    }
}

// Every running value and history entry back to the start level, as set-up leaves them.
void restart(CTRVEKMeterState& s, double* history)
{
    const double start = s.startLevel;
    s.meanSquare = s.meanSquare2 = s.level = s.longTermMeanSquare = start;
    s.windowExtreme = s.frameExtreme = s.startLevelCopy = s.heldExtreme = start;
    for (int32_t i = 0; i < s.historyLength; ++i)
        history[i] = start;
    s.samplesLeft = s.frameLength;
    s.historySize = s.historyLength;
    s.lastIndexCopy = s.lastIndex = s.historyPosition = s.historyLength - 1;
    s.holdCountdown = s.historyLength;
}

// A non-finite input sample (or an overflow) would stay in the smoothed values
// for good; checked once per job, outside the sample loops. A meter that met
// one starts again from its start level, as filters clear their history.
bool isFinite(const CTRVEKMeterState& s)
{
    return std::isfinite(s.meanSquare) && std::isfinite(s.meanSquare2) && std::isfinite(s.level) &&
           std::isfinite(s.longTermMeanSquare) && std::isfinite(s.frameExtreme) && std::isfinite(s.heldExtreme);
}

template <class Dir> void trackSignal(CTRVEKJob* job, int inputArg)
{
    double* history = job->samples(0);
    CTRVEKMeterState& s = *job->record<CTRVEKMeterState>(1);
    const double* in = job->samples(inputArg);
    if (Dir::kHasRatioMode && s.ratioMode)
        track<Dir, PowerRatio>(s, history, in, job->count);
    else
        track<Dir, Power>(s, history, in, job->count);
    if (!isFinite(s))
        restart(s, history);
}

template <class Dir> void writeLevels(CTRVEKJob* job)
{
    const CTRVEKMeterState& s = *job->record<CTRVEKMeterState>(1);
    double* out = job->samples(2);
    const double p = job->parameter;
    out[0] = p * std::sqrt(s.level);
    out[1] = p * std::sqrt(Dir::beyond(s.frameExtreme, s.windowExtreme) ? s.frameExtreme : s.windowExtreme);
}

void meteri(CTRVEKJob* job)
{
    double* history = job->samples(0);
    CTRVEKMeterState& s = *job->record<CTRVEKMeterState>(1);
    const double fs = job->parameter;
    s.averagingFactor = CTRVEKMeterKernels::onePoleFactor(fs, s.averagingTime);
    s.releaseFactor = s.releaseTime < kShortestRelease ? 1.0 : CTRVEKMeterKernels::onePoleFactor(fs, s.releaseTime);
    s.longTermFactor = CTRVEKMeterKernels::onePoleFactor(fs, s.longTermTime);
    restart(s, history);
}

void meter(CTRVEKJob* job)
{
    trackSignal<Highest>(job, 2);
}

void metersub(CTRVEKJob* job)
{
    trackSignal<Highest>(job, 3);
    writeLevels<Highest>(job);
}

void meterc(CTRVEKJob* job)
{
    trackSignal<Lowest>(job, 2);
}

void metersubc(CTRVEKJob* job)
{
    trackSignal<Lowest>(job, 3);
    writeLevels<Lowest>(job);
}

void trackTwo(CTRVEKJob* job, int firstInput)
{
    CTRVEKMeterState& s = *job->record<CTRVEKMeterState>(1);
    const double* a = job->samples(firstInput);
    const double* b = job->samples(firstInput + 1);
    const double k1 = s.averagingFactor;
    double ms = s.meanSquare, ms2 = s.meanSquare2;
    for (int32_t i = 0; i < job->count; ++i) {
        ms = ms + k1 * (a[i] * a[i] - ms);
        ms2 = ms2 + k1 * (b[i] * b[i] - ms2);
    }
    s.meanSquare = ms;
    s.meanSquare2 = ms2;
    // The history is not theirs: only the two means start again.
    if (!std::isfinite(ms) || !std::isfinite(ms2))
        s.meanSquare = s.meanSquare2 = s.startLevel;
}

void meterd(CTRVEKJob* job)
{
    trackTwo(job, 2);
}

void metersubd(CTRVEKJob* job)
{
    trackTwo(job, 3);
    const CTRVEKMeterState& s = *job->record<CTRVEKMeterState>(1);
    double* out = job->samples(2);
    out[0] = out[1] = s.meanSquare2 == 0.0 ? 1.0 : std::sqrt(s.meanSquare / s.meanSquare2);
}

} // namespace

double CTRVEKMeterKernels::onePoleFactor(double sampleRate, double seconds)
{
    const double g = 2.0 - std::cos(6.283185307179586 / (sampleRate * seconds * 1.3643161));
    return 1.0 - g + std::sqrt(g * g - 1.0);
}

const CTRVEKKernel CTRVEKMeterKernels::meteri = {zul::meteri, 2, 3, "TRVEK_meteri"};
const CTRVEKKernel CTRVEKMeterKernels::meter = {zul::meter, 3, 3, "TRVEK_meter"};
const CTRVEKKernel CTRVEKMeterKernels::metersub = {zul::metersub, 4, 7, "TRVEK_metersub", CTRVEKSilence::values<4, 2>};
const CTRVEKKernel CTRVEKMeterKernels::meterc = {zul::meterc, 3, 3, "TRVEK_meterc"};
const CTRVEKKernel CTRVEKMeterKernels::metersubc = {zul::metersubc, 4, 7, "TRVEK_metersubc",
                                                    CTRVEKSilence::values<4, 2>};
const CTRVEKKernel CTRVEKMeterKernels::meterd = {zul::meterd, 4, 3, "TRVEK_meterd"};
const CTRVEKKernel CTRVEKMeterKernels::metersubd = {zul::metersubd, 5, 7, "TRVEK_metersubd",
                                                    CTRVEKSilence::values<4, 2>};

} // namespace zul
