/*
 * Builds the constant table that pairs each control tag with the class created for it.
 */
#include "UI/Controls/ControlsCreators.h"

#include "UI/Controls/CFrame.h"
#include "UI/Controls/CGlobalTexture.h"
#include "UI/Controls/CGradient.h"
#include "UI/Controls/CParamGroupController.h"
#include "UI/Controls/CPicture.h"
#include "UI/Controls/CWinDrag.h"
#include "UI/Controls/CWinErrorMessage.h"
#include "UI/Controls/CWinResizeHandle.h"
#include "UI/Controls/CWindowResizer.h"

namespace zul {

// Byte order decides the place of a new entry: "win-resize-handle" stands before "window-drag"
// because '-' sorts before 'd'. Two tags may share a class, as ui:frame and ui:shadow do.
const CCreatorRecord kControlsCreators[] = {
    ZUL_CREATOR("ui:frame", CFrame),
    ZUL_CREATOR("ui:overlay-global-light", CGlobalTexture),
    ZUL_CREATOR("ui:overlay-gradient", CGradient),
    ZUL_CREATOR("ui:param-group-controller", CParamGroupController),
    ZUL_CREATOR("ui:picture", CPicture),
    ZUL_CREATOR("ui:shadow", CFrame),
    ZUL_CREATOR("ui:win-error-message", CWinErrorMessage),
    ZUL_CREATOR("ui:win-resize-handle", CWinResizeHandle),
    ZUL_CREATOR("ui:window-drag", CWinDrag),
    ZUL_CREATOR("ui:window-resizer", CWindowResizer),
    ZUL_CREATOR_TABLE_END,
};

} // namespace zul
