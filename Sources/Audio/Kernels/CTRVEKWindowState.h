#pragma once

namespace zul {

// The recursive Hann window generator of TRVEK_windowi / TRVEK_window, kept in
// a slot so that a window can span several jobs.
struct CTRVEKWindowState {
    double halfGain;
    double y;
    double yPrev;
    // 2 cos(2 pi / N)
    double multiplier;
};

} // namespace zul
