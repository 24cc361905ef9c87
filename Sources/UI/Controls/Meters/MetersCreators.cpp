/*
 * Pairs four tags with the classes they stand for in one constant table; a further row belongs at
 * its sorted place before the end marker.
 */
#include "UI/Controls/Meters/MetersCreators.h"

#include "UI/Controls/Meters/CLevelMeter.h"
#include "UI/Controls/Meters/CLevelMeterBase.h"
#include "UI/Controls/Meters/CLevelMeterListener.h"
#include "UI/Controls/Meters/CSampleRateMonitor.h"

namespace zul {

const CCreatorRecord kMetersCreators[] = {
    ZUL_CREATOR("ui:level-meter", CLevelMeter),
    ZUL_CREATOR("ui:level-meter-base", CLevelMeterBase),
    ZUL_CREATOR("ui:level-meter-listener", CLevelMeterListener),
    ZUL_CREATOR("ui:sample-rate-monitor", CSampleRateMonitor),
    ZUL_CREATOR_TABLE_END,
};

} // namespace zul
