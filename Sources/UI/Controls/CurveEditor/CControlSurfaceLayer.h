#pragma once

#include "Core/CArray.h"
#include "Core/CObject.h"
#include "UI/Controls/CurveEditor/CControlSurfaceStructs.h"
#include "UI/Params/CUIParamUpdateHandler.h"

#include <cstdint>

namespace zul {

class CControlSurface;
class CUIParam;

// Tag ui:control-surface-layer: one layer of the curve editor, its parent.
// Registers the layer's record with the editor, binds the UI parameters
// below it into that record by their names ("ui-param-x", "ui-param-count",
// ...; "ui-param-band" for further per-band parameters, which move with a
// band when one is removed), passes its attributes on, builds the first
// points from "point-count" or its ui:cs-point children and forwards every
// parameter change to the editor. Its records live in the editor.
class CControlSurfaceLayer : public CObject, public CUIParamUpdateHandler {
public:
    CControlSurfaceLayer() = default;
    ~CControlSurfaceLayer() override = default;

    static void declareMembers(CClassInfo* info);

    CError* init() override;
    CError* initChilds() override;

    virtual CError* attrBasePointNum(CAttrValue& value);
    virtual CError* attrColor(CAttrValue& value);
    virtual CError* attrColorSwatch(CAttrValue& value);
    virtual CError* attrIsBalanced(CAttrValue& value);
    virtual CError* attrIsDragSegments(CAttrValue& value);
    virtual CError* attrIsEditable(CAttrValue& value);
    virtual CError* attrIsFixedX(CAttrValue& value);
    virtual CError* attrIsFixedY(CAttrValue& value);
    virtual CError* attrIsSorted(CAttrValue& value);
    virtual CError* attrIsVertical(CAttrValue& value);
    virtual CError* attrIsHidden(CAttrValue& value);
    virtual CError* attrLinkedLayer(CAttrValue& value);
    virtual CError* attrKind(CAttrValue& value);
    virtual CError* attrMinDistance(CAttrValue& value);
    virtual CError* attrMinMaxX(CAttrValue& value);
    virtual CError* attrMinMaxY(CAttrValue& value);
    virtual CError* attrMinMaxYAlt(CAttrValue& value);

    void performRegisterUIParam(CUIParam* param) override;
    void performActivateUIParam(CUIParam* param) override;
    void performDeactivateUIParam(CUIParam* param) override;
    CError* updateParamState(CUIParam* param, int32_t first, int32_t count) override;

    // Makes the layer's points from "point-count" or the ui:cs-point
    // children and hands them to the editor.
    CError* buildPoints();

    CControlSurface* editor() const { return m_editor; }
    int32_t layerIndex() const { return m_layerIndex; }
    const CSPoint& pointDefaults() const { return m_pointDefaults; }

private:
    // The editor and the index, once init has registered the layer.
    bool isRegistered() const { return m_editor && m_layerIndex >= 0; }
    CSLayer* record() const;
    // Stores a changed point default and rebuilds the points.
    CError* changeDefault(int32_t& field, int32_t value);
    CError* changeFlag(uint8_t& field, bool value);
    CSPoint pointOfChild(CObject& child, double x, double y) const;

    CSPoint m_pointDefaults;
    CControlSurface* m_editor = nullptr;
    bool m_isBalanced = false;
    bool m_isVertical = false;
    int32_t m_layerIndex = -1;
    CUIParam* m_countParam = nullptr;
};

} // namespace zul
