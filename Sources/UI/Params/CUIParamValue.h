#pragma once

#include <cstdint>

namespace zul {

// The components of one parameter element as the editor handles them: a
// parameter uses the first 1 to 4 (its component count), the others stay 0.
// Passed by value.
struct CUIParamValue {
    static constexpr int32_t kMaxComponents = 4;

    double components[kMaxComponents] = {0.0, 0.0, 0.0, 0.0};

    double& operator[](int32_t index) { return components[index]; }
    double operator[](int32_t index) const { return components[index]; }
};

} // namespace zul
