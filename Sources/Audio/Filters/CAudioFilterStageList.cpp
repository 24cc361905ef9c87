#include "Audio/Filters/CAudioFilterStageList.h"

#include "Audio/Filters/CAudioFilterStage.h"

namespace zul {

void CAudioFilterStageList::destroyStages()
{
    for (CAudioFilterStage* stage : stages)
        CAudioFilterStage::destroy(stage);
    stages.clear();
}

} // namespace zul
