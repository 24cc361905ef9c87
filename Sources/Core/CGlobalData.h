#pragma once

#include "Core/CApplicationData.h"

namespace zul {

// The application-data store shared by all of the maker's plug-ins.
class CGlobalData : public CApplicationData {
public:
    CGlobalData();

    // The store of the process, built with the process-wide state.
    static CGlobalData& instance();
};

} // namespace zul
