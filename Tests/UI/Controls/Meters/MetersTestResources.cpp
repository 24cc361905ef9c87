/*
 * Gives the shared UI parameter fixture the resource table of the meter tests.
 */
#include "UI/Params/Base/UIParamsTestSupport.h"

#include "metersTestResources.h"

namespace zul::uiparams_test {

const CEmbeddedResource* uiParamsTestResourceTable()
{
    return metersTestResources;
}

} // namespace zul::uiparams_test
