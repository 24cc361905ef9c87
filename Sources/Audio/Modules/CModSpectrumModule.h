#pragma once

#include "Audio/Modules/CModSpectrumEngine.h"
#include "Audio/Processes/CAudioModule.h"

#include <cstdint>

namespace zul {

class CAudioVizSink;
struct CAudioVizNamedItem;

// One channel of a spectrum analyser: power spectra of the channel, posted
// as CAudioVizDataSpectrum items under the process's full name (primary)
// and that name followed by "-sec" (secondary).
class CModSpectrumModule : public CAudioModule {
public:
    void regParams() override;
    void configure();
    void update();
    void submitJobs(int32_t n);
    // The terminal's reset: a fresh analysis for a module that analyses.
    void restartAnalysis();

    const CModSpectrumEngine& engine() const { return m_engine; }
    CAudioVizNamedItem* vizItem() const { return m_vizItem; }
    CAudioVizNamedItem* vizItemSec() const { return m_vizItemSec; }

private:
    void postReady();

    CModSpectrumEngine m_engine;
    CAudioModuleValue m_params[CModSpectrumEngine::kParamCount];
    CAudioVizSink* m_sink = nullptr;
    CAudioVizNamedItem* m_vizItem = nullptr;
    CAudioVizNamedItem* m_vizItemSec = nullptr;
};

} // namespace zul
