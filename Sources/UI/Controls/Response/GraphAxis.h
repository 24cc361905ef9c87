#pragma once

namespace zul {

class CMinMax;

// The relative position (0 at the minimum, 1 at the maximum) of a value on
// the axis of a range, with its logarithmic mapping and scale power, as the
// grid lines and the Nyquist lines place themselves. A logarithmic axis
// from 0 puts everything at 0; positions outside 0..1 are kept.
double graphAxisPosition(const CMinMax& range, double value);

} // namespace zul
