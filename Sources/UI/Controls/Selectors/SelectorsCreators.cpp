/*
 * Maps each selector tag to the class created for it; the end entry closes the table, which is
 * declared without a size, so new rows go before it.
 */
#include "UI/Controls/Selectors/SelectorsCreators.h"

#include "UI/Controls/Selectors/CSelectorGroup.h"
#include "UI/Controls/Selectors/CSelectorPalette.h"
#include "UI/Controls/Selectors/CSelectorScale.h"
#include "UI/Controls/Selectors/CSelectorSharedAttr.h"

namespace zul {

const CCreatorRecord kSelectorsCreators[] = {
    ZUL_CREATOR("ui:selector-group", CSelectorGroup),
    ZUL_CREATOR("ui:selector-palette", CSelectorPalette),
    ZUL_CREATOR("ui:selector-scale", CSelectorScale),
    ZUL_CREATOR("ui:selector-shared-attr", CSelectorSharedAttr),
    ZUL_CREATOR_TABLE_END,
};

} // namespace zul
