#pragma once

#include "Core/Allocator.h"

#include <cstdint>

namespace zul {

class CError;
class CInputStream;
class COutputStream;

// One typed value of a string or raw parameter. Parameter values name items by
// identifier within their CAudioParamData.
class CAudioParamDataItem : public CBlockAllocated {
public:
    // Type codes as they are stored.
    static constexpr int32_t kTypeString = 1;
    static constexpr int32_t kTypeRaw = 2;

    virtual ~CAudioParamDataItem() = default;

    virtual CAudioParamDataItem* clone() const = 0;
    // The item's data, not its type code.
    virtual CError* save(COutputStream& stream) const = 0;
    virtual CError* load(CInputStream& stream) = 0;
    virtual int32_t getType() const = 0;
};

} // namespace zul
