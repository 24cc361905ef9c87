#pragma once

#include "Core/CArray.h"
#include "UI/Controls/CPicture.h"

namespace zul {

class CTextView;
class CValueList;

// Tag ui:knob-labels: the scale of a knob, one small text label per item
// text of its child value list "scale", spread clockwise over 0.7 of a turn
// around the centre of its area (the first below left, the middle one
// straight above, the last below right), 38 pixels out at UI scale 1. The
// labels are made from the template "knob-labels-label-tag" and rebuilt on
// every "values-changed" of the list; the knob shows them through the state
// "show".
class CKnobLabels : public CPicture {
public:
    static constexpr double kRadius = 38.0;
    static constexpr double kLabelWidth = 16.0;
    static constexpr double kLabelHeight = 12.0;

    static void registerMembers(CClassInfo* info);
    static void declareMembers(CClassInfo* info) { registerMembers(info); }

    CError* initChilds() override;
    CError* handleViewAreaUpdate(const CRectD& total, const CRectD& clip) override;
    virtual CError* onScaleValuesChange();

    // The angle of label i of n, in radians, clockwise on screen from the
    // right.
    static double labelAngle(int32_t index, int32_t count, int32_t textCount);

    CArray<CTextView*> labels;
    double radius = 0.0;
    double labelWidth = 0.0;
    double labelHeight = 0.0;
    CValueList* scaleList = nullptr;

private:
    void releaseLabels();
    CError* createLabel(int32_t index);
};

} // namespace zul
