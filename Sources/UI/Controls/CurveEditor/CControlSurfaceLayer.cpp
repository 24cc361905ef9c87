/*
 * Connects one layer object of the user interface to its record in the curve editor.
 * Initialisation finds the editor, adds a layer there and keeps its index, then builds the points
 * from a count or from the child objects. Later attribute changes either alter the point defaults
 * and rebuild the points, or go straight to the editor. Parameters are bound to the record's slots
 * as they register, and their value changes are passed to the editor, after a rebuild if the point
 * count changed.
 */
#include "UI/Controls/CurveEditor/CControlSurfaceLayer.h"

#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "UI/Controls/CurveEditor/CControlSurface.h"
#include "UI/Params/CMinMax.h"
#include "UI/Params/CUIParam.h"
#include "UI/Resources/CColorSwatch.h"

namespace zul {

namespace {

// The parameter names and the record slot each binds to.
struct ParamName {
    const char* name;
    CSLayer::Slot slot;
};
// "ui-param-band" is not in this table because a layer may have several of them;
// performRegisterUIParam collects those in a list instead of a slot.
const ParamName kParamNames[] = {
    {"ui-param-xy", CSLayer::kXY},
    {"ui-param-x", CSLayer::kX},
    {"ui-param-y", CSLayer::kY},
    {"ui-param-bw", CSLayer::kBandwidth},
    {"ui-param-filter-mode", CSLayer::kFilterMode},
    {"ui-param-prev-filter-mode", CSLayer::kPrevFilterMode},
    {"ui-param-count", CSLayer::kCount},
    {"ui-param-sel", CSLayer::kSelection},
    {"ui-param-reset", CSLayer::kReset},
};

// "anchor" and "point", exactly; -1 for any other text.
int32_t kindOf(const CString& text)
{
    if (text == "anchor")
        return CSPoint::kKindAnchor;
    if (text == "point")
        return CSPoint::kKindPoint;
    // Callers take a negative kind as "not given": attrKind then keeps the current default and
    // pointOfChild falls back to the layer's kind.
    return -1;
}

} // namespace

void CControlSurfaceLayer::declareMembers(CClassInfo* info)
{
    CObject::declareMembers(info);
    // "point-count" gets no handler here. buildPoints reads it when it runs, so code that sets it
    // must call buildPoints itself, as updateParamState does.
    ZUL_ATTR_HANDLER(info, CControlSurfaceLayer, "base-point-num", attrBasePointNum);
    ZUL_ATTR_HANDLER(info, CControlSurfaceLayer, "color", attrColor);
    ZUL_ATTR_HANDLER(info, CControlSurfaceLayer, "color-swatch", attrColorSwatch);
    ZUL_ATTR_HANDLER(info, CControlSurfaceLayer, "is-balanced", attrIsBalanced);
    ZUL_ATTR_HANDLER(info, CControlSurfaceLayer, "is-drag-segments", attrIsDragSegments);
    ZUL_ATTR_HANDLER(info, CControlSurfaceLayer, "is-editable", attrIsEditable);
    ZUL_ATTR_HANDLER(info, CControlSurfaceLayer, "is-fixed-x", attrIsFixedX);
    ZUL_ATTR_HANDLER(info, CControlSurfaceLayer, "is-fixed-y", attrIsFixedY);
    ZUL_ATTR_HANDLER(info, CControlSurfaceLayer, "is-hidden", attrIsHidden);
    ZUL_ATTR_HANDLER(info, CControlSurfaceLayer, "is-sorted", attrIsSorted);
    ZUL_ATTR_HANDLER(info, CControlSurfaceLayer, "is-vertical", attrIsVertical);
    ZUL_ATTR_HANDLER(info, CControlSurfaceLayer, "linked-layer", attrLinkedLayer);
    ZUL_ATTR_HANDLER(info, CControlSurfaceLayer, "kind", attrKind);
    ZUL_ATTR_HANDLER(info, CControlSurfaceLayer, "min-distance", attrMinDistance);
    ZUL_ATTR_HANDLER(info, CControlSurfaceLayer, "min-max-x", attrMinMaxX);
    ZUL_ATTR_HANDLER(info, CControlSurfaceLayer, "min-max-y", attrMinMaxY);
    ZUL_ATTR_HANDLER(info, CControlSurfaceLayer, "min-max-y-alt", attrMinMaxYAlt);
}

CError* CControlSurfaceLayer::init()
{
    if (CError* error = CObject::init())
        return ZUL_ERROR_PASS(error, fullName());
    CControlSurface* found = nullptr;
    if (CError* error = findObjectChecked(found, CString("^")))
        return ZUL_ERROR_PASS(error, fullName());
    // The editor and the index must both be set before record() can find the layer, so the value
    // list's name is stored after them.
    m_editor = found;
    m_layerIndex = m_editor->addLayer(getAttrStringCopy(CString("name")));
    // Kept as a full name because the editor looks the list up later from its own place, not from
    // this object.
    if (CSLayer* layer = record())
        layer->filterModeValueList = resolveFullName(getAttrStringCopy(CString("filter-mode-value-list")));
    return nullptr;
}

CError* CControlSurfaceLayer::initChilds()
{
    if (CError* error = CObject::initChilds())
        return ZUL_ERROR_PASS(error, fullName());
    // Comes after the base call, since the points may be read from the children.
    return ZUL_ERROR_PASS(buildPoints(), fullName());
}

// Looked up by index on each call instead of keeping a pointer. It is null until init() has found
// the editor.
CSLayer* CControlSurfaceLayer::record() const
{
    return m_editor ? m_editor->layerAt(m_layerIndex) : nullptr;
}

// Makes the whole point list anew and replaces the editor's, so positions changed since the last
// build are not carried over. A nonzero "point-count" decides the number of points; with 0 there
// is one for each "ui:cs-point" child.
CError* CControlSurfaceLayer::buildPoints()
{
    // A default changed before registration is already stored by now, so the next build picks it
    // up.
    if (!isRegistered())
        return nullptr;
    const int32_t given = getAttrInt(CString("point-count"), 0);
    int32_t count = given;
    if (given == 0) {
        for (int i = 0; i < childCount(); ++i)
            count += childAt(i)->tag() == "ui:cs-point";
    }
    // Balanced points are spread evenly from 0 to 1, both ends included: five points step by 0.25.
    // A single point sits at 0.5, and testing for fewer than two also keeps the step from dividing
    // by zero.
    double position = count < 2 ? 0.5 : 0.0;
    const double step = count < 2 ? 0.0 : 1.0 / (count - 1);
    CArray<CSPoint, 1> made;
    int child = 0;
    for (int32_t i = 0; i < count; ++i, position += step) {
        // The spread runs along x on a vertical layer and along y on the others; the other
        // coordinate, or both when not balanced, starts at 0.
        const double x = m_isBalanced && m_isVertical ? position : 0.0;
        const double y = m_isBalanced && !m_isVertical ? position : 0.0;
        if (given != 0) {
            CSPoint* point = made.append();
            if (!point)
                break;
            *point = m_pointDefaults;
            point->isEraseable = 1;
            point->x = x;
            point->y = y;
            continue;
        }
        // Uses the same tag test as the count above, so children of other kinds use up no
        // position.
        while (child < childCount() && childAt(child)->tag() != "ui:cs-point")
            ++child;
        if (child >= childCount())
            break;
        made.add(pointOfChild(*childAt(child++), x, y));
    }
    m_editor->layerAt(m_layerIndex)->pointDefaults = m_pointDefaults;
    // Passes made.count() and not count, because leaving the loop early can yield fewer points
    // than planned, and the count must match the list handed over next.
    if (CError* error = m_editor->setPointCount(m_layerIndex, made.count()))
        return ZUL_ERROR_PASS(error, fullName());
    m_editor->replaceLayerPoints(m_layerIndex, made);
    return nullptr;
}

// A point child starts from the plain defaults (its number label counts
// from '1') and takes the layer's values where it gives none.
CSPoint CControlSurfaceLayer::pointOfChild(CObject& child, double x, double y) const
{
    CSPoint point;
    // -1 stands for "no colour given", so a child that gives -1 explicitly also takes the layer's
    // colour.
    const int32_t color = child.hasAttr(CString("color")) ? child.getAttrInt(CString("color"), -1) : -1;
    point.color = color == -1 ? m_pointDefaults.color : color;
    // Unlike the fixed flags, this falls back to 1 and not to the layer's default.
    point.isEraseable = child.hasAttr(CString("is-eraseable")) ? child.getAttrBool(CString("is-eraseable"), true) : 1;
    point.isFixedX = child.hasAttr(CString("is-fixed-x")) ? child.getAttrBool(CString("is-fixed-x"), false)
                                                          : m_pointDefaults.isFixedX;
    point.isFixedY = child.hasAttr(CString("is-fixed-y")) ? child.getAttrBool(CString("is-fixed-y"), false)
                                                          : m_pointDefaults.isFixedY;
    const int32_t kind = child.hasAttr(CString("kind")) ? kindOf(child.getAttrStringCopy(CString("kind"))) : -1;
    point.kind = kind < 0 ? m_pointDefaults.kind : kind;
    // A child with its own position still uses up its place in the spread: of three balanced
    // children on a vertical layer, the second giving x 0.2, the x values are 0, 0.2 and 1.
    point.x = child.hasAttr(CString("x")) ? child.getAttrDouble(CString("x"), x) : x;
    point.y = child.hasAttr(CString("y")) ? child.getAttrDouble(CString("y"), y) : y;
    return point;
}

// The field must belong to m_pointDefaults, which the rebuild reads. An equal value returns early,
// since a needless rebuild would replace the current points.
CError* CControlSurfaceLayer::changeDefault(int32_t& field, int32_t value)
{
    if (field == value)
        return nullptr;
    field = value;
    return ZUL_ERROR_PASS(buildPoints(), fullName());
}

// Separate from changeDefault because a uint8_t field cannot bind to an int32_t reference. The
// fields hold 0 or 1, so comparing with a bool works.
CError* CControlSurfaceLayer::changeFlag(uint8_t& field, bool value)
{
    if (field == value)
        return nullptr;
    field = value;
    return ZUL_ERROR_PASS(buildPoints(), fullName());
}

CError* CControlSurfaceLayer::attrBasePointNum(CAttrValue& value)
{
    const CString* text = value.readString();
    if (!text || text->isEmpty())
        return nullptr;
    // Takes the code of the first character and ignores the rest: "A1" gives 65, the code of 'A'.
    // Empty text changes nothing.
    return changeDefault(m_pointDefaults.numberBase, static_cast<int32_t>(text->at(0)));
}

CError* CControlSurfaceLayer::attrColor(CAttrValue& value)
{
    int32_t color = 0;
    // An unreadable value counts as 0 instead of being ignored, so it can cause a rebuild.
    if (!value.readInt(color))
        color = 0;
    return changeDefault(m_pointDefaults.color, color);
}

CError* CControlSurfaceLayer::attrIsBalanced(CAttrValue& value)
{
    const bool balanced = attrFlag(value);
    if (balanced == m_isBalanced)
        return nullptr;
    // Stored even before registration, so that the first build already uses it.
    m_isBalanced = balanced;
    return ZUL_ERROR_PASS(buildPoints(), fullName());
}

CError* CControlSurfaceLayer::attrIsFixedX(CAttrValue& value)
{
    return changeFlag(m_pointDefaults.isFixedX, attrFlag(value));
}

CError* CControlSurfaceLayer::attrIsFixedY(CAttrValue& value)
{
    return changeFlag(m_pointDefaults.isFixedY, attrFlag(value));
}

CError* CControlSurfaceLayer::attrKind(CAttrValue& value)
{
    const CString* text = value.readString();
    const int32_t kind = text ? kindOf(*text) : -1;
    return kind < 0 ? nullptr : changeDefault(m_pointDefaults.kind, kind);
}

CError* CControlSurfaceLayer::attrIsDragSegments(CAttrValue& value)
{
    // The flag is not kept in this object, so the call needs a registered layer. The handlers here
    // rely on isRegistered() to imply that m_editor is set.
    if (isRegistered())
        m_editor->setLayerDragSegments(m_layerIndex, attrFlag(value));
    return nullptr;
}

CError* CControlSurfaceLayer::attrIsEditable(CAttrValue& value)
{
    if (isRegistered())
        m_editor->setLayerEditable(m_layerIndex, attrFlag(value));
    return nullptr;
}

CError* CControlSurfaceLayer::attrIsSorted(CAttrValue& value)
{
    if (isRegistered())
        m_editor->setLayerSorted(m_layerIndex, attrFlag(value));
    return nullptr;
}

CError* CControlSurfaceLayer::attrIsHidden(CAttrValue& value)
{
    if (isRegistered())
        m_editor->setLayerVisible(m_layerIndex, !attrFlag(value));
    return nullptr;
}

CError* CControlSurfaceLayer::attrLinkedLayer(CAttrValue& value)
{
    const CString* text = value.readString();
    if (isRegistered())
        m_editor->setLayerLinkedLayer(m_layerIndex, text ? *text : CString());
    return nullptr;
}

// The points are not rebuilt: the next rebuild spreads along the new axis.
CError* CControlSurfaceLayer::attrIsVertical(CAttrValue& value)
{
    // Kept here as well as in the editor because buildPoints chooses the axis of its spread from
    // it.
    m_isVertical = attrFlag(value);
    if (isRegistered())
        m_editor->setLayerVertical(m_layerIndex, m_isVertical);
    return nullptr;
}

CError* CControlSurfaceLayer::attrMinDistance(CAttrValue& value)
{
    double distance = 0;
    if (!value.readDouble(distance))
        distance = 0;
    // Written straight into the record, without a call that would tell the editor; an unreadable
    // value becomes 0.
    if (CSLayer* layer = record())
        layer->minDistance = distance;
    return nullptr;
}

CError* CControlSurfaceLayer::attrColorSwatch(CAttrValue&)
{
    CColorSwatch* swatch = nullptr;
    // Finds the object through the attribute's name, so the handler's value goes unused. The
    // lookup runs before the registration test, and its error is returned either way.
    if (CError* error = findObjectByAttr(swatch, CString("color-swatch"), false))
        return ZUL_ERROR_PASS(error, fullName());
    if (isRegistered())
        m_editor->setLayerColorSwatch(m_layerIndex, swatch);
    return nullptr;
}

CError* CControlSurfaceLayer::attrMinMaxX(CAttrValue&)
{
    CMinMax* range = nullptr;
    if (CError* error = findObjectByAttr(range, CString("min-max-x"), false))
        return ZUL_ERROR_PASS(error, fullName());
    if (isRegistered())
        m_editor->setLayerMinMaxX(m_layerIndex, range);
    return nullptr;
}

CError* CControlSurfaceLayer::attrMinMaxY(CAttrValue&)
{
    CMinMax* range = nullptr;
    if (CError* error = findObjectByAttr(range, CString("min-max-y"), false))
        return ZUL_ERROR_PASS(error, fullName());
    if (isRegistered())
        m_editor->setLayerMinMaxY(m_layerIndex, range);
    return nullptr;
}

// The alternative range is only read (by the readout): no subscription.
CError* CControlSurfaceLayer::attrMinMaxYAlt(CAttrValue&)
{
    CMinMax* range = nullptr;
    if (CError* error = findObjectByAttr(range, CString("min-max-y-alt"), false))
        return ZUL_ERROR_PASS(error, fullName());
    if (CSLayer* layer = record())
        layer->minMaxYAlt = range;
    return nullptr;
}

// The parameter must not be null. A second parameter with a known name replaces the first in its
// slot, while a band parameter is added once however often it registers.
void CControlSurfaceLayer::performRegisterUIParam(CUIParam* param)
{
    CSLayer* layer = record();
    const CString name = param->getAttrStringCopy(CString("name"));
    for (const ParamName& entry : kParamNames) {
        if (name != entry.name)
            continue;
        if (layer)
            layer->params[entry.slot] = param;
        // Remembered outside the record so that updateParamState can recognise a change of the
        // point count.
        if (entry.slot == CSLayer::kCount)
            m_countParam = param;
        return;
    }
    if (layer && name == "ui-param-band" && layer->bandParams.indexOf(param) < 0)
        layer->bandParams.add(param);
}

void CControlSurfaceLayer::performActivateUIParam(CUIParam*)
{
    // Activity is judged for the layer as a whole, so it does not matter which parameter became
    // active.
    if (isRegistered())
        m_editor->updateLayerActivity(m_layerIndex);
}

void CControlSurfaceLayer::performDeactivateUIParam(CUIParam*)
{
    if (isRegistered())
        m_editor->deactivateLayer(m_layerIndex);
}

CError* CControlSurfaceLayer::updateParamState(CUIParam* param, int32_t first, int32_t count)
{
    if (!isRegistered())
        return nullptr;
    // The points are rebuilt before the editor takes the parameter's values, so that it works on
    // the new list. A count of 0 makes buildPoints fall back to the children.
    if (param == m_countParam) {
        if (CError* error = setAttrDouble(CString("point-count"), param->getValue(0, -1)[0], true))
            return ZUL_ERROR_PASS(error, fullName());
        if (CError* error = buildPoints())
            return ZUL_ERROR_PASS(error, fullName());
    }
    return ZUL_ERROR_PASS(m_editor->updateFromParam(m_layerIndex, param, first, count), fullName());
}

} // namespace zul
