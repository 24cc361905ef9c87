#include "Audio/Kernels/CTRVEKSignalKernels.h"

#include "Audio/FFT/Primitives/CSignalRunners.h"
#include "Audio/Kernels/CTRVEKDynamicBandChain.h"
#include "Audio/Kernels/CTRVEKJob.h"
#include "Audio/Kernels/CTRVEKNoiseGroups.h"
#include "Audio/Kernels/CTRVEKResamplerChain.h"
#include "Audio/Kernels/CTRVEKSilence.h"
#include "Audio/Kernels/SignalLanesAvx.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace zul {

namespace {

// Below this many samples a plain loop is cheaper than the library's block routines.
constexpr int32_t kBlockRoutineMinimum = 13;

// The dynamic bands' per-sample kernels run four samples per instruction where AVX is there.
bool hasWideLanes()
{
    return CSignalRunners::of(CSignalRunners::kSignalLanes) >= CSignalRunners::kAvx;
}

template <class Op> void eachSample1(CTRVEKJob* job, Op op)
{
    double* out = job->samples(0);
    const double* a = job->samples(1);
    for (int32_t i = 0; i < job->count; ++i)
        out[i] = op(a[i]);
}

template <class Op> void eachSample2(CTRVEKJob* job, Op op)
{
    double* out = job->samples(0);
    const double* a = job->samples(1);
    const double* b = job->samples(2);
    for (int32_t i = 0; i < job->count; ++i)
        out[i] = op(a[i], b[i]);
}

template <class Op> void eachSample3(CTRVEKJob* job, Op op)
{
    double* out = job->samples(0);
    const double* a = job->samples(1);
    const double* b = job->samples(2);
    const double* c = job->samples(3);
    for (int32_t i = 0; i < job->count; ++i)
        out[i] = op(a[i], b[i], c[i]);
}

template <class Op> void eachSample4(CTRVEKJob* job, Op op)
{
    double* out = job->samples(0);
    const double* a = job->samples(1);
    const double* b = job->samples(2);
    const double* c = job->samples(3);
    const double* d = job->samples(4);
    for (int32_t i = 0; i < job->count; ++i)
        out[i] = op(a[i], b[i], c[i], d[i]);
}

double larger(double a, double b)
{
    return b < a ? a : b;
}
double smaller(double a, double b)
{
    return b > a ? a : b;
}

void copy(CTRVEKJob* job)
{
    const int32_t n = job->count;
    double* out = job->samples(0);
    const double* in = job->samples(1);
    const uintptr_t o = reinterpret_cast<uintptr_t>(out);
    const uintptr_t i = reinterpret_cast<uintptr_t>(in);
    const uintptr_t distance = o > i ? o - i : i - o;
    if (n >= kBlockRoutineMinimum && distance > static_cast<uintptr_t>(n) * 8u) {
        std::memcpy(out, in, static_cast<size_t>(n) * 8u);
        return;
    }
    // Upwards one by one, so that overlapping areas behave the same on every platform.
    for (int32_t k = 0; k < n; ++k)
        out[k] = in[k];
}

void fill0(CTRVEKJob* job)
{
    const int32_t n = job->count;
    double* out = job->samples(0);
    if (n >= kBlockRoutineMinimum) {
        std::memset(out, 0, static_cast<size_t>(n) * 8u);
        return;
    }
    for (int32_t k = 0; k < n; ++k)
        out[k] = 0.0;
}

void fillc(CTRVEKJob* job)
{
    double* out = job->samples(0);
    const double p = job->parameter;
    for (int32_t k = 0; k < job->count; ++k)
        out[k] = p;
}

void filld(CTRVEKJob* job)
{
    double* out = job->samples(0);
    const double v = job->samples(1)[0];
    for (int32_t k = 0; k < job->count; ++k)
        out[k] = v;
}

void addcid(CTRVEKJob* job)
{
    double* io = job->samples(0);
    const double v = job->samples(1)[0];
    for (int32_t k = 0; k < job->count; ++k)
        io[k] = io[k] + v;
}

void add2(CTRVEKJob* job)
{
    eachSample2(job, [](double a, double b) { return a + b; });
}

void add2i(CTRVEKJob* job)
{
    double* io = job->samples(0);
    const double* a = job->samples(1);
    for (int32_t k = 0; k < job->count; ++k)
        io[k] = io[k] + a[k];
}

void add3(CTRVEKJob* job)
{
    eachSample3(job, [](double a, double b, double c) { return (a + b) + c; });
}

void add4(CTRVEKJob* job)
{
    eachSample4(job, [](double a, double b, double c, double d) { return ((a + b) + c) + d; });
}

void add2mul(CTRVEKJob* job)
{
    const double p = job->parameter;
    eachSample2(job, [p](double a, double b) { return p * (a + b); });
}

void add3mul(CTRVEKJob* job)
{
    const double p = job->parameter;
    eachSample3(job, [p](double a, double b, double c) { return p * ((a + b) + c); });
}

void mulc(CTRVEKJob* job)
{
    const double p = job->parameter;
    eachSample1(job, [p](double a) { return p * a; });
}

void mul2(CTRVEKJob* job)
{
    eachSample2(job, [](double a, double b) { return a * b; });
}

void mul2addi(CTRVEKJob* job)
{
    double* io = job->samples(0);
    const double* a = job->samples(1);
    const double* b = job->samples(2);
    for (int32_t k = 0; k < job->count; ++k)
        io[k] = a[k] * b[k] + io[k];
}

void absolute(CTRVEKJob* job)
{
    if (hasWideLanes())
        return SignalLanesAvx::abs(job->samples(0), job->samples(1), job->count);
    eachSample1(job, [](double a) { return std::fabs(a); });
}

using PairLanes = void (*)(double*, const double*, const double*, int32_t);

template <double (*Pick)(double, double), PairLanes Lanes> void extreme2(CTRVEKJob* job)
{
    if (hasWideLanes())
        return Lanes(job->samples(0), job->samples(1), job->samples(2), job->count);
    eachSample2(job, Pick);
}

template <double (*Pick)(double, double)> void extreme3(CTRVEKJob* job)
{
    eachSample3(job, [](double a, double b, double c) { return Pick(Pick(a, b), c); });
}

template <double (*Pick)(double, double)> void extreme4(CTRVEKJob* job)
{
    eachSample4(job, [](double a, double b, double c, double d) { return Pick(Pick(Pick(a, b), c), d); });
}

void mix(CTRVEKJob* job)
{
    const double p = job->parameter;
    eachSample2(job, [p](double a, double b) { return b + (a - b) * p; });
}

void mixb(CTRVEKJob* job)
{
    if (hasWideLanes())
        return SignalLanesAvx::mixb(job->samples(0), job->samples(1), job->samples(2), job->samples(3), job->count);
    eachSample3(job, [](double a, double b, double t) { return b + (a - b) * t; });
}

void mixbc(CTRVEKJob* job)
{
    const double p = job->parameter;
    if (hasWideLanes())
        return SignalLanesAvx::mixbc(job->samples(0), job->samples(1), job->samples(2), job->samples(3), p, job->count);
    eachSample3(job, [p](double a, double b, double t) { return p * (b + (a - b) * t); });
}

void msenc(CTRVEKJob* job)
{
    double* mid = job->samples(0);
    double* side = job->samples(1);
    const double* left = job->samples(2);
    const double* right = job->samples(3);
    for (int32_t k = 0; k < job->count; ++k) {
        const double l = left[k];
        const double r = right[k];
        const double s = (r - l) * -0.5;
        side[k] = s;
        mid[k] = r + s;
    }
}

void msdec(CTRVEKJob* job)
{
    double* left = job->samples(0);
    double* right = job->samples(1);
    const double* mid = job->samples(2);
    const double* side = job->samples(3);
    for (int32_t k = 0; k < job->count; ++k) {
        const double m = mid[k];
        const double s = side[k];
        left[k] = m + s;
        right[k] = m - s;
    }
}

void interp2(CTRVEKJob* job)
{
    double* out = job->samples(0);
    const double* in = job->samples(1);
    for (int32_t k = 0; k < job->count; ++k) {
        out[2 * k] = in[k] + in[k];
        out[2 * k + 1] = 0.0;
    }
}

void decim2(CTRVEKJob* job)
{
    double* out = job->samples(0);
    const double* in = job->samples(1);
    for (int32_t k = 0; k < job->count; ++k)
        out[k] = in[2 * k];
}

void decim2s(CTRVEKJob* job)
{
    double* out = job->samples(0);
    const double* in = job->samples(1);
    for (int32_t k = 0; k < job->count; ++k)
        out[k] = in[2 * k + 1];
}

using Noise = CTRVEKNoiseGroups;

// sample(k, seed) for the seeds of samples 0 .. count - 1, the same sequence as
// the generator one step at a time; seed ends at the last one.
template <class Sample> void eachNoiseSeed(uint32_t& seed, int32_t count, Sample sample)
{
    int32_t k = 0;
    for (; k + Noise::kGroup <= count; k += Noise::kGroup) {
        uint32_t seeds[Noise::kGroup];
        for (int32_t j = 0; j < Noise::kGroup; ++j)
            seeds[j] = Noise::kJumps.mul[j] * seed + Noise::kJumps.add[j];
        for (int32_t j = 0; j < Noise::kGroup; ++j)
            sample(k + j, seeds[j]);
        seed = seeds[Noise::kGroup - 1];
    }
    for (; k < count; ++k) {
        seed = Noise::next(seed);
        sample(k, seed);
    }
}

// Whole groups in vector lanes (four where AVX is there), the rest sample by sample.
void denorm(CTRVEKJob* job)
{
    double* out = job->samples(0);
    uint32_t* seedStore = job->record<uint32_t>(1);
    const double* in = job->samples(2);
    const int32_t groups = job->count > 0 ? job->count / Noise::kGroup : 0;
    uint32_t seed = hasWideLanes() ? SignalLanesAvx::denormGroups(out, in, *seedStore, groups)
                                   : Noise::runGroups(out, in, *seedStore, groups);
    for (int32_t k = groups * Noise::kGroup; k < job->count; ++k) {
        seed = Noise::next(seed);
        out[k] = Noise::sample(in[k], seed);
    }
    *seedStore = seed;
}

void denormn(CTRVEKJob* job)
{
    double* out = job->samples(0);
    uint32_t* seedStore = job->record<uint32_t>(1);
    uint32_t seed = *seedStore;
    eachNoiseSeed(seed, job->count, [out](int32_t k, uint32_t s) {
        const double bit = static_cast<double>((s & 0xFFFFFFu) >> 23);
        out[k] = bit * 2e-11 - 1e-11;
    });
    *seedStore = seed;
}

void windowi(CTRVEKJob* job)
{
    const int32_t n = job->count;
    if (n <= 0)
        return;
    CTRVEKWindowState* s = job->record<CTRVEKWindowState>(0);
    const double h = 0.5 * job->parameter;
    const double c = 6.283185307179586 / n;
    s->halfGain = h;
    s->y = h * std::sin(-1.5707963267948966);
    s->yPrev = h * std::sin(-c - 1.5707963267948966);
    s->multiplier = 2.0 * std::cos(c);
}

void window(CTRVEKJob* job)
{
    double* out = job->samples(0);
    CTRVEKWindowState* s = job->record<CTRVEKWindowState>(1);
    const double* in = job->samples(2);
    const double h = s->halfGain;
    const double m = s->multiplier;
    double y = s->y;
    double yPrev = s->yPrev;
    for (int32_t k = 0; k < job->count; ++k) {
        out[k] = (h + y) * in[k];
        const double next = y * m - yPrev;
        yPrev = y;
        y = next;
    }
    s->y = y;
    s->yPrev = yPrev;
}

void xfadei(CTRVEKJob* job)
{
    const int32_t n = job->count;
    if (n <= 0)
        return;
    CTRVEKCrossfadeState* s = job->record<CTRVEKCrossfadeState>(0);
    const double d = 3.141592653589793 / n;
    const double phi = (2.0 * job->parameter + 0.5) * 3.141592653589793;
    s->c = 0.5 * std::sin(phi);
    s->cPrev = 0.5 * std::sin(phi - d);
    s->multiplier = 2.0 * std::cos(d);
}

void xfade(CTRVEKJob* job)
{
    double* out = job->samples(0);
    CTRVEKCrossfadeState* s = job->record<CTRVEKCrossfadeState>(1);
    const double* a = job->samples(2);
    const double* b = job->samples(3);
    const double m = s->multiplier;
    double c = s->c;
    double cPrev = s->cPrev;
    for (int32_t k = 0; k < job->count; ++k) {
        out[k] = (0.5 - c) * a[k] + (c + 0.5) * b[k];
        const double next = m * c - cPrev;
        cPrev = c;
        c = next;
    }
    s->c = c;
    s->cPrev = cPrev;
}

} // namespace

