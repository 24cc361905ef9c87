#pragma once

#include <cstdint>

namespace zul {

// Independent biquad recursions laid out for vector lanes: lane j = s x
// channels + c runs stage s of channel c. Stage s works on the block k chunks
// behind stage s - 1, so each lane takes its input from what the lane below
// it wrote one chunk earlier and no lane waits for another within a sample:
// the lanes' recursions run side by side at the latency of one. Plain data
// only, filled and read back by the cascade kernels; the lane runners compiled
// for wider instruction sets see nothing else of the framework.
struct CTRVEKBiquadLanes {
    static constexpr int32_t kMaxLanes = 16;
    // Samples per chunk: the distance in steps between a lane's write and the
    // next lane's read of it, far enough that the store has left the pipeline.
    static constexpr int32_t kChunk = 8;

    enum Form : int32_t { kCommon, kLowPass, kHighPass, kBandPass, kNotch };

    int32_t form;
    int32_t channels;
    int32_t stages;
    // Whole chunks to run; the samples after chunks x kChunk are the caller's.
    int32_t chunks;
    // Per lane; lanes beyond channels x stages hold zeros.
    double b0[kMaxLanes];
    double b1[kMaxLanes];
    double b2[kMaxLanes];
    double na1[kMaxLanes];
    double na2[kMaxLanes];
    double w1[kMaxLanes];
    double w2[kMaxLanes];
    const double* in[2];
    // Where the lanes' results go: output g takes the samples of stage
    // outStage[g] of every channel (the last stage, and in a chain of cascades
    // the last stage of each one), in increasing stage order.
    int32_t outputs;
    int32_t outStage[kMaxLanes];
    double* out[kMaxLanes][2];
};

// The lane runners: the baseline one (SSE2, two lanes per register) and the
// AVX one (four lanes), which only runs where the processor supports AVX.
void runBiquadLanesSse2(CTRVEKBiquadLanes& lanes);
void runBiquadLanesAvx(CTRVEKBiquadLanes& lanes);

} // namespace zul
