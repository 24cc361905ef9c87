#pragma once

#include "Audio/Processes/CAudioProcessContainer.h"
#include "Audio/Processes/CAudioProcessMBBand.h"
#include "Audio/Processes/CAudioProcessParamRef.h"
#include "Core/CArray.h"
#include "Core/CPtrArray.h"
#include "Core/CString.h"

#include <cstdint>

namespace zul {

class CAudioProcessDefBase;

// Splits every input port into frequency bands with small processes made
// from the definition's split definitions (multiband-lp, and optionally
// multiband-hp and multiband-pre) and runs one process of the definition
// itself per band, with the band number as its element index. The band
// processes serve the container's connections, so the destinations sum the
// bands. Band count and crossovers are parameters: bands come and go at the
// start of a step while audio runs.
//
// With an hp definition the split is a cascade (each band's hp output is the
// next band's input, the highest band takes what the last hp passed);
// without one every band low-passes the raw input in parallel.
class CAudioProcessMB : public CAudioProcessContainer {
public:
    // A bound on the bands, far above any crossover list a description
    // holds, so that damaged values cannot build processes without end.
    static constexpr int32_t kMaxBands = 64;

    ~CAudioProcessMB() override;

    CError* init() override;
    void prepare() override;
    void processBlock() override;

    // ---- state (diagnostics and tests)

    int32_t bandCount() const { return m_bands.count(); }
    const CAudioProcessMBBand& band(int32_t index) const { return *m_bands[index]; }

private:
    int32_t wantedBandCount() const;
    void updatePortFlags();
    void syncBandPorts(CAudioProcessMBBand& band, bool isLast, const CArray<uint8_t, 8>& flags, bool wiring);
    void wireBandPort(CAudioProcessMBBand& band, int32_t port, bool isLast);
    void unwireBandPort(CAudioProcessMBBand& band, int32_t port);
    void unwireBand(CAudioProcessMBBand& band);
    void setBandCount(int32_t count);
    void appendBand(int32_t count);
    void rebuildRunList();

    CAudioProcessBase* makeSplit(CAudioProcessDefBase* def, const CString& name, int32_t element);
    // Into port of destination: from the container's input port, or from source's output.
    void feed(CAudioProcessBase* source, int32_t inputPort, CAudioProcessBase* destination, int32_t port);
    static CAudioProcessBase* at(const CPtrArray<CAudioProcessBase, 2>& list, int32_t port);
    static void put(CPtrArray<CAudioProcessBase, 2>& list, int32_t port, CAudioProcessBase* process);

    CString m_lpName;
    CString m_hpName;
    CString m_preName;
    CString m_bandName;
    CAudioProcessParamRef m_freqRef;
    CAudioProcessParamRef m_countRef;
    CArray<uint8_t, 8> m_portFlags;
    CPtrArray<CAudioProcessMBBand, 4> m_bands;
    CAudioProcessDefBase* m_preDef = nullptr;
    CAudioProcessDefBase* m_lpDef = nullptr;
    CAudioProcessDefBase* m_hpDef = nullptr;
};

} // namespace zul
