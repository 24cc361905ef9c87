/*
 * Ties the tags ui:knob and ui:knob-labels to their classes, in a table closed by an end marker.
 */
#include "UI/Controls/Knobs/KnobsCreators.h"

#include "UI/Controls/Knobs/CKnob.h"
#include "UI/Controls/Knobs/CKnobLabels.h"

namespace zul {

const CCreatorRecord kKnobsCreators[] = {
    ZUL_CREATOR("ui:knob", CKnob),
    ZUL_CREATOR("ui:knob-labels", CKnobLabels),
    ZUL_CREATOR_TABLE_END,
};

} // namespace zul
