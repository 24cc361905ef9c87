#pragma once

namespace zul {

// The process-wide render clock: seconds counted from the first render pass,
// advanced by every window renderer after its pass has raised "render".
// Animations of views (morphs, look fades, gradients) read it instead of a
// timer, so that they step with the frames a window actually paints.
class CRenderClock {
public:
    static double now() { return s_now; }
    static void set(double seconds) { s_now = seconds; }

private:
    static double s_now;
};

} // namespace zul
