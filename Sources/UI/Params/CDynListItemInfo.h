#pragma once

#include <cstdint>

namespace zul {

// What a dynamic list recorded about one item it produced: the value that
// choosing it stands for, and whether it is listed but cannot be chosen now.
struct CDynListItemInfo {
    bool notAvailable = false;
    int32_t value = -1;
};

} // namespace zul
