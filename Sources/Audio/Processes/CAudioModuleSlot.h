#pragma once

#include "Audio/Processes/CAudioModuleFadeBuffer.h"
#include "Core/Allocator.h"
#include "Core/CArray.h"

#include <cstdint>

namespace zul {

class CAudioModule;

// One module position of a terminal: idle (its module only) or
// crossfading from the previous module to the current one, possibly with
// a further change waiting for the fade to end.
class CAudioModuleSlot : public CBlockAllocated {
public:
    CAudioModuleSlot() = default;
    CAudioModuleSlot(const CAudioModuleSlot&) = delete;
    CAudioModuleSlot& operator=(const CAudioModuleSlot&) = delete;

    // Releases the fade buffers, last first, and forgets them.
    void releaseFadeBuffers();
    // releaseFadeBuffers, then deletes the fading module and the module.
    void destroy();

    CAudioModule* module = nullptr;
    CAudioModule* fadingModule = nullptr;
    bool crossFading = false;
    // Set by the terminal's timed flag when the fade has run its length.
    bool fadeDone = false;
    bool changePending = false;
    // Samples of the running fade still to come from the fading module alone, then crossfaded.
    int32_t delayLeft = 0;
    int32_t fadeLeft = 0;
    CArray<CAudioModuleFadeBuffer, 2> fadeBuffers;
};

} // namespace zul
