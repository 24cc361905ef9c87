#pragma once

namespace zul {

// The recursive crossfade curve of TRVEK_xfadei / TRVEK_xfade, kept in a slot
// so that a crossfade can span several jobs.
struct CTRVEKCrossfadeState {
    double c;
    double cPrev;
    // 2 cos(pi / N)
    double multiplier;
};

} // namespace zul
