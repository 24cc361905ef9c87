#pragma once

#include "Audio/Processes/CAudioModule.h"

#include <cstdint>

namespace zul {

// The magnitude of its channels, sample by sample (-0.0 gives +0.0).
class CModAbsModule : public CAudioModule {
public:
    void submitJobs(int32_t n);
};

} // namespace zul