const CTRVEKKernel CTRVEKSignalKernels::copy = {zul::copy, 2, 1, "TRVEK_copy", CTRVEKSilence::samples<1>};
const CTRVEKKernel CTRVEKSignalKernels::fill0 = {zul::fill0, 1, 1, "TRVEK_fill0"};
const CTRVEKKernel CTRVEKSignalKernels::fillc = {zul::fillc, 1, 1, "TRVEK_fillc"};
const CTRVEKKernel CTRVEKSignalKernels::filld = {zul::filld, 2, 1, "TRVEK_filld", CTRVEKSilence::samples<1>};
const CTRVEKKernel CTRVEKSignalKernels::addcid = {zul::addcid, 2, 1, "TRVEK_addcid"};
const CTRVEKKernel CTRVEKSignalKernels::add2 = {zul::add2, 3, 1, "TRVEK_add2", CTRVEKSilence::samples<1>};
const CTRVEKKernel CTRVEKSignalKernels::add2i = {zul::add2i, 2, 1, "TRVEK_add2i"};
const CTRVEKKernel CTRVEKSignalKernels::add3 = {zul::add3, 4, 1, "TRVEK_add3", CTRVEKSilence::samples<1>};
const CTRVEKKernel CTRVEKSignalKernels::add4 = {zul::add4, 5, 1, "TRVEK_add4", CTRVEKSilence::samples<1>};
const CTRVEKKernel CTRVEKSignalKernels::add2mul = {zul::add2mul, 3, 1, "TRVEK_add2mul", CTRVEKSilence::samples<1>};
const CTRVEKKernel CTRVEKSignalKernels::add3mul = {zul::add3mul, 4, 1, "TRVEK_add3mul", CTRVEKSilence::samples<1>};
const CTRVEKKernel CTRVEKSignalKernels::mulc = {zul::mulc, 2, 1, "TRVEK_mulc", CTRVEKSilence::samples<1>};
const CTRVEKKernel CTRVEKSignalKernels::mul2 = {zul::mul2, 3, 1, "TRVEK_mul2", CTRVEKSilence::samples<1>};
const CTRVEKKernel CTRVEKSignalKernels::mul2addi = {zul::mul2addi, 3, 1, "TRVEK_mul2addi"};
// The dynamic band's kernels wait for the chain planner, which may run a whole chain of bands as one.
const CTRVEKKernel CTRVEKSignalKernels::abs = {
    zul::absolute, 2, 1, "TRVEK_abs", CTRVEKSilence::samples<1>, nullptr, nullptr, CTRVEKDynamicBandChain::run};
