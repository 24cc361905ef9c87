#pragma once

#include <cstdint>

namespace zul {

// What host parameters call to tell the host that a parameter changed inside
// the plug-in; the instance wrapper answers it.
class CAudioExtParamHostBridge {
public:
    virtual ~CAudioExtParamHostBridge() = default;
    virtual void automate(int32_t hostIndex, double normalizedValue) = 0;
};

} // namespace zul
