#pragma once

#include <cstdint>

namespace zul {

// A named run of image numbers of a set: image i of the range is image
// first + i of the set; last is inclusive.
struct CImageRange {
    int32_t first = 0;
    int32_t last = 0;
};

} // namespace zul
