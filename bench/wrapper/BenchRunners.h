#pragma once

#include "ProcessorModel.h"

#include <string>

// What a figure of this benchmark depends on besides the code: the processor
// and the vector runners that the kernels chose on it, so that tables from
// two machines, or from two runners on one, can be told apart. The
// processor: processorModel().

// ZUL_BENCH_LANES=sse2|avx|avx512 forces the biquad cascades and the dynamic
// band lanes onto that runner and the envelope onto the widest pipeline at or
// below it, as on a processor without the wider vector units; "jobs" runs the
// dynamic bands job by job. False (and nothing forced) when the value names a
// runner this processor lacks or none known.
bool chooseRunners(std::string& error);

// ZUL_BENCH_RESAMPLER=stages also runs the resamplers' stages one by one
// rather than in their fused loop (the figures the fused loop is compared with).

// One line per kernel family of CSignalRunners' table: which runner runs it in this process.
std::string runnerSummary();
