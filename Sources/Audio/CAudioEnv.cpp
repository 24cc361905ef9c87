#include "Audio/CAudioEnv.h"

#include "Core/CError.h"

namespace zul {

CError* CAudioEnv::init()
{
    if (CError* error = CObject::init())
        return ZUL_ERROR_PASS(error, fullName());
    vizFps = getAttrDouble(CString("viz-fps"), 0.0);
    return nullptr;
}

} // namespace zul
