#pragma once

#include "Core/CApplicationData.h"

namespace zul {

// The application-data store of this product alone.
class CLocalData : public CApplicationData {
public:
    CLocalData();

    // The store of the process, built with the process-wide state.
    static CLocalData& instance();
};

} // namespace zul
