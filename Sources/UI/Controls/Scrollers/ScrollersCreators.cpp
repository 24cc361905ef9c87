/*
 * Ties each scroller tag to its class; the table carries no count, so its end record stays last.
 */
#include "UI/Controls/Scrollers/ScrollersCreators.h"

#include "UI/Controls/Scrollers/CScrollerBar.h"
#include "UI/Controls/Scrollers/CScrollerPan.h"

namespace zul {

const CCreatorRecord kScrollersCreators[] = {
    ZUL_CREATOR("ui:scroller-bar", CScrollerBar),
    ZUL_CREATOR("ui:scroller-pan", CScrollerPan),
    ZUL_CREATOR_TABLE_END,
};

} // namespace zul
