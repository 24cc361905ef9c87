/*
 * Gives the test suite's startup access to the embedded resource array.
 */
#include "UI/Params/Base/UIParamsTestSupport.h"

#include "uiParamsTestResources.h"

namespace zul::uiparams_test {

const CEmbeddedResource* uiParamsTestResourceTable()
{
    return uiParamsTestResources;
}

} // namespace zul::uiparams_test
