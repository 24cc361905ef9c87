#pragma once

namespace zul {

// The render clock: seconds counted from the first render pass of the
// process, advanced by every window renderer after its pass has raised
// "render". Animations of views (morphs, look fades, gradients) read it
// instead of a timer, so that they step with the frames a window actually
// paints. Each thread keeps its own value: an editor's windows and views all
// live on the thread that opened it, so its views see only its own passes,
// and an editor rendering on another thread never changes the clock in the
// middle of this one's pass.
class CRenderClock {
public:
    static double now() { return s_now; }
    static void set(double seconds) { s_now = seconds; }

private:
    static thread_local double s_now;
};

} // namespace zul
