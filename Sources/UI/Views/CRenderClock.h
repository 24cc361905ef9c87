#pragma once

#include <atomic>

namespace zul {

// The process-wide render clock: seconds counted from the first render pass,
// advanced by every window renderer after its pass has raised "render".
// Animations of views (morphs, look fades, gradients) read it instead of a
// timer, so that they step with the frames a window actually paints.
class CRenderClock {
public:
    // Atomic: editors of several instances may render on different threads.
    static double now() { return s_now.load(std::memory_order_relaxed); }
    static void set(double seconds) { s_now.store(seconds, std::memory_order_relaxed); }

private:
    static std::atomic<double> s_now;
};

} // namespace zul
