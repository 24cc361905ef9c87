/*
 * Maps the tags of the plugin control, preset manager and quick preset selector to their classes,
 * closed by an end record.
 */
#include "UI/Presets/PresetsCreators.h"

#include "UI/Presets/CPluginControl.h"
#include "UI/Presets/CPresetManager.h"
#include "UI/Presets/CQuickPresetSelector.h"

namespace zul {

const CCreatorRecord kPresetsCreators[] = {
    ZUL_CREATOR("ui:plugin-control", CPluginControl),
    ZUL_CREATOR("ui:preset-manager", CPresetManager),
    ZUL_CREATOR("ui:quick-preset-selector", CQuickPresetSelector),
    ZUL_CREATOR_TABLE_END,
};

} // namespace zul
