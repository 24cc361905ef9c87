#pragma once

#include <cstdint>

namespace zul {

class CTRVEKContext;
struct CTRVEKBiquadState;
struct CTRVEKEnvelopeState;
struct CTRVEKJob;

// The deferred jobs of one dynamic equalizer band, recognised. A stereo band
// submits ten: the input's rectifiers and leveler (abs, abs, max2), the
// filter (a one-stage cascade pair), the filtered signal's rectifiers and
// leveler, the envelope (tavelenveq) and the two blends (mixb or mixbc). A
// mono band submits five: its leveler passes the one channel on without a
// job, and its filter is the stage's own kernel. A band is recognised only
// where each job reads what the band's jobs before it wrote, the filter
// runs one steady stage, and nothing but the band's own jobs holds what they
// pass between them (so none of it need be written).
struct CTRVEKDynamicBandJobs {
    CTRVEKJob* const* jobs;
    // The filter's biquad form (CTRVEKBiquadLanes::Form).
    int form;
    int channels;

    // Whether the jobs from the first on are a band; fills band where they are.
    static bool match(const CTRVEKContext& context, CTRVEKJob* const* jobs, int count, CTRVEKDynamicBandJobs& band);

    int jobCount() const { return channels == 1 ? 5 : 10; }
    int32_t count() const;
    // Channel c's input, output and blend's output factor (1 for mixb, to the bit).
    int32_t inputHandle(int c) const;
    int32_t outputHandle(int c) const;
    const double* input(int c) const;
    double* output(int c) const;
    double outputGain(int c) const;
    CTRVEKBiquadState& filterState(int c) const;
    CTRVEKEnvelopeState& envelopeState() const;
    // The handles of those state blocks.
    int32_t filterStateHandle(int c) const;
    int32_t envelopeStateHandle() const;
    // Whether next reads this band's output, with the same count and channels.
    bool isFollowedBy(const CTRVEKDynamicBandJobs& next) const;
    // Whether this band's output has a holder besides its blends and the next band's jobs that read it.
    bool isReadOutside(const CTRVEKContext& context) const;
};

} // namespace zul
