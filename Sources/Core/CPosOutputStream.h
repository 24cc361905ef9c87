#pragma once

#include "Core/COutputStream.h"

namespace zul {

// An output stream with a write position and a known size.
class CPosOutputStream : public COutputStream {
public:
    virtual CError* getPosition(int64_t& position) = 0;
    virtual CError* setPosition(int64_t position) = 0;
    virtual CError* getSize(int64_t& size) = 0;
};

} // namespace zul
