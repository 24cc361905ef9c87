/*
 * Runs each filter stage in two ways and requires equal output: as a plain difference equation
 * over the stage's coefficient arrays, and through the kernel set that the stage names. The
 * generators are built first, then each one yields a single stage that filters the same 512 noise
 * samples both ways.
 */
#include "Audio/Filters/CAudioFilterHaldenGen.h"
#include "Audio/Filters/CAudioFilterKernelSet.h"
#include "Audio/Filters/CAudioFilterLPHP1Gen.h"
#include "Audio/Filters/CAudioFilterRBJGen.h"
#include "Audio/Kernels/KernelRunner.h"
#include "FilterTestSupport.h"

namespace zul {
namespace {

// y[n] = sum b_k x[n-k] - sum a_k y[n-k]: what the stage's arrays describe.
std::vector<double> transferFunctionResponse(const CAudioFilterStage& stage, const std::vector<double>& x)
{
    std::vector<double> y(x.size(), 0.0);
    for (size_t n = 0; n < x.size(); ++n) {
        double sum = 0.0;
        // Inputs before the start count as zero: at n = 0 only the term for k = 0 is added.
        for (int k = 0; k < stage.numerator.count() && k <= static_cast<int>(n); ++k)
            sum += stage.numerator[k] * x[n - k];
        // The leading 1 of the denominator is not stored, so entry 0 weighs y[n - 1]. That is why
        // the bound is k < n here but k <= n above: at n = 1 only y[0] is used.
        for (int k = 0; k < stage.denominator.count() && k < static_cast<int>(n); ++k)
            sum -= stage.denominator[k] * y[n - 1 - k];
        y[n] = sum;
    }
    return y;
}

// What the stage's kernel set computes from its coefficients, handed over as
// the running module hands them: numerator, then denominator.
std::vector<double> kernelResponse(test::KernelRunner& r, const CAudioFilterStage& stage, const std::vector<double>& x,
                                   double sampleRate)
{
    std::vector<double> coefficients(stage.numerator.begin(), stage.numerator.end());
    coefficients.insert(coefficients.end(), stage.denominator.begin(), stage.denominator.end());
    const int32_t coefSlot = r.buffer(coefficients);
    const int32_t state = r.ctx.allocSlot(stage.kernelSet->stateSize);
    // Must come before the processing run, which receives the state but no coefficients and so
    // depends on what this leaves in the state.
    r.run(*stage.kernelSet->initKernel, static_cast<int32_t>(coefficients.size()), sampleRate, {state, coefSlot});
    std::vector<double> y = r.filter(*stage.kernelSet->processKernel, state, x);
    // One runner serves all stages of the test, so the slots are given back after each.
    r.ctx.releaseSlot(state);
    r.ctx.releaseSlot(coefSlot);
    return y;
}

using StageKernels = FilterTest;

// The specialised kernels assume the numerator shapes of their filters and the
// first-order kernels read only the denominator: every section must run as the
// transfer function its arrays describe.
TEST_F(StageKernels, EverySectionRunsAsItsTransferFunction)
{
    std::vector<CAudioFilterGen*> gens;
    for (int type = 0; type < 10; ++type)
        gens.push_back(generator<CAudioFilterRBJGen>(
            {"audio:fltgen-rbj",
             "rbj" + std::to_string(type),
             {{"type", std::to_string(type)}, {"is-q", "false"}, {"is-type2", "true"}, {"is-inverted", "false"}},
             {}}));
    // The loop above keeps the three flags fixed; this generator has each of them the other way
    // round.
    gens.push_back(generator<CAudioFilterRBJGen>(
        {"audio:fltgen-rbj",
         "rbjInv",
         {{"type", "0"}, {"is-q", "true"}, {"is-type2", "false"}, {"is-inverted", "true"}},
         {}}));
    gens.push_back(generator<CAudioFilterLPHP1Gen>({"audio:fltgen-lphp1", "lp1", {{"type", "0"}}, {}}));
    gens.push_back(generator<CAudioFilterLPHP1Gen>({"audio:fltgen-lphp1", "hp1", {{"type", "1"}}, {}}));
    // Bounded by the class's own count, so a type added there is covered here as well.
    for (int type = 0; type < CAudioFilterHaldenGen::kTypeCount; ++type)
        gens.push_back(generator<CAudioFilterHaldenGen>(
            {"audio:fltgen-halden", "halden" + std::to_string(type), {{"type", std::to_string(type)}}, {}}));

    test::KernelRunner r;
    std::vector<double> x = test::noise(512, 7);
    for (CAudioFilterGen* gen : gens) {
        const double params[3] = {3000.0, 2.0, 0.8};
        CAudioFilterStageList list;
        gen->build(&list, 44100.0, params, 3, &r.ctx);
        ASSERT_EQ(list.count(), 1) << textOf(gen->fullName());
        const CAudioFilterStage& stage = *list.at(0);
        const std::vector<double> expected = transferFunctionResponse(stage, x);
        const std::vector<double> actual = kernelResponse(r, stage, x, 44100.0);
        // The stages feed their output back, so one wrong sample spoils later ones; stopping at
        // the first shows where the two runs part.
        for (size_t n = 0; n < x.size(); ++n)
            ASSERT_NEAR(actual[n], expected[n], 1e-12) << textOf(gen->fullName()) << " sample " << n;
    }
}

} // namespace
} // namespace zul
