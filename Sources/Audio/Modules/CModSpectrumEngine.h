#pragma once

#include "Audio/Modules/CModVizPostQueue.h"
#include "Audio/Modules/CModVizPostRecord.h"

#include <cstdint>

namespace zul {

class CAudioVizDataSpectrum;
class CAudioVizValuePool;
class CTRVEKContext;
class CTRVEKRealDFT;
struct CTRVEKKernel;

// The analysing side of a spectrum analyser instance: the ring of the latest
// block, the hop countdown, the Hann-windowed real FFT of every hop folded
// into a primary and an optional secondary accumulator, and the snapshots of
// the accumulators queued for posting at most once per display frame.
class CModSpectrumEngine {
public:
    // Averaging types ("RT Avg;Max;Avg;RT Max").
    enum Type { kRealTimeAverage = 0, kMaximum = 1, kAverage = 2, kRealTimeMaximum = 3 };
    // The parameters in their registration order.
    enum Param { kBlockSize, kOverlap, kAvgTime, kType, kReset, kSecType, kSecEnable, kParamCount };

    // One update: the value of every parameter and which of them changed.
    struct Update {
        double values[kParamCount] = {5.0, 0.5, 0.3, 0.0, 0.0, 0.0, 0.0};
        bool changed[kParamCount] = {};
        bool full = false;
    };

    CModSpectrumEngine() = default;
    ~CModSpectrumEngine();
    CModSpectrumEngine(const CModSpectrumEngine&) = delete;
    CModSpectrumEngine& operator=(const CModSpectrumEngine&) = delete;

    // The module's configure: no secondary spectrum until a parameter enables it.
    void configure() { m_secondaryEnabled = false; }
    // Applies changed parameters: a new block size, type, secondary switch,
    // reset request, or secondary type while the secondary is on restarts the
    // analysis; overlap and averaging time only recompute the hop and the
    // coefficient. The clock always follows the process time.
    void update(CTRVEKContext& context, double sampleRate, double processTime, double vizFps, const Update& u);
    // The module's reset: a fresh analysis that keeps the countdown, the clock and the posting time.
    void reset(double processTime);
    // Collects n samples of the input chunk at handle in, analysing at every hop.
    void analyseStep(int32_t n, int32_t in);
    // Hands each written snapshot to take(record), oldest first; fill an item with fillItem.
    template <class Take> void takeReady(Take&& take)
    {
        if (!m_hasReadyPost)
            return;
        m_hasReadyPost = 0;
        m_queue.takeReady(take);
    }
    // The item of a ready record (values, rate, block size, type, time value);
    // false when no memory was left for the values.
    bool fillItem(CAudioVizDataSpectrum& item, const CModVizPostRecord& record) const;
    // Seconds since the accumulation started for the accumulating types, else the averaging time.
    double timeValue(const CModVizPostRecord& record) const;

    int32_t fftOrder() const { return m_fftOrder; }
    int32_t blockSize() const { return m_blockSize; }
    int32_t binCount() const { return m_binCount; }
    int32_t hop() const { return m_hop; }
    int32_t hopCountdown() const { return m_hopCountdown; }
    double avgCoef() const { return m_avgCoef; }
    double avgTime() const { return m_avgTime; }
    double clock() const { return m_clock; }
    double lastPostTime() const { return m_lastPostTime; }
    double accumulationStart() const { return m_accumulationStart; }
    double postPeriod() const { return m_postPeriod; }
    double windowScale() const { return m_windowScale; }
    int32_t primaryType() const { return m_primaryType; }
    int32_t secondaryType() const { return m_secondaryType; }
    bool secondaryEnabled() const { return m_secondaryEnabled; }
    int32_t avgCount() const { return m_avgCount; }
    int32_t secAvgCount() const { return m_secAvgCount; }
    int32_t ringPos() const { return m_ringPos; }
    int32_t ringBuffer() const { return m_ringBuffer; }
    int32_t accBuffer() const { return m_accBuffer; }
    int32_t secAccBuffer() const { return m_secAccBuffer; }
    const CTRVEKRealDFT* fftObject() const { return m_fftObject; }
    const CModVizPostQueue& queue() const { return m_queue; }
    const CAudioVizValuePool* valuePool() const { return m_valuePool; }
    // Restarts so far (for tests and diagnostics).
    int32_t restartCount() const { return m_restarts; }

private:
    void restart(double processTime);
    void releaseAnalysis();
    void setupAnalysis();
    int32_t newClearedBuffer(int32_t count);
    void copyIntoRing(int32_t in, int32_t m);
    void analyse();
    void fold(int32_t acc, int32_t frame, int32_t type, int32_t& count);
    bool isFinite(int32_t acc) const;
    // Clears the ring and the accumulators after an analysis that left no number in them.
    void startAgain();
    void snapshot(int32_t acc, int32_t count, bool secondary);
    static const CTRVEKKernel& foldKernel(int32_t type);

    CTRVEKContext* m_context = nullptr;
    double m_sampleRate = 44100.0;
    double m_vizFps = 30.0;
    int32_t m_fftOrder = 11;
    int32_t m_blockSize = 2048;
    int32_t m_binCount = 1025;
    double m_hopFraction = 0.5;
    double m_avgTime = 0.3;
    double m_lastPostTime = 0.0;
    double m_clock = 0.0;
    double m_accumulationStart = 0.0;
    double m_postPeriod = 1.0 / 30.0;
    int32_t m_primaryType = 0;
    bool m_secondaryEnabled = false;
    int32_t m_secondaryType = 0;
    uint8_t m_hasReadyPost = 0;
    CTRVEKRealDFT* m_fftObject = nullptr;
    int32_t m_hop = 1024;
    int32_t m_hopCountdown = 1024;
    int32_t m_ringPos = 0;
    double m_avgCoef = 0.0;
    double m_windowScale = 0.0;
    int32_t m_ringBuffer = -1;
    int32_t m_accBuffer = -1;
    int32_t m_secAccBuffer = -1;
    int32_t m_avgCount = 0;
    int32_t m_secAvgCount = 0;
    int32_t m_restarts = 0;
    CModVizPostQueue m_queue;
    // Blocks of m_binCount values for the posted items.
    CAudioVizValuePool* m_valuePool = nullptr;
};

} // namespace zul
