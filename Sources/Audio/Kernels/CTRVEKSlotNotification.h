#pragma once

#include <cstdint>

namespace zul {

// A slot's release notification: read only while some slot is armed, so kept
// out of the slot table that every job reads (CTRVEKSlot).
struct CTRVEKSlotNotification {
    // The next job that has the slot as an argument sets both bytes to 1, once.
    bool armed;
    uint8_t* targetA;
    uint8_t* targetB;
};

} // namespace zul
