#include "Core/CError.h"
#include "Graphics/CBrushSet.h"
#include "UI/Resources/CBrushSetObject.h"
#include "UI/Resources/CImageSetObject.h"
#include "UI/Resources/CPaletteObject.h"
#include "UI/Views/CColorSlotTable.h"
#include "UI/Views/CDynamicPalette.h"
#include "UI/Views/CRenderClock.h"
#include "UI/Views/CView.h"

#include <cmath>

namespace zul {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The data set of the resource object an attribute names; an empty name
// gives none. On an error the caller keeps what it had.
template <class Object, class Set> CError* findResource(CView& view, const char* attr, const Set*& set)
{
    Object* object = nullptr;
    if (CError* error = view.findObjectByAttr(object, CString(attr), false))
        return error;
    set = object ? object->dataSet() : nullptr;
    return nullptr;
}

} // namespace

// A root view takes its colours from its own palette, else from the
// window-wide dynamic palette, whose changes it listens to.
CError* CView::initRootPalette()
{
    if (!getAttrString(CString("palette")).isEmpty())
        return updatePalette();
    CDynamicPalette* dynamic = nullptr;
    if (CError* error = findObjectChecked(dynamic, CString("ui.palette")))
        return error;
    if (colorSlotTable->rootColors != dynamic) {
        colorSlotTable->rootColors = dynamic;
        colorSlotTable->isDirty = true;
    }
    listenObject(dynamic->fullName(), CString("dynamic-palette-updated"), CString("dynamic-palette-updated"));
    return nullptr;
}

CError* CView::attrBrushSet(CAttrValue&)
{
    const CBrushSet* set = brushSet;
    if (CError* error = findResource<CBrushSetObject>(*this, "brush-set", set))
        return ZUL_ERROR_PASS(error, fullName());
    brushSet = set;
    chooseBrush();
    invalidate();
    return nullptr;
}

// The nearest brush; of equally near ones the first.
void CView::chooseBrush()
{
    brush = brushSet ? brushSet->findNearestBrush(brushWidth) : nullptr;
}

CError* CView::attrImageSet(CAttrValue&)
{
    const CImageSet* set = imageSet;
    if (CError* error = findResource<CImageSetObject>(*this, "image-set", set))
        return ZUL_ERROR_PASS(error, fullName());
    imageSet = set;
    invalidate();
    return nullptr;
}

CError* CView::attrColor(CAttrValue& value)
{
    if (hasSharedColorSlots || !colorSlotTable)
        return nullptr;
    const CString* text = value.readString();
    colorSlotTable->setBaseColorName(text ? *text : CString());
    invalidate();
    return nullptr;
}

CError* CView::attrImageSetRange(CAttrValue& value)
{
    const CString* text = value.readString();
    imageRange = text ? *text : CString();
    if (CError* error = updateCompactSize())
        return ZUL_ERROR_PASS(error, fullName());
    invalidate();
    return nullptr;
}

CError* CView::attrPalette(CAttrValue&)
{
    return parentPlacement ? nullptr : ZUL_ERROR_PASS(updatePalette(), fullName());
}

CError* CView::updatePalette()
{
    const CString name = getAttrStringCopy(CString("palette"));
    if (parentPlacement || name.isEmpty() || !colorSlotTable)
        return nullptr;
    CString path("shared::pal.");
    path.append(name);
    auto* object = dynamic_cast<CPaletteObject*>(findObject(path));
    if (!object)
        return ZUL_ERROR(fullName(), "@zulstr_CView_updatePalette_NoPaletteObj Unable to find palette object '%1'.",
                         name);
    if (!object->dataSet())
        return ZUL_ERROR(fullName(),
                         "@zulstr_CView_updatePalette_NoPalette Unable to find palette in palette object '%1'.", name);
    if (colorSlotTable->palette != object->dataSet()) {
        colorSlotTable->palette = object->dataSet();
        colorSlotTable->isDirty = true;
    }
    invalidate();
    return nullptr;
}

// The dynamic palette changes its colours in place; every table of the
// window is dirtied, not the root's alone, so that views keeping colours
// derived from a resolution (they compare resolvedAt) notice the change,
// and every view is redrawn with the new colours.
CError* CView::onDynamicPaletteUpdated()
{
    dirtyAllTables();
    return nullptr;
}

void CView::dirtyAllTables()
{
    if (colorSlotTable)
        colorSlotTable->isDirty = true;
    invalidate();
    for (int i = 0; i < childCount(); ++i) {
        if (auto* child = dynamic_cast<CView*>(childAt(i)))
            child->dirtyAllTables();
    }
}

CError* CView::attrIsGradientAnimated(CAttrValue& value)
{
    bool animated = false;
    if (!value.readBool(animated))
        animated = false;
    if (animated == isGradientAnimated)
        return nullptr;
    isGradientAnimated = animated;
    if (animated) {
        gradientStart = CRenderClock::now();
        listenObject(rendererName(), CString("render"), CString("gradient-timer"));
    }
    return ZUL_ERROR_PASS(setGradientOnChildren(animated), fullName());
}

CError* CView::setGradientOnChildren(bool animated)
{
    for (int i = 0; i < childCount(); ++i) {
        auto* child = dynamic_cast<CView*>(childAt(i));
        if (!child)
            continue;
        if (CError* error = child->setAttrInt(CString("is-gradient-animated"), animated ? 1 : 0, true))
            return error;
    }
    return nullptr;
}

// One step per render pass: the colour position sweeps 0 -> 1 -> 0 every
// pi^2 / 10 seconds; switched off, one last step puts it back to 0 and ends
// the subscription.
CError* CView::onGradientTimer()
{
    CColorSlotTable* table = colorSlotTable;
    if (isGradientAnimated && table) {
        const double x = (CRenderClock::now() - gradientStart) * 20 / kPi - kPi / 2;
        const double position = 0.5 + 0.5 * std::sin(x);
        if (std::fabs(position - table->colorPosition) > kSameWithin) {
            table->colorPosition = position;
            table->isDirty = true;
        }
    } else {
        if (table && !(std::fabs(table->colorPosition) <= kSameWithin)) {
            table->colorPosition = 0;
            table->isDirty = true;
        }
        unlistenObject(rendererName(), CString("render"));
    }
    invalidate();
    return nullptr;
}

} // namespace zul
