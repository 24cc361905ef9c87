#pragma once

#include <cstdint>

namespace zul {

// One run of inline children: the children first..last (hidden and
// non-inline ones between them do not belong to it) and the two cells, owned
// by the parent area, that hold its extent along and across the run.
struct CViewAreaRow {
    int32_t firstChild;
    int32_t lastChild;
    uint32_t mainCell;
    uint32_t crossCell;
    float* mainValue;
    float* crossValue;
};

} // namespace zul
