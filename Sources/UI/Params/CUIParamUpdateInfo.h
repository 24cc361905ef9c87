#pragma once

#include <cstdint>

namespace zul {

class CUIParam;

// What a registry-mode owner hears of a registered parameter's change: the
// changed elements (0, 0: everything), the parameter and its registered id.
struct CUIParamUpdateInfo {
    int32_t first = 0;
    int32_t count = 0;
    CUIParam* param = nullptr;
    int32_t id = -1;
};

} // namespace zul
