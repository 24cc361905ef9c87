/*
 * Drives a chain of audio kernels for ten thousand blocks and checks that the steady state makes
 * no heap allocation, no heap request from the context and no net change to the head of its free
 * slot list. The graph's constructor creates the long-lived state slots and runs the setup
 * kernels, which must come before the first block. Each block then takes temporary slots, passes
 * the input through filtering at the doubled rate, decimation, saturation, crossfade, metering and
 * spectrum accumulation, and releases what it took. Warm-up blocks run before the counting starts,
 * so that first-use work is over by then.
 */
#include "Audio/Kernels/CTRVEKBiquadKernels.h"
#include "Audio/Kernels/CTRVEKContext.h"
#include "Audio/Kernels/CTRVEKFirstOrderKernels.h"
#include "Audio/Kernels/CTRVEKHalfBandKernels.h"
#include "Audio/Kernels/CTRVEKMeterKernels.h"
#include "Audio/Kernels/CTRVEKSaturationKernels.h"
#include "Audio/Kernels/CTRVEKSignalKernels.h"
#include "Audio/Kernels/CTRVEKSpectrumKernels.h"

#include "Audio/Kernels/KernelRunner.h"

#include "Support/HeapCallCounter.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zul;
using zul::test::g_allocations;
using zul::test::g_counting;

namespace {

constexpr int32_t kBlock = 512;

// A small graph's worth of kernel work per block: oversampling, filters with
// coefficient glides, saturation, metering and spectrum accumulation, with
// output buffers taken and released every block as processes do.
class SteadyGraph {
public:
    explicit SteadyGraph(test::KernelRunner& r) : m_r(r), m_ctx(r.ctx)
    {
        m_in = r.buffer(kBlock);
        for (int32_t i = 0; i < kBlock; ++i)
            m_ctx.slotSamples(m_in)[i] = std::sin(0.01 * i);
        for (int b = 0; b < 4; ++b) {
            // The buffer length counts doubles, so the byte size is divided by 8 and one is added
            // to cover a remainder. These filters run on the interpolated signal, hence the setup
            // rate of 88200; the stages after decimation are set up at 44100.
            m_biquads[b] = r.buffer(sizeof(CTRVEKBiquadState) / 8 + 1);
            m_ctx.runKernel2(CTRVEKBiquadKernels::fltbiqi, 0, 88200, m_biquads[b], coefficients(b, 0));
        }
        m_firstOrder = r.buffer(sizeof(CTRVEKFirstOrderState) / 8 + 1);
        m_firstOrderCoefficients = r.record(CTRVEKFirstOrderCoefficients{0.1, 0.1, -0.8});
        m_ctx.runKernel2(CTRVEKFirstOrderKernels::fltlphp1i, 0, 44100, m_firstOrder, m_firstOrderCoefficients);
        // Up and down filter different signals, so each direction needs its own running state.
        m_halfBandUp = halfBand();
        m_halfBandDown = halfBand();
        CTRVEKMeterState meter{};
        // Matches the eight doubles reserved for m_history below.
        meter.historyLength = 8;
        meter.frameLength = 256;
        meter.averagingTime = 0.0003;
        meter.releaseTime = 0.3;
        meter.longTermTime = 1;
        m_meter = r.record(meter);
        m_history = r.buffer(8);
        m_ctx.runKernel2(CTRVEKMeterKernels::meteri, 0, 44100, m_history, m_meter);
        CTRVEKSaturationState saturation{};
        saturation.slopeSetting1 = 0.3;
        saturation.slopeSetting2 = 0.7;
        saturation.width1 = saturation.width2 = 1;
        saturation.drive = saturation.referenceLevel = 1;
        saturation.mixDepth = 0.5;
        saturation.smoothingFrequency = 10;
        m_saturation = r.record(saturation);
        test::KernelRunner::Job(m_ctx, CTRVEKSaturationKernels::glowvanei, 0, 44100).arg(m_saturation).run();
        m_spectrum = r.buffer(kBlock / 2 + 1);
        m_seed = r.buffer(1);
        m_xfade = r.buffer(3);
    }

