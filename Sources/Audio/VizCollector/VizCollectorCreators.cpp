#include "Audio/VizCollector/VizCollectorCreators.h"

#include "Audio/VizCollector/CAudioVizCollector.h"

namespace zul {

const CCreatorRecord kVizCollectorCreators[] = {
    ZUL_CREATOR("audio:viz-collector", CAudioVizCollector),
    ZUL_CREATOR_TABLE_END,
};

} // namespace zul
