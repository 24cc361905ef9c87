/*
 * Binds the tag "ui:ruler" to CRuler in a terminated creator table.
 */
#include "UI/Controls/Rulers/RulersCreators.h"

#include "UI/Controls/Rulers/CRuler.h"

namespace zul {

const CCreatorRecord kRulersCreators[] = {
    ZUL_CREATOR("ui:ruler", CRuler),
    ZUL_CREATOR_TABLE_END,
};

} // namespace zul
