#pragma once

#include "Core/CLog.h"
#include "Core/CObject.h"
#include "Core/CString.h"

namespace zul {

// A log line about an object: the text, then " // " and the object's full
// name when it has one.
inline void writeObjectLogLine(CString line, const CObject& object)
{
    if (!object.fullName().isEmpty()) {
        line.append(" // ");
        line.append(object.fullName());
    }
    writeLogLine(line);
}

} // namespace zul
