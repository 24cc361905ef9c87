#pragma once

#include "Core/Allocator.h"
#include "Core/CArray.h"
#include "Core/CPtrArray.h"

#include <cstdint>

namespace zul {

class CAudioProcessBase;

// One frequency band of a multiband process: the split processes that make
// its signal, by input port number (null where a port has none of a kind),
// and the band's own process. The owner unwires them before deleting them.
class CAudioProcessMBBand : public CBlockAllocated {
public:
    explicit CAudioProcessMBBand(int32_t index) : index(index) {}
    ~CAudioProcessMBBand();
    CAudioProcessMBBand(const CAudioProcessMBBand&) = delete;
    CAudioProcessMBBand& operator=(const CAudioProcessMBBand&) = delete;

    int32_t index;
    // By port number: 1 while the band is wired for that port.
    CArray<uint8_t, 8> portFlags;
    CPtrArray<CAudioProcessBase, 2> pre;
    CPtrArray<CAudioProcessBase, 2> lp;
    CPtrArray<CAudioProcessBase, 2> hp;
    CAudioProcessBase* process = nullptr;
};

} // namespace zul
