#pragma once

#include <cstdint>

namespace zul {

// What a UI parameter needs of the editor's group selector: the current
// parameter group when it starts. Changes arrive as the selector's event
// "group-change" with the new group in "index".
class CParamGroupSource {
public:
    virtual ~CParamGroupSource() = default;
    virtual int32_t currentGroupIndex() const = 0;
};

} // namespace zul
