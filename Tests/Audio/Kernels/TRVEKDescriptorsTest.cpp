/*
 * Two table-driven tests cover the kernel descriptors and what a job does when an argument is
 * missing. The first compares each listed descriptor with a row written by hand, then walks the
 * half-band kernels by order. The second builds a job per row in its own context, fills the slots
 * with a marker value, withholds the last argument, runs the job and compares the slots value by
 * value. The tables are separate, so a change to a kernel's arguments may have to be carried into
 * both.
 */
#include "Audio/Kernels/CTRVEKBiquadKernels.h"
#include "Audio/Kernels/CTRVEKBufferHandle.h"
#include "Audio/Kernels/CTRVEKContext.h"
#include "Audio/Kernels/CTRVEKEnvelopeKernels.h"
#include "Audio/Kernels/CTRVEKFirstOrderKernels.h"
#include "Audio/Kernels/CTRVEKHalfBandKernels.h"
#include "Audio/Kernels/CTRVEKMeterKernels.h"
#include "Audio/Kernels/CTRVEKSaturationKernels.h"
#include "Audio/Kernels/CTRVEKSignalKernels.h"
#include "Audio/Kernels/CTRVEKSpectrumKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace zul;

namespace {

using S = CTRVEKSignalKernels;
using B = CTRVEKBiquadKernels;
using H = CTRVEKHalfBandKernels;
using F = CTRVEKFirstOrderKernels;
using M = CTRVEKMeterKernels;
using P = CTRVEKSpectrumKernels;
using G = CTRVEKSaturationKernels;
using E = CTRVEKEnvelopeKernels;

} // namespace

// A wrong argument count would leave references behind (or drop ones the job
// never took), so every descriptor is checked against its argument list.
TEST(TRVEKDescriptors, EveryKernelHasItsArgumentCountWriteMaskAndName)
{
    struct Case {
        const CTRVEKKernel& kernel;
        int32_t args;
        // Bit i stands for argument i: msenc writes arguments 0 and 1, so its mask is 1 + 2 = 3.
        // An argument that is written without being sample output counts too, as argument 1 of
        // fltbiqlp does.
        uint32_t mask;
        // Given without the TRVEK_ prefix, which the check below adds.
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
        {E::tavelenveq, 4, 3, "tavelenveq"},
        {E::tavelenveqi, 1, 1, "tavelenveqi"},
        {E::tavelenvequ, 2, 1, "tavelenvequ"},
        {E::tavelenveqc, 1, 1, "tavelenveqc"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.kernel.argCount, c.args) << c.name;
        EXPECT_EQ(c.kernel.writeMask, c.mask) << c.name;
        EXPECT_EQ(std::string(c.kernel.name), std::string("TRVEK_") + c.name);
        EXPECT_NE(c.kernel.function, nullptr) << c.name;
    }
    // The table names only orders 2 and 16, so this loop reaches the even orders between them
    // through the lookups; order 6 must give TRVEK_flthbf6. A set-up kernel writes its first
    // argument alone, hence mask 1.
    for (int order = 2; order <= 16; order += 2) {
        EXPECT_EQ(std::string(H::runFor(order)->name), "TRVEK_flthbf" + std::to_string(order));
        EXPECT_EQ(H::runFor(order)->argCount, 3);
        EXPECT_EQ(H::setupFor(order)->writeMask, 1u);
    }
}

