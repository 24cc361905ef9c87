#include "Audio/Modules/CModLatencyUniformerDef.h"

#include "Audio/Modules/CModLatencyUniformer.h"
#include "Core/CError.h"

namespace zul {

CError* CModLatencyUniformerDef::init()
{
    if (CError* error = CAudioModuleDef::init())
        return ZUL_ERROR_PASS(error, fullName());
    parseLatencies(getAttrString(CString("latencies")));
    return nullptr;
}

CAudioProcessBase* CModLatencyUniformerDef::newProcess()
{
    return new CModLatencyUniformer;
}

} // namespace zul
