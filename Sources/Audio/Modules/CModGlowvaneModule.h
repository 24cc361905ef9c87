#pragma once

#include "Audio/Kernels/CTRVEKBufferHandle.h"
#include "Audio/Processes/CAudioModule.h"

#include <cstdint>

namespace zul {

class CTRVEKContext;
struct CTRVEKKernel;

// One channel of the saturation. Every update writes a fresh parameter block
// (the feed path starts from 0); without a channel on port 1 the input is
// passed on unchanged.
class CModGlowvaneModule : public CAudioModule {
public:
    static constexpr int32_t kParamCount = 13;

    ~CModGlowvaneModule() override;

    void regParams() override;
    void update();
    void submitJobs(int32_t n);
    // The feed path back to 0, coefficients kept.
    void clear();

    int32_t blockHandle() const { return m_block; }
    bool hasSideInput() const { return m_sideInput != nullptr; }
    bool feedsForward() const { return m_feedsForward; }

private:
    // ratio-a, ratio-b, knee-a, knee-b, bias-I, bias-V, gain-I, gain-V,
    // auto-gain-point, feed-freq, feed-freq-inv, type, makeup-gain.
    CAudioModuleValue m_params[kParamCount];
    CTRVEKContext* m_blockContext = nullptr;
    int32_t m_block = CTRVEKBufferHandle::kNone;
    CAudioProcessChunkHead* const* m_sideInput = nullptr;
    bool m_feedsForward = false;

    void releaseBlock();
};

} // namespace zul
