#pragma once

#include "Audio/Viz/CAudioVizData.h"
#include "Core/CString.h"

namespace zul {

// A short text with a number.
class CAudioVizDataInfo : public CAudioVizData {
public:
    CAudioVizDataInfo() : CAudioVizData(kKindInfo) {}

    CError* save(COutputStream& stream) const override;
    CError* load(CInputStream& stream) override;
    // Null when memory ran out; the text keeps its character width.
    static CAudioVizDataInfo* copyOf(const CAudioVizDataInfo& source);

    CString text;
    int32_t value = 0;
};

} // namespace zul
