/*
 * Ties the tag of the window renderer to CWindowRenderer for creation by tag.
 */
#include "UI/Windows/WindowsCreators.h"

#include "UI/Windows/CWindowRenderer.h"

namespace zul {

const CCreatorRecord kWindowsCreators[] = {
    ZUL_CREATOR("ui:window-renderer", CWindowRenderer),
    ZUL_CREATOR_TABLE_END,
};

} // namespace zul
