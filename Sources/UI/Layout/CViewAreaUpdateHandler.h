#pragma once

#include "Core/CString.h"
#include "UI/Layout/CRectD.h"

namespace zul {

class CError;

// What a view's area reports back to it: the rectangles the update pass
// computed, and requests to measure its content again.
class CViewAreaUpdateHandler {
public:
    // Trace lines are kept within the log's 1024-byte line buffer.
    static constexpr int kMaxTraceLine = 1023;

    virtual ~CViewAreaUpdateHandler() = default;

    // Base: one trace line when isDebug is set.
    virtual CError* handleViewAreaUpdate(const CRectD& total, const CRectD& clip);
    // Base: keeps the compact size the attributes or the automatic rules gave.
    virtual CError* updateCompactSize() { return nullptr; }

    // The trace line the base delivery writes, the name cut to fit the line.
    CString traceLine(const CRectD& total, const CRectD& clip) const;

    bool isDebug = false;
    CString traceName;
};

} // namespace zul
