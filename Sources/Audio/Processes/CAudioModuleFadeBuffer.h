#pragma once

#include <cstdint>

namespace zul {

class CTRVEKContext;

// The crossfade curve of one output channel of a slot while it fades.
struct CAudioModuleFadeBuffer {
    CTRVEKContext* context;
    // A buffer of one CTRVEKCrossfadeState, or CTRVEKBufferHandle::kNone.
    int32_t handle;
};

} // namespace zul
