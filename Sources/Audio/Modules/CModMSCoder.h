#pragma once

#include "Audio/Modules/CModMSPairing.h"
#include "Audio/Processes/CAudioProcessBase.h"

#include <cstdint>

namespace zul {

struct CTRVEKKernel;

// Turns pairs of channels into mid and side signals (encoder) or back
// (decoder): the pair table, one assignment per internal channel, says
// which channels pair up; every other channel passes through by reference.
// Works on the channels of its main port and keeps no signal state, so a
// change of the table or of the mode applies from the next step on.
class CModMSCoder : public CAudioProcessBase {
public:
    // Parameter keys of the definition's allocations.
    static constexpr int32_t kParamPairs = 0;
    static constexpr int32_t kParamMode = 1;
    static constexpr int32_t kParamBypass = 2;

    CModMSCoder() { allowPassInputThrough(PassThrough::everyLayout); }

    void bindParams() override;
    void prepare() override;
    // No channel of any layout pairs up (every assignment none, or bypassed).
    bool passesInputThrough() const override { return m_pairsNone; }
    void processBlock() override;
    void collectHotLines(CAudioProcessHotLines& lines) const override;

    // Rebuilds the pairs and the pass-through list from the parameters.
    void computePairs();

    const CModMSPairing& pairing() const { return m_pairing; }
    bool isDecoder() const;

private:
    void updateKernel();
    void forwardUnpaired(const CAudioProcessPort& port, int32_t n);
    void codePair(const CAudioProcessPort& port, const CModMSPairRecord& pair, int32_t n);

    const CAudioProcessParamRef* m_pairsView = nullptr;
    const CAudioProcessParamRef* m_modeView = nullptr;
    const CAudioProcessParamRef* m_bypassView = nullptr;
    uint32_t m_pairsChanged = 0;
    uint32_t m_modeChanged = 0;
    uint32_t m_bypassChanged = 0;
    const CTRVEKKernel* m_pairKernel = nullptr;
    // Set by computePairs: no assignment pairs a channel, whatever the layout.
    bool m_pairsNone = false;
    CModMSPairing m_pairing;
};

} // namespace zul
