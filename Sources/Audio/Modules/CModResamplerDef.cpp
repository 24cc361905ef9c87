#include "Audio/Modules/CModResamplerDef.h"

#include "Audio/Modules/CModResampler.h"
#include "Core/CError.h"

namespace zul {

CError* CModResamplerDef::init()
{
    if (CError* error = CAudioProcessDefBase::init())
        return ZUL_ERROR_PASS(error, fullName());
    // Without the flag the instance brings the rate down: one line in the log says so.
    m_isUpsampler = getAttrBool(CString("is-upsampler"), false);
    return nullptr;
}

CAudioProcessBase* CModResamplerDef::newProcess()
{
    return new CModResampler;
}

} // namespace zul
