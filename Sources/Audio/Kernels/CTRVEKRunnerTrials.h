#pragma once

#include "Audio/FFT/Primitives/CSignalRunners.h"

namespace zul {

// Start-up trials of the kernel families whose runners differ in width (the
// biquad cascades' lanes and the dynamic bands' lanes): a wider runner is not
// always the faster one (a core that splits wide vectors in halves, a chain
// whose lanes do not fill), so each family's runners are timed on a typical
// job here and the fastest becomes its unforced choice (CSignalRunners::
// chooseFastest). Called by the library's entry after the probe (later
// calls return at once); the trials take a few milliseconds at most and
// touch no context.
class CTRVEKRunnerTrials {
public:
    static void chooseFastest();
    // What chooseFastest does, every time it is called, with the runs timed by timer (null: the steady clock).
    static void timeFamilies(CSignalRunners::TrialTimer timer);

    // The trials themselves, for tests: each runs one typical job on the runner given.
    static void biquadCascadeTrial(int runner);
    static void dynamicBandTrial(int runner);
};

} // namespace zul
