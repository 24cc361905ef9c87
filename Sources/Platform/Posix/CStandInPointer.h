#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zul {

// The native stand-in of the pointer's display counter: the counter as
// ShowCursor keeps it (0 at start, shown while not negative) and every call
// in order ("ShowCursor 0", "ShowCursor 1"). UI thread only, as in the
// product; tests reset it between cases.
class CStandInPointer {
public:
    static CStandInPointer& instance();
    void reset();

    int32_t displayCount = 0;
    std::vector<std::string> calls;
};

} // namespace zul
