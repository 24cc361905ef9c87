#pragma once

#include "Audio/Kernels/CTRVEKKernel.h"

namespace zul {

// A series of biquad stages in one job, their recursions side by side in
// vector lanes (CTRVEKBiquadLanes), with results bit-identical to running the
// stages one after another with their own process kernels (CTRVEKBiquadKernels).
// A job takes the widest lanes that CSignalRunners allows the family
// (kBiquadCascade) and that it fills beyond the next narrower ones.
// The stages' states (CTRVEKBiquadState, 200 bytes) lie one after another in
// one slot, the block: set-up and updates address each state through the
// block's handle advanced by 25 x its position, and run as for single stages.
//
// Jobs: count n samples; parameter = the number of stages. Every stage of a
// job must have the form of the job's kernel. While a stage glides, or passes
// through after a set-up with coefficients that were not finite, the job runs
// each stage's own kernel in turn instead; either way a history that has
// become non-finite is cleared at the end of the job, as the single stages do.
struct CTRVEKBiquadCascadeKernels {
    // Bytes of one stage's state in a block, and the same in samples for CTRVEKBufferHandle::advance.
    static constexpr int32_t kStateBytes = 200;
    static constexpr int32_t kStateSamples = kStateBytes / 8;

    // One channel: out, block, in.
    static const CTRVEKKernel fltbiqcascade;
    static const CTRVEKKernel fltbiqcascadelp;
    static const CTRVEKKernel fltbiqcascadehp;
    static const CTRVEKKernel fltbiqcascadebp;
    static const CTRVEKKernel fltbiqcascadenotch;

    // Two channels with the same number of stages: out (2n samples: channel A's
    // then channel B's), block A, block B, in A, in B.
    static const CTRVEKKernel fltbiqcascade2;
    static const CTRVEKKernel fltbiqcascade2lp;
    static const CTRVEKKernel fltbiqcascade2hp;
    static const CTRVEKKernel fltbiqcascade2bp;
    static const CTRVEKKernel fltbiqcascade2notch;

    // How many chains of pair jobs have run from a plan kept in their context
    // in this process: tests tell by it that a steady chain kept its plan.
    static uint64_t keptChainsRun();

    // The cascade kernels whose stages run processKernel (one of CTRVEKBiquadKernels'
    // process kernels), one and two channels; null for any other kernel.
    static const CTRVEKKernel* forStage(const CTRVEKKernel* processKernel);
    static const CTRVEKKernel* pairForStage(const CTRVEKKernel* processKernel);
};

} // namespace zul
