#include "UI/Presets/PresetsCreators.h"

#include "UI/Presets/CPresetManager.h"

namespace zul {

const CCreatorRecord kPresetsCreators[] = {
    ZUL_CREATOR("ui:preset-manager", CPresetManager),
    ZUL_CREATOR_TABLE_END,
};

} // namespace zul
