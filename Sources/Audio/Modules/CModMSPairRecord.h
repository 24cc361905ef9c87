#pragma once

#include <cstdint>

namespace zul {

// One complete mid/side pair: the input positions (on the coder's main port)
// of its first and second channel and their channel indices.
struct CModMSPairRecord {
    // k - 1 for the assignment MSk.
    int32_t pairNumber;
    int32_t firstPosition;
    int32_t secondPosition;
    int32_t firstChannel;
    int32_t secondChannel;
};

} // namespace zul
