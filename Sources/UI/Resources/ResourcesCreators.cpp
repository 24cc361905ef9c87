/*
 * Pairs the tags of the skin's resource objects with their classes. SkinTree.cpp creates its
 * objects by these tag names, so the spellings must agree.
 */
#include "UI/Resources/ResourcesCreators.h"

#include "UI/Resources/CBrushSetObject.h"
#include "UI/Resources/CColorSwatch.h"
#include "UI/Resources/CFontObject.h"
#include "UI/Resources/CImageSetObject.h"
#include "UI/Resources/CPaletteObject.h"

namespace zul {

const CCreatorRecord kResourcesCreators[] = {
    ZUL_CREATOR("brushset", CBrushSetObject),     ZUL_CREATOR("font", CFontObject),
    ZUL_CREATOR("imageset", CImageSetObject),     ZUL_CREATOR("palette", CPaletteObject),
    ZUL_CREATOR("ui:color-swatch", CColorSwatch), ZUL_CREATOR_TABLE_END,
};

} // namespace zul