const CTRVEKKernel CTRVEKSignalKernels::max2 = {extreme2<larger, SignalLanesAvx::max2>,
                                                3,
                                                1,
                                                "TRVEK_max2",
                                                CTRVEKSilence::samples<1>,
                                                nullptr,
                                                nullptr,
                                                CTRVEKDynamicBandChain::run};
const CTRVEKKernel CTRVEKSignalKernels::max3 = {extreme3<larger>, 4, 1, "TRVEK_max3", CTRVEKSilence::samples<1>};
const CTRVEKKernel CTRVEKSignalKernels::max4 = {extreme4<larger>, 5, 1, "TRVEK_max4", CTRVEKSilence::samples<1>};
const CTRVEKKernel CTRVEKSignalKernels::min2 = {extreme2<smaller, SignalLanesAvx::min2>, 3, 1, "TRVEK_min2",
                                                CTRVEKSilence::samples<1>};
const CTRVEKKernel CTRVEKSignalKernels::min3 = {extreme3<smaller>, 4, 1, "TRVEK_min3", CTRVEKSilence::samples<1>};
const CTRVEKKernel CTRVEKSignalKernels::min4 = {extreme4<smaller>, 5, 1, "TRVEK_min4", CTRVEKSilence::samples<1>};
const CTRVEKKernel CTRVEKSignalKernels::mix = {zul::mix, 3, 1, "TRVEK_mix", CTRVEKSilence::samples<1>};
const CTRVEKKernel CTRVEKSignalKernels::mixb = {
    zul::mixb, 4, 1, "TRVEK_mixb", CTRVEKSilence::samples<1>, nullptr, nullptr, CTRVEKDynamicBandChain::run};
