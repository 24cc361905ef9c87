#pragma once

#include "Audio/Kernels/CTRVEKBufferHandle.h"
#include "Audio/Processes/CAudioModule.h"

#include <cstdint>

namespace zul {

class CTRVEKContext;

// One channel of the dynamics envelope. Its record (settings and running
// detectors) lives in a slot of the kernel context; every update writes a
// new record and carries the running values over into it, so a settings
// change never restarts the envelope. Without a channel on port 1 the
// output is zeros: the band applies none of its filter.
class CModTavelEnvEQModule : public CAudioModule {
public:
    static constexpr int32_t kParamCount = 6;

    ~CModTavelEnvEQModule() override;

    void regParams() override;
    void update();
    void submitJobs(int32_t n);
    // Detectors and smoothed values back to their start, settings kept.
    void clear();

    int32_t recordHandle() const { return m_record; }
    bool hasSideLink() const { return m_sideLink != nullptr; }

private:
    // invert, attack, release, dyn, envattack, envrelease.
    CAudioModuleValue m_params[kParamCount];
    CTRVEKContext* m_recordContext = nullptr;
    int32_t m_record = CTRVEKBufferHandle::kNone;
    CAudioProcessChunkHead* const* m_sideLink = nullptr;
};

} // namespace zul
