#pragma once

#include "Core/CPtrArray.h"
#include "Core/CTarget.h"
#include "Core/CTargetListened.h"
#include "UI/Controls/Response/CEQArea.h"
#include "UI/Params/CMinMax.h"
#include "UI/Params/CUIParamUndoGroup.h"
#include "UI/Params/CUIParamUpdateHandler.h"
#include "UI/Views/CView.h"

#include <cstdint>

namespace zul {

class CAttrMap;
class CAudioInterfaceClient;
class CColorSwatch;
class CUIParam;

// Tag ui:eqareas: coloured, labelled frequency areas over the equalizer
// graph, one per element of its area parameters (colour, enable, height,
// frequencies, title, vertical position in twelfths). "add-area" and
// "delete-area" edit the parameters as one undo step each. With "is-editor"
// it is an invisible controller that only handles the two messages.
class CEQAreas : public CView, public CUIParamUpdateHandler {
public:
    CEQAreas() = default;
    ~CEQAreas() override = default;

    static void declareMembers(CClassInfo* info);

    CError* init() override;
    CError* initChilds() override;
    bool prepareDraw() override;
    void draw() override;
    CError* handleViewAreaUpdate(const CRectD& total, const CRectD& clip) override;

    virtual CError* onAddArea();
    virtual CError* onDeleteArea(CAttrMap& attrs);
    virtual CError* onMinMaxUpdate();

    void performRegisterUIParam(CUIParam* param) override;
    void performActivateUIParam(CUIParam* param) override;
    void performDeactivateUIParam(CUIParam* param) override;
    CError* updateParamState(CUIParam* param, int32_t first, int32_t count) override;

    // The horizontal position (0..1 inside the range) of a frequency.
    static double frequencyPosition(const CMinMax& range, double frequency);

    int32_t areaCount() const { return m_areaCount; }
    int32_t recordCount() const { return m_areas.count(); }
    const CEQArea& areaAt(int32_t index) const { return *m_areas[index]; }
    bool isEditor() const { return m_isEditor; }

private:
    static constexpr int kFieldCount = 7;

    void growAreas(int32_t count);
    void updateArea(CUIParam& param, CEQArea& area, int32_t index);
    CError* layoutArea(CEQArea& area, const CMinMax& range, double width, double height);
    CError* placeLabel(CEQArea& area, const CRectD& rect);
    void requestLayout();
    bool isFieldParam(const CUIParam* param) const;
    void refreshActivity();

    int32_t m_areaCount = 0;
    CPtrArray<CEQArea> m_areas;
    CTarget<CColorSwatch*> m_colorSwatch;
    bool m_isEditor = false;
    CTarget<CAudioInterfaceClient*> m_interfaceClient;
    CTargetListened<CMinMax*> m_minMaxFreq;
    CUIParamUndoGroup m_undoGroup;
    CUIParam* m_countParam = nullptr;
    // Colour, enable, height, high and low frequency, title, vertical
    // position: the order add and delete take them in.
    CUIParam* m_fields[kFieldCount] = {};
};

} // namespace zul
