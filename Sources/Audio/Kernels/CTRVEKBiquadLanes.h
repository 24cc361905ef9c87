#pragma once

#include <cstdint>

namespace zul {

// A series of biquad stages on one or two channels, laid out for vector
// lanes: lane j = s x channels + c runs stage s of channel c. The lane runner
// skews the stages (each works one or a few samples behind the stage before
// it), so that every stage's input is what the stage before it produced some
// steps earlier, still in a register, and the stages' recursions run side by
// side instead of one after another. Plain data only,
// filled and read back by the cascade kernels; the lane runners compiled for
// wider instruction sets see nothing else of the framework.
struct CTRVEKBiquadLanes {
    static constexpr int32_t kMaxLanes = 64;

    enum Form : int32_t { kCommon, kLowPass, kHighPass, kBandPass, kNotch };

    int32_t form;
    int32_t channels;
    int32_t stages;
    // Samples to run (1 or more).
    int32_t count;
    // Per lane, for the channels x stages lanes in use.
    double b0[kMaxLanes];
    double b1[kMaxLanes];
    double b2[kMaxLanes];
    double na1[kMaxLanes];
    double na2[kMaxLanes];
    double w1[kMaxLanes];
    double w2[kMaxLanes];
    // Null: the histories are w1 and w2 above. Else lane j's history is
    // histories[j][0] and [1] (w1 and w2 of the stage's own state): a kept
    // chain runs on its stages' states where they are, with no copy in and
    // out, and the runner clears a history that became NaN or infinite there
    // as the stage's own job would (it does so in w1 and w2 too).
    double* const* histories;
    const double* in[2];
    // Where the lanes' results go: output g takes the samples of stage
    // outStage[g] of every channel (the last stage, and in a chain of cascades
    // the last stage of each one that is read), in increasing stage order. An
    // output may be the input buffer or an earlier output: each sample is
    // read before anything of the same time is written.
    int32_t outputs;
    int32_t outStage[kMaxLanes];
    double* out[kMaxLanes][2];
};

// The lane runners: the baseline one (SSE2, two lanes per register), the AVX
// one (four lanes) and the AVX-512 one (eight lanes), which only run where the
// processor and the operating system support them.
void runBiquadLanesSse2(CTRVEKBiquadLanes& lanes);
void runBiquadLanesAvx(CTRVEKBiquadLanes& lanes);
void runBiquadLanesAvx512(CTRVEKBiquadLanes& lanes);

} // namespace zul
