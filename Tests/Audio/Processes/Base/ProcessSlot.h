#pragma once

#include "Audio/Processes/CAudioProcessBase.h"

namespace zul::test {

// Owns what createProcess puts into it; the process is let go of its wiring first.
struct ProcessSlot {
    ProcessSlot() = default;
    ProcessSlot(const ProcessSlot&) = delete;
    ProcessSlot& operator=(const ProcessSlot&) = delete;
    ~ProcessSlot() { clear(); }
    void clear()
    {
        if (process)
            process->disconnectAll();
        delete process;
        process = nullptr;
    }
    CAudioProcessBase* process = nullptr;
};

} // namespace zul::test
