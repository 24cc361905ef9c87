#pragma once

#include "Audio/Modules/CModVizPostQueue.h"
#include "Audio/Modules/CModVizPostRecord.h"

#include <cstdint>

namespace zul {

class CTRVEKContext;
struct CTRVEKKernel;

// The measuring side of a level meter instance: its meter state and peak
// window in kernel-context slots, the cutting of each processing step into
// pieces at the posting points, and the queue of value pairs waiting to be
// posted. The module decides what is measured (kind, times) and builds the
// posted items; this class keeps the counting, so that a step always advances
// and every pair of a step carries the time of the step's end.
class CModMeterEngine {
public:
    enum Kind { kPlain, kDifference, kCompression };

    // What a restart measures with (times in seconds).
    struct Settings {
        double peakTime = 1.0;
        double integrationTime = 0.15;
        double releaseTime = 0.0;
        double biasTime = 1.0;
        bool useBias = false;
    };

    CModMeterEngine() = default;
    ~CModMeterEngine();
    CModMeterEngine(const CModMeterEngine&) = delete;
    CModMeterEngine& operator=(const CModMeterEngine&) = delete;

    // Chooses the kernels and start value of the kind and the items per
    // second (any value: CModVizTiming makes it usable); measuring stops until
    // the next restart.
    void configure(Kind kind, double frameRate);
    // Empties the queue, restarts the posting counter and the clock (the
    // process time less the input latency) and sets the state up afresh.
    void restart(CTRVEKContext& context, double sampleRate, double processTime, int32_t inputLatency,
                 const Settings& settings);
    // The module's reset: the queue emptied and, once measuring, a restart with the last settings.
    void reset(double processTime, int32_t inputLatency);
    // (Re)creates and initialises the meter state and the peak window.
    void setupState();

    // Cuts a step of n samples at the posting points, advancing the clock, and
    // calls processPiece(postNow) for each piece (pieceCount samples at pieceOffset).
    template <class Piece> void runStep(int32_t n, Piece&& processPiece)
    {
        m_pieceOffset = 0;
        while (n > 0) {
            const int32_t t = m_postCountdown;
            const bool postNow = n >= t;
            m_pieceCount = postNow ? t : n;
            m_postCountdown = postNow ? m_postInterval : t - n;
            m_stampTime += m_pieceCount / m_sampleRate;
            processPiece(postNow);
            m_pieceOffset += m_pieceCount;
            n -= m_pieceCount;
        }
    }
    // Schedules the kernel job of the current piece on inputs a and b (b for
    // the difference kind; handles of the step's chunks, kNone when absent);
    // with postNow the job also writes one value pair, scaled by gain, into a
    // new queued record.
    void processPiece(bool postNow, int32_t a, int32_t b, double gain);
    // Hands each written value pair to take(values, stampTime), oldest first.
    template <class Take> void takeReady(Take&& take)
    {
        if (!m_hasReadyPost)
            return;
        m_hasReadyPost = 0;
        m_queue.takeReady([&](CModVizPostRecord& record) { take(valuesOf(record), m_stampTime); });
    }

    // The levels an item reports for a posted pair: the pair, its second value
    // times peakGain; inverted, the reciprocals (peakGain over the second).
    // A reciprocal is taken of at least kSmallestInvertedValue (-300 dB), so
    // a silent input reads +300 dB instead of an infinity.
    static constexpr double kSmallestInvertedValue = 1e-15;
    static void reportedLevels(const double* values, bool inverted, double peakGain, double& level1, double& level2);

    bool isActive() const { return m_isActive; }
    Kind kind() const { return m_kind; }
    double frameRate() const { return m_frameRate; }
    double initValue() const { return m_initValue; }
    int32_t postInterval() const { return m_postInterval; }
    int32_t postCountdown() const { return m_postCountdown; }
    int32_t frameLength() const { return m_frameLength; }
    int32_t windowLength() const { return m_windowLength; }
    int32_t pieceCount() const { return m_pieceCount; }
    int32_t pieceOffset() const { return m_pieceOffset; }
    double stampTime() const { return m_stampTime; }
    int32_t stateBuffer() const { return m_stateBuffer; }
    int32_t windowBuffer() const { return m_windowBuffer; }
    const CModVizPostQueue& queue() const { return m_queue; }

private:
    const double* valuesOf(const CModVizPostRecord& record) const;
    void releaseBuffers();

    CTRVEKContext* m_context = nullptr;
    Kind m_kind = kPlain;
    const CTRVEKKernel* m_mainKernel = nullptr;
    const CTRVEKKernel* m_postKernel = nullptr;
    double m_initValue = 0.0;
    double m_frameRate = 30.0;
    double m_sampleRate = 44100.0;
    Settings m_settings;
    bool m_isActive = false;
    uint8_t m_hasReadyPost = 0;
    int32_t m_postInterval = 32;
    int32_t m_postCountdown = 32;
    int32_t m_frameLength = 1;
    int32_t m_windowLength = 1;
    int32_t m_pieceCount = 0;
    int32_t m_pieceOffset = 0;
    double m_stampTime = 0.0;
    int32_t m_stateBuffer = -1;
    int32_t m_windowBuffer = -1;
    CModVizPostQueue m_queue;
};

} // namespace zul
