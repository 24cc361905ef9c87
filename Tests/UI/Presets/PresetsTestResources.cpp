/*
 * Gives the shared UI test support the embedded resources for the presets tests.
 */
#include "UI/Params/Base/UIParamsTestSupport.h"

#include "uiPresetsTestResources.h"

namespace zul::uiparams_test {

const CEmbeddedResource* uiParamsTestResourceTable()
{
    return uiPresetsTestResources;
}

} // namespace zul::uiparams_test
