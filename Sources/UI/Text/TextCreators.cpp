/*
 * Maps the tag "ui:textview" to CTextView for the creator registry.
 */
#include "UI/Text/TextCreators.h"

#include "UI/Text/CTextView.h"

namespace zul {

const CCreatorRecord kTextCreators[] = {
    ZUL_CREATOR("ui:textview", CTextView),
    ZUL_CREATOR_TABLE_END,
};

} // namespace zul
