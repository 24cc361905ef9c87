#include "UI/Controls/Scrollers/ScrollersCreators.h"

#include "UI/Controls/Scrollers/CScrollerBar.h"

namespace zul {

const CCreatorRecord kScrollersCreators[] = {
    ZUL_CREATOR("ui:scroller-bar", CScrollerBar),
    ZUL_CREATOR_TABLE_END,
};

} // namespace zul