    void block(int index)
    {
        if (index % 7 == 0) // a glide now and then, with one queued behind it
            for (int b = 0; b < 4; ++b)
                m_ctx.runKernel2(CTRVEKBiquadKernels::fltbiqu, 0, 0, m_biquads[b], coefficients(b, index));
        if (index % 5 == 0)
            m_ctx.runKernel2(CTRVEKFirstOrderKernels::fltlphp1u, 0, 0, m_firstOrder, m_firstOrderCoefficients);

        // The slot size is in bytes: 1024 samples of 8 bytes. interp2 is given the input count but
        // yields twice as many samples, and the filters before decim2 then work in place on this
        // slot.
        const int32_t up = m_ctx.allocSlot(2 * kBlock * 8);
        m_ctx.runKernel2(CTRVEKSignalKernels::interp2, kBlock, 0, up, m_in);
        m_ctx.runKernel3(*CTRVEKHalfBandKernels::runFor(12), 2 * kBlock, 0, up, m_halfBandUp, up);
        for (int b = 0; b < 4; ++b)
            m_ctx.runKernel3(form(b), 2 * kBlock, 0, up, m_biquads[b], up);
        m_ctx.runKernel3(*CTRVEKHalfBandKernels::runFor(12), 2 * kBlock, 0, up, m_halfBandDown, up);
        const int32_t down = m_ctx.allocSlot(kBlock * 8);
        m_ctx.runKernel2(CTRVEKSignalKernels::decim2, kBlock, 0, down, up);
        m_ctx.releaseSlot(up);

        const int32_t smooth = m_ctx.allocSlot(kBlock * 8);
        m_ctx.runKernel3(CTRVEKFirstOrderKernels::fltlp1, kBlock, 0, smooth, m_firstOrder, down);
        const int32_t out = m_ctx.allocSlot(kBlock * 8);
        test::KernelRunner::Job(m_ctx, CTRVEKSaturationKernels::glowvane, kBlock, 0)
            .arg(out)
            .arg(m_saturation)
            .arg(down)
            .arg(smooth)
            .run();
        test::KernelRunner::Job(m_ctx, CTRVEKSignalKernels::xfadei, kBlock, 0.0).arg(m_xfade).run();
        test::KernelRunner::Job(m_ctx, CTRVEKSignalKernels::xfade, kBlock, 0)
            .arg(out)
            .arg(m_xfade)
            .arg(down)
            .arg(out)
            .run();
        m_ctx.runKernel3(CTRVEKSignalKernels::denorm, kBlock, 0, out, m_seed, out);
        const int32_t levels = m_ctx.allocSlot(16);
        test::KernelRunner::Job(m_ctx, CTRVEKMeterKernels::metersub, kBlock, 1.0)
            .arg(m_history)
            .arg(m_meter)
            .arg(levels)
            .arg(out)
            .run();
        // The 512 output samples are read as a packed spectrum: DC, half rate and 255 re/im pairs
        // give 257 bins. No transform is run first, as nothing here checks the spectrum's values.
        m_ctx.runKernel2(CTRVEKSpectrumKernels::specrtmax, kBlock / 2 + 1, 0.5, m_spectrum, out);
        // Both slots must be read before they are released below. The sum lets one finite check
        // cover both values, since a NaN or infinity in either one survives the addition.
        m_last = m_ctx.slotSamples(out)[kBlock - 1] + m_ctx.slotSamples(levels)[1];
        for (int32_t h : {down, smooth, out, levels})
            m_ctx.releaseSlot(h);
    }

    double last() const { return m_last; }

private:
    // Held by reference, so the runner must outlive the graph.
    test::KernelRunner& m_r;
    CTRVEKContext& m_ctx;
    int32_t m_in, m_biquads[4], m_firstOrder, m_firstOrderCoefficients, m_halfBandUp, m_halfBandDown;
    int32_t m_meter, m_history, m_saturation, m_spectrum, m_seed, m_xfade;
    // -1 marks a slot that coefficients() has yet to create on first use.
    int32_t m_coefficientSlots[2] = {-1, -1};
    double m_last = 0;

    int32_t coefficients(int band, int index)
    {
        // Successive multiples of 7 alternate between even and odd, so a new glide is written to
        // the other slot than the one before. All four bands share that slot in turn, so a band's
        // kernel call has to run before the next band overwrites the values.
        int32_t& slot = m_coefficientSlots[index % 2];
        if (slot < 0)
            slot = m_r.buffer(5);
        // Band 0 at index 0 gets g = 0.175 * 0.8 = 0.14, and index % 3 moves the target from one
        // glide to the next.
        const double g = 0.7 / 4 * (0.8 + 0.05 * band + 0.05 * (index % 3)); // DC gain just below 1
        m_r.at<CTRVEKBiquadCoefficients>(slot) = {g, 2 * g, g, -0.5, 0.2};
        return slot;
    }

    static const CTRVEKKernel& form(int band)
    {
        const CTRVEKKernel* forms[] = {&CTRVEKBiquadKernels::fltbiqcommon, &CTRVEKBiquadKernels::fltbiqlp,
                                       &CTRVEKBiquadKernels::fltbiqnotch, &CTRVEKBiquadKernels::fltbiqcommon};
        return *forms[band];
    }

    int32_t halfBand()
    {
        // The count of 12 must agree with the coefficient list, setupFor(12) and the runFor(12)
        // calls in block().
        const int32_t state = m_r.buffer(CTRVEKHalfBandState::doubleCount(12));
        const int32_t c = m_r.buffer({0.05, 0.2, 0.4, 0.6, 0.75, 0.9, 0.1, 0.3, 0.5, 0.65, 0.8, 0.95});
        m_ctx.runKernel2(*CTRVEKHalfBandKernels::setupFor(12), 0, 0, state, c);
        return state;
    }
};

} // namespace

TEST(TRVEKSteadyState, TenThousandBlocksOfKernelJobsAllocateNothing)
{
    test::KernelRunner r;
    SteadyGraph graph(r);
    // The warm-up has to reach block 7, the first odd index that asks for coefficients; with fewer
    // blocks the second coefficient slot would be created during the counted stretch.
    for (int i = 0; i < 20; ++i)
        graph.block(i);
    const uint32_t requests = r.ctx.heapRequestCount();
    const int32_t freeHead = r.ctx.freeSlotHead();

    g_allocations = 0;
    g_counting = true;
    for (int i = 20; i < 10020; ++i)
        graph.block(i);
    // Counting stops before the checks, so allocations made by the test framework stay out of the
    // total.
    g_counting = false;

    EXPECT_EQ(g_allocations.load(), 0);
    EXPECT_EQ(r.ctx.heapRequestCount(), requests);
    EXPECT_EQ(r.ctx.freeSlotHead(), freeHead); // every slot a block took came back
    EXPECT_TRUE(std::isfinite(graph.last()));
}
