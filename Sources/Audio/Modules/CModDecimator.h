#pragma once

#include "Audio/Processes/CAudioProcessBase.h"

#include <cstdint>

namespace zul {

class CAudioDelayLine;
struct CTRVEKKernel;

// Halves the sample rate of every channel of its main port by keeping every
// second sample, with no filtering of its own (the resampler puts an
// anti-aliasing filter before it). The phase carries across chunks of any
// size, so the output is exactly every second input sample. An odd
// incoming latency is first made even by one sample of delay per channel,
// so the announced latency, L/2 rounded up, is the true one.
class CModDecimator : public CAudioProcessBase {
public:
    static constexpr int32_t kDelayPiece = 512;

    ~CModDecimator() override;

    CError* init() override;
    void reset() override;
    void prepare() override;
    void processBlock() override;

    // Output samples that n input samples give at phase (0 or 1), and the phase after them.
    static int32_t outputsFor(int32_t n, int32_t phase) { return (n - phase + 1) / 2; }
    static int32_t phaseAfter(int32_t n, int32_t phase) { return phase + 2 * outputsFor(n, phase) - n; }

    int32_t phase() const { return m_phase; }
    int32_t delayLineCount() const { return m_lineCount; }
    const CAudioDelayLine* delayLine(int32_t index) const { return m_lines[index]; }

private:
    void deleteDelayLines();
    void createDelayLines(int32_t count);
    // The input of channel k, delayed when the channel has a line (a buffer the caller releases).
    int32_t delayedInput(int32_t k, int32_t input, int32_t n);

    const CTRVEKKernel* m_kernels[2] = {};
    int32_t m_phase = 0;
    CAudioDelayLine* m_lines[kMaxOutputChannels] = {};
    int32_t m_lineCount = 0;
};

} // namespace zul
