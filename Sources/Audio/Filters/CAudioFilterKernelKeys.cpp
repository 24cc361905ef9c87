#include "Audio/Filters/CAudioFilterKernelKeys.h"

#include "Audio/Kernels/CTRVEKBiquadKernels.h"
#include "Audio/Kernels/CTRVEKFirstOrderKernels.h"
#include "Audio/Kernels/CTRVEKHalfBandKernels.h"

namespace zul {
namespace {

constexpr int32_t kBiquadStateSize = 200;
constexpr int32_t kFirstOrderStateSize = 80;

CAudioFilterKernelSet biquadSet(const CTRVEKKernel& process)
{
    CAudioFilterKernelSet set;
    set.initKernel = &CTRVEKBiquadKernels::fltbiqi;
    set.updateKernel = &CTRVEKBiquadKernels::fltbiqu;
    set.processKernel = &process;
    set.stateSize = kBiquadStateSize;
    return set;
}

CAudioFilterKernelSet firstOrderSet(const CTRVEKKernel& process)
{
    CAudioFilterKernelSet set;
    set.initKernel = &CTRVEKFirstOrderKernels::fltlphp1i;
    set.updateKernel = &CTRVEKFirstOrderKernels::fltlphp1u;
    set.processKernel = &process;
    set.stateSize = kFirstOrderStateSize;
    return set;
}

// The half-band kernels restart the filter on an update, so one kernel serves both.
CAudioFilterKernelSet halfBandSet(int32_t coefficientsPerChain)
{
    const int order = 2 * coefficientsPerChain;
    CAudioFilterKernelSet set;
    set.initKernel = CTRVEKHalfBandKernels::setupFor(order);
    set.updateKernel = set.initKernel;
    set.processKernel = CTRVEKHalfBandKernels::runFor(order);
    set.stateSize = 80 + 80 * coefficientsPerChain;
    return set;
}

} // namespace

bool CAudioFilterKernelKeys::lookup(int32_t key, CAudioFilterKernelSet& set)
{
    if (key >= kHalfBandFirst && key <= kHalfBandLast) {
        set = halfBandSet(key);
        return true;
    }
    switch (key) {
    case kLowPass1:
        set = firstOrderSet(CTRVEKFirstOrderKernels::fltlp1);
        return true;
    case kHighPass1:
        set = firstOrderSet(CTRVEKFirstOrderKernels::flthp1);
        return true;
    case kBiquad:
        set = biquadSet(CTRVEKBiquadKernels::fltbiqcommon);
        return true;
    case kBiquadLowPass:
        set = biquadSet(CTRVEKBiquadKernels::fltbiqlp);
        return true;
    case kBiquadHighPass:
        set = biquadSet(CTRVEKBiquadKernels::fltbiqhp);
        return true;
    case kBiquadBandPass:
        set = biquadSet(CTRVEKBiquadKernels::fltbiqbp);
        return true;
    case kBiquadNotch:
        set = biquadSet(CTRVEKBiquadKernels::fltbiqnotch);
        return true;
    default:
        return false;
    }
}

} // namespace zul
