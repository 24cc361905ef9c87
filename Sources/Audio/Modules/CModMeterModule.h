#pragma once

#include "Audio/Modules/CModMeterEngine.h"
#include "Audio/Modules/CModStatsModule.h"

#include <cstdint>

namespace zul {

struct CAudioVizNamedItem;

// One channel of a level meter: plain (RMS level and peak), difference
// (RMS of port 0 over RMS of port 1) or compression (minima, optionally
// relative to the long-term level), posted at the display rate as
// CAudioVizDataMeter items under the process's full name.
class CModMeterModule : public CModStatsModule {
public:
    enum Param {
        kPeakTime,
        kRmsTime,
        kGain,
        kBiasTime,
        kUseBias,
        kRelease,
        kPeakGain,
        kRmsTime2,
        kRelease2,
        kUseTime2,
        kParamCount
    };

    void regParams() override;
    void configure();
    void update();
    void submitJobs(int32_t n);
    // The terminal's reset: the queue emptied and, once measuring, a fresh start.
    void restartMeasuring();

    void setupState() override;
    void processPiece(bool postNow) override;
    CAudioVizDataMeter* createVizData(const double* values) override;

    const CModMeterEngine& engine() const { return m_engine; }
    CAudioVizNamedItem* vizItem() const { return m_vizItem; }
    double gainFactor() const { return m_gainFactor; }
    double peakGainFactor() const { return m_peakGainFactor; }
    bool isInverted() const { return m_isInverted; }

private:
    CModMeterEngine::Settings settings() const;
    int32_t secondHandle() const;
    void postReady();

    CModMeterEngine m_engine;
    CAudioVizNamedItem* m_vizItem = nullptr;
    CAudioModuleValue m_params[kParamCount];
    bool m_isInverted = false;
    double m_gainFactor = 1.0;
    double m_peakGainFactor = 1.0;
    // The port-1 link that feeds B of the difference kind, or null.
    CAudioProcessChunkHead* const* m_secondInput = nullptr;
    // Without a port-1 link, B is the module's second channel when it has one.
    bool m_secondChannel = false;
};

} // namespace zul
