/*
 * Maps the tag "ui:url-opener" to CURLOpener for the creator registry.
 */
#include "UI/UICreators.h"

#include "UI/CURLOpener.h"

namespace zul {

const CCreatorRecord kUICreators[] = {
    ZUL_CREATOR("ui:url-opener", CURLOpener),
    ZUL_CREATOR_TABLE_END,
};

} // namespace zul
