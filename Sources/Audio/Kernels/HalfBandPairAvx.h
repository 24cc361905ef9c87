#pragma once

#include <cstdint>

namespace zul {

struct CTRVEKJob;

// Two jobs of the half-band kernel of one order (2..16, even) with the same
// count, side by side in AVX registers: both channels' two chains in the four
// lanes, which gives the out-of-order core twice the independent work of one
// job. The results equal running each job alone, bit for bit. Call only
// where the processor and the operating system support AVX; the jobs must
// not write what the other reads.
void runHalfBandPairAvx(int32_t order, CTRVEKJob* first, CTRVEKJob* second);

} // namespace zul
