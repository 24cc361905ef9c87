#pragma once

namespace zul {

// Where the render clock that views animate by comes from: seconds since
// the first render pass of the process, one time base for every window and
// every editor, handed to the clock of the thread that renders. It reads the system's 64-bit tick count, so it never
// wraps, and it is locked, because editors of several instances may render on different threads.
class CRenderTime {
public:
    // Takes the current time; the first call of the process makes it the
    // origin. Sets the views' render clock and returns the new value.
    static double advance();
    // The value of the last advance; 0 before the first.
    static double seconds();
    // Forgets the origin, as if the process started again (test programs
    // that open editors one after another).
    static void restart();
};

} // namespace zul
