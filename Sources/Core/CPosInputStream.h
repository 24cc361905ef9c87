#pragma once

#include "Core/CInputStream.h"

namespace zul {

// An input stream with a read position and a known size.
class CPosInputStream : public CInputStream {
public:
    virtual CError* getPosition(int64_t& position) = 0;
    virtual CError* setPosition(int64_t position) = 0;
    virtual CError* getSize(int64_t& size) = 0;
};

} // namespace zul