// A job that cannot run (no slot could be had for one of its arguments) must
// not leave its output slot holding what the slot's previous user wrote there.
TEST(TRVEKDescriptors, AJobWithAMissingArgumentWritesSilenceWhereTheKernelWritesSamples)
{
    constexpr int32_t kCount = 8;
    // Must not be zero, or a cleared value could not be told from an untouched one.
    constexpr double kStale = 7.0;
    struct Case {
        const CTRVEKKernel& kernel;
        // Same bit order as the write mask, but often narrower: denorm writes arguments 0 and 1,
        // yet only argument 0 takes silence and argument 1 must keep its old contents. The 4 of
        // metersub is argument 2 alone.
        uint32_t silenced; // arguments that must read as silence afterwards
        int32_t values;    // how many values of each: count x this, or a fixed number when negative
    } cases[] = {
        {S::copy, 1, 1},
        {S::filld, 1, 1},
        {S::add2, 1, 1},
        {S::add3, 1, 1},
        {S::add4, 1, 1},
        {S::add2mul, 1, 1},
        {S::add3mul, 1, 1},
        {S::mulc, 1, 1},
        {S::mul2, 1, 1},
        {S::abs, 1, 1},
        {S::max2, 1, 1},
        {S::max3, 1, 1},
        {S::max4, 1, 1},
        {S::min2, 1, 1},
        {S::min3, 1, 1},
        {S::min4, 1, 1},
        {S::mix, 1, 1},
        {S::mixb, 1, 1},
        {S::mixbc, 1, 1},
        {S::msenc, 3, 1},
        {S::msdec, 3, 1},
        {S::interp2, 1, 2},
        {S::decim2, 1, 1},
        {S::decim2s, 1, 1},
        {S::denorm, 1, 1},
        {S::denormn, 1, 1},
        {S::window, 1, 1},
        {S::xfade, 1, 1},
        {B::fltbiqcommon, 1, 1},
        {B::fltbiqlp, 1, 1},
        {B::fltbiqhp, 1, 1},
        {B::fltbiqbp, 1, 1},
        {B::fltbiqnotch, 1, 1},
        {H::flthbf2, 1, 1},
        {H::flthbf16, 1, 1},
        {F::fltlp1, 1, 1},
        {F::flthp1, 1, 1},
        {G::glowvane, 1, 1},
        {G::glowvane2, 1, 1},
        {E::tavelenveq, 1, 1},
        {M::metersub, 4, -2},
        {M::metersubc, 4, -2},
        {M::metersubd, 4, -2},
        // Kernels that add into their output, or keep state there, leave it as it is.
        {S::addcid, 0, 0},
        {S::add2i, 0, 0},
        {S::mul2addi, 0, 0},
        {B::fltbiqi, 0, 0},
        {B::fltbiqu, 0, 0},
        {F::fltlphp1u, 0, 0},
        {M::meter, 0, 0},
        {M::meterd, 0, 0},
    };
    for (const Case& c : cases) {
        CTRVEKContext ctx;
        // With kCount at 8 this is 632 doubles, or 5056 bytes a slot, while the widest row clears
        // 16 values, so a clear that runs too long still lands in memory the test checks.
        const int32_t bufferValues = 4 * kCount + 600; // room for any state record
        std::vector<int32_t> args;
        for (int32_t i = 0; i < c.kernel.argCount; ++i) {
            args.push_back(ctx.allocSlot(bufferValues * 8));
            // Inputs get the marker as well, since the final loop also checks that they are left
            // alone.
            std::fill(ctx.slotSamples(args.back()), ctx.slotSamples(args.back()) + bufferValues, kStale);
        }
        // For add2, with three arguments, this is 2, which leaves the output and the first input
        // to be checked. A kernel with a single argument would leave nothing to check.
        const int32_t missing = c.kernel.argCount - 1; // the last argument is an input of every kernel here
        CTRVEKJob* job = ctx.newJob();
        job->kernel = &c.kernel;
        job->count = kCount;
        job->parameter = 0.5;
        for (int32_t i = 0; i < c.kernel.argCount; ++i)
            ctx.setArg(job, i, i == missing ? CTRVEKBufferHandle::kNone : args[size_t(i)]);
        // The slots are read right after this call, so the clearing has to be finished when it
        // returns.
        ctx.runJob(job);
        // copy gives 8 x 1 = 8 and interp2 gives 8 x 2 = 16, while the -2 of metersub means 2
        // values whatever the count.
        const int32_t cleared = c.values < 0 ? -c.values : kCount * c.values;
        for (int32_t i = 0; i < missing; ++i) {
            const double* v = ctx.slotSamples(args[size_t(i)]);
            const bool silenced = c.silenced >> i & 1u;
            // Runs to the end of the slot, so values past the cleared stretch must still be 7.0.
            // ASSERT leaves the test at the first mismatch, which also skips the remaining rows.
            for (int32_t j = 0; j < bufferValues; ++j)
                ASSERT_EQ(v[j], silenced && j < cleared ? 0.0 : kStale)
                    << c.kernel.name << " argument " << i << " value " << j;
        }
    }
}
