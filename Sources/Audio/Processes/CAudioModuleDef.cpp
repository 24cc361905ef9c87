#include "Audio/Processes/CAudioModuleDef.h"

#include "Core/CError.h"

#include <algorithm>

namespace zul {

CError* CAudioModuleDef::init()
{
    if (CError* error = CAudioProcessDefBase::init())
        return ZUL_ERROR_PASS(error, fullName());
    const double length = getAttrDouble("xfade-length", kDefaultXfadeLength);
    // A NaN would make every crossfade endless; it counts as not convertible.
    m_xfadeLength = length == length ? std::max(length, kMinXfadeLength) : kDefaultXfadeLength;
    return nullptr;
}

} // namespace zul
