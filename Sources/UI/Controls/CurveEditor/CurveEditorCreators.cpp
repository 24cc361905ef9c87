/*
 * Ties the tags of the curve editor and its layer to their classes, for creation by tag name.
 */
#include "UI/Controls/CurveEditor/CurveEditorCreators.h"

#include "UI/Controls/CurveEditor/CControlSurface.h"
#include "UI/Controls/CurveEditor/CControlSurfaceLayer.h"

namespace zul {

const CCreatorRecord kCurveEditorCreators[] = {
    ZUL_CREATOR("ui:control-surface", CControlSurface),
    ZUL_CREATOR("ui:control-surface-layer", CControlSurfaceLayer),
    ZUL_CREATOR_TABLE_END,
};

} // namespace zul