const CTRVEKKernel CTRVEKSignalKernels::mixbc = {
    zul::mixbc, 4, 1, "TRVEK_mixbc", CTRVEKSilence::samples<1>, nullptr, nullptr, CTRVEKDynamicBandChain::run};
const CTRVEKKernel CTRVEKSignalKernels::msenc = {zul::msenc, 4, 3, "TRVEK_msenc", CTRVEKSilence::samples<3>};
const CTRVEKKernel CTRVEKSignalKernels::msdec = {zul::msdec, 4, 3, "TRVEK_msdec", CTRVEKSilence::samples<3>};
// The resamplers' rate stages wait for the chain planner, which may run them all in one loop.
const CTRVEKKernel CTRVEKSignalKernels::interp2 = {
    zul::interp2, 2, 1, "TRVEK_interp2", CTRVEKSilence::samples<1, 2>, nullptr, nullptr, CTRVEKResamplerChain::run};
const CTRVEKKernel CTRVEKSignalKernels::decim2 = {
    zul::decim2, 2, 1, "TRVEK_decim2", CTRVEKSilence::samples<1>, nullptr, nullptr, CTRVEKResamplerChain::run};
const CTRVEKKernel CTRVEKSignalKernels::decim2s = {
    zul::decim2s, 2, 1, "TRVEK_decim2s", CTRVEKSilence::samples<1>, nullptr, nullptr, CTRVEKResamplerChain::run};
const CTRVEKKernel CTRVEKSignalKernels::denorm = {zul::denorm, 3, 3, "TRVEK_denorm", CTRVEKSilence::samples<1>};
const CTRVEKKernel CTRVEKSignalKernels::denormn = {zul::denormn, 2, 3, "TRVEK_denormn", CTRVEKSilence::samples<1>};
const CTRVEKKernel CTRVEKSignalKernels::windowi = {zul::windowi, 1, 1, "TRVEK_windowi"};
const CTRVEKKernel CTRVEKSignalKernels::window = {zul::window, 3, 3, "TRVEK_window", CTRVEKSilence::samples<1>};
const CTRVEKKernel CTRVEKSignalKernels::xfadei = {zul::xfadei, 1, 1, "TRVEK_xfadei"};
const CTRVEKKernel CTRVEKSignalKernels::xfade = {zul::xfade, 4, 3, "TRVEK_xfade", CTRVEKSilence::samples<1>};

} // namespace zul
