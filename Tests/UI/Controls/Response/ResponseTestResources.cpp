/*
 * Defines the hook that hands over the response tests' embedded resource table.
 */
#include "UI/Params/Base/UIParamsTestSupport.h"

#include "responseTestResources.h"

namespace zul::uiparams_test {

const CEmbeddedResource* uiParamsTestResourceTable()
{
    return responseTestResources;
}

} // namespace zul::uiparams_test
