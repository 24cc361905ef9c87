/*
 * Ties each button tag to the class that is created for it; the end record closes the table, so
 * new entries go before it.
 */
#include "UI/Controls/Buttons/ButtonsCreators.h"

#include "UI/Controls/Buttons/CButton.h"
#include "UI/Controls/Buttons/CButtonAB.h"
#include "UI/Controls/Buttons/CLastCheckDate.h"

namespace zul {

const CCreatorRecord kButtonsCreators[] = {
    ZUL_CREATOR("ui:button-ab", CButtonAB),
    ZUL_CREATOR("ui:button-base", CButton),
    ZUL_CREATOR("ui:last-check-date", CLastCheckDate),
    ZUL_CREATOR_TABLE_END,
};

} // namespace zul
