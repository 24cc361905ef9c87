/*
 * Gives the shared UI parameter test support the resource table of the history tests.
 */
#include "UI/Params/Base/UIParamsTestSupport.h"

#include "historyTestResources.h"

namespace zul::uiparams_test {

const CEmbeddedResource* uiParamsTestResourceTable()
{
    return historyTestResources;
}

} // namespace zul::uiparams_test
