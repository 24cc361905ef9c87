#include "Audio/Kernels/CTRVEKBiquadKernels.h"
#include "Audio/Kernels/CTRVEKFirstOrderKernels.h"
#include "Audio/Kernels/CTRVEKHalfBandKernels.h"
#include "Audio/Kernels/CTRVEKMeterKernels.h"
#include "Audio/Kernels/CTRVEKSaturationKernels.h"
#include "Audio/Kernels/CTRVEKSignalKernels.h"
#include "Audio/Kernels/CTRVEKSpectrumKernels.h"

#include <gtest/gtest.h>

#include <string>

using namespace zul;

// A wrong argument count would leave references behind (or drop ones the job
// never took), so every descriptor is checked against its argument list.
TEST(TRVEKDescriptors, EveryKernelHasItsArgumentCountWriteMaskAndName)
{
    using S = CTRVEKSignalKernels;
    using B = CTRVEKBiquadKernels;
    using H = CTRVEKHalfBandKernels;
    using F = CTRVEKFirstOrderKernels;
    using M = CTRVEKMeterKernels;
    using P = CTRVEKSpectrumKernels;
    using G = CTRVEKSaturationKernels;
    struct Case {
        const CTRVEKKernel& kernel;
        int32_t args;
        uint32_t mask;
        const char* name;
    } cases[] = {
        {S::copy, 2, 1, "copy"},
        {S::fill0, 1, 1, "fill0"},
        {S::fillc, 1, 1, "fillc"},
        {S::filld, 2, 1, "filld"},
        {S::addcid, 2, 1, "addcid"},
        {S::add2, 3, 1, "add2"},
        {S::add2i, 2, 1, "add2i"},
        {S::add3, 4, 1, "add3"},
        {S::add4, 5, 1, "add4"},
        {S::add2mul, 3, 1, "add2mul"},
        {S::add3mul, 4, 1, "add3mul"},
        {S::mulc, 2, 1, "mulc"},
        {S::mul2, 3, 1, "mul2"},
        {S::mul2addi, 3, 1, "mul2addi"},
        {S::abs, 2, 1, "abs"},
        {S::max2, 3, 1, "max2"},
        {S::max3, 4, 1, "max3"},
        {S::max4, 5, 1, "max4"},
        {S::min2, 3, 1, "min2"},
        {S::min3, 4, 1, "min3"},
        {S::min4, 5, 1, "min4"},
        {S::mix, 3, 1, "mix"},
        {S::mixb, 4, 1, "mixb"},
        {S::mixbc, 4, 1, "mixbc"},
        {S::msenc, 4, 3, "msenc"},
        {S::msdec, 4, 3, "msdec"},
        {S::interp2, 2, 1, "interp2"},
        {S::decim2, 2, 1, "decim2"},
        {S::decim2s, 2, 1, "decim2s"},
        {S::denorm, 3, 3, "denorm"},
        {S::denormn, 2, 3, "denormn"},
        {S::windowi, 1, 1, "windowi"},
        {S::window, 3, 3, "window"},
        {S::xfadei, 1, 1, "xfadei"},
        {S::xfade, 4, 3, "xfade"},
        {B::fltbiqi, 2, 1, "fltbiqi"},
        {B::fltbiqu, 2, 1, "fltbiqu"},
        {B::fltbiqcommon, 3, 3, "fltbiqcommon"},
        {B::fltbiqlp, 3, 3, "fltbiqlp"},
        {B::fltbiqhp, 3, 3, "fltbiqhp"},
        {B::fltbiqbp, 3, 3, "fltbiqbp"},
        {B::fltbiqnotch, 3, 3, "fltbiqnotch"},
        {H::flthbf2i, 2, 1, "flthbf2i"},
        {H::flthbf16i, 2, 1, "flthbf16i"},
        {H::flthbf2, 3, 3, "flthbf2"},
        {H::flthbf16, 3, 3, "flthbf16"},
        {F::fltlphp1i, 2, 1, "fltlphp1i"},
        {F::fltlphp1u, 2, 1, "fltlphp1u"},
        {F::fltlp1, 3, 3, "fltlp1"},
        {F::flthp1, 3, 3, "flthp1"},
        {M::meteri, 2, 3, "meteri"},
        {M::meter, 3, 3, "meter"},
        {M::metersub, 4, 7, "metersub"},
        {M::meterc, 3, 3, "meterc"},
        {M::metersubc, 4, 7, "metersubc"},
        {M::meterd, 4, 3, "meterd"},
        {M::metersubd, 5, 7, "metersubd"},
        {P::specavg, 2, 1, "specavg"},
        {P::specadd, 2, 1, "specadd"},
        {P::specmax, 2, 1, "specmax"},
        {P::specrtmax, 2, 1, "specrtmax"},
        {G::glowvanei, 1, 1, "glowvanei"},
        {G::glowvanec, 1, 1, "glowvanec"},
        {G::glowvane, 4, 3, "glowvane"},
        {G::glowvane2, 4, 3, "glowvane2"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.kernel.argCount, c.args) << c.name;
        EXPECT_EQ(c.kernel.writeMask, c.mask) << c.name;
        EXPECT_EQ(std::string(c.kernel.name), std::string("TRVEK_") + c.name);
        EXPECT_NE(c.kernel.function, nullptr) << c.name;
    }
    for (int order = 2; order <= 16; order += 2) {
        EXPECT_EQ(std::string(H::runFor(order)->name), "TRVEK_flthbf" + std::to_string(order));
        EXPECT_EQ(H::runFor(order)->argCount, 3);
        EXPECT_EQ(H::setupFor(order)->writeMask, 1u);
    }
}
