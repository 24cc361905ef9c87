#pragma once

#include "Core/CString.h"
#include "Core/CTargetListened.h"
#include "UI/Controls/Rulers/CRulerScale.h"
#include "UI/Views/CView.h"

#include <cstdint>
#include <map>
#include <vector>

namespace zul {

class CMinMax;

// Tag ui:ruler: labels one axis of another view, the ruled view ("ruled-view")
// beside which it is placed (top, bottom, left or right), with the range of a
// CMinMax ("min-max") or the titles of a value list ("titles"). Every layout
// update of the ruler copies the range into its scale, lays it onto the
// ruled view's rectangle, turns the scale's lines into hairline points drawn
// with images level x 8 + side x 2 + (0 inward, 1 outward) of its image set
// (side 0 top or other, 1 bottom, 2 left, 3 right), and its labels into
// child views made from the run-time template "label-tag" (a text view in
// the product, whose "title" is its text). Label views are made once per
// index and then moved, retitled, shown and hidden. Every change only
// requests a layout update; each update raises "hairlines-update", on which
// the graph grid reads getLinePositions.
//
// "label-size" is in description pixels and scaled by the UI scale here;
// an owner that has a size in window pixels already (a level meter's cell)
// gives it through setLabelSizePixels, so that it is not scaled twice.
//
// The level meter's code names these members differently; they are the
// same:
//   isRangeSet           rangeGiven
//   isShowHairline       isShowHairlines ("is-show-hairline" is read too)
//   minMax / ruledView   minMaxTarget / ruledViewTarget
//   labelTexts           labelTitles
// and the scale's fields as listed in CRulerScale.h.
class CRuler : public CView {
public:
    CRuler();
    ~CRuler() override = default;

    static void declareMembers(CClassInfo* info);

    CError* init() override;
    CError* initChilds() override;
    CError* handleViewAreaUpdate(const CRectD& total, const CRectD& clip) override;
    bool prepareDraw() override;
    void draw() override;

    virtual CError* attrLabelFormat(CAttrValue& value);
    virtual CError* attrLabelShift(CAttrValue& value);
    virtual CError* attrLabelSize(CAttrValue& value);
    virtual CError* attrMinMax(CAttrValue& value);
    virtual CError* attrStepMajor(CAttrValue& value);
    virtual CError* attrStepMinor(CAttrValue& value);
    virtual CError* onTitlesUpdate();
    virtual CError* onUpdateRuler();

    // The hairline points relative to the scale's range: 0 at the top (left)
    // and 1 at the bottom (right) of the ruled view, levels in order.
    void getLinePositions(std::vector<double>& out);
    // The layout update of the ruler at the next layout pass; several
    // requests before it cost one.
    void requestUpdate();
    // A label size already in window pixels, rounded, not scaled again.
    void setLabelSizePixels(double pixels);

    // Rounded to a tenth of a pixel, then to the pixel.
    static int32_t px(double v);

    std::map<int32_t, std::vector<CPointI>> hairlines;
    bool rangeGiven = false;
    bool isHairlineInward = false;
    bool isShowHairlines = false;
    bool isShowLabels = false;
    bool isVertical = false;
    double labelFontHeight = 0.0;
    std::vector<CView*> labelViews;
    double labelShift = 0.0;
    CString labelTag;
    std::vector<CString> labelTitles;
    CTargetListened<CMinMax*> minMaxTarget;
    CTargetListened<CView*> ruledViewTarget;
    CRulerScale scale;
    double rulerSize = 0.0;

private:
    // The ruled view's rectangles laid out along and across the axis.
    struct Frame {
        double x = 0, y = 0, w = 0, h = 0;
        CRectD total;
        CRectD clip;
    };

    CError* update();
    void copyRange();
    void layRange(const Frame& frame);
    Frame frameOf(const CView& ruled) const;
    void findLineCountParam();
    void buildHairlines(const Frame& frame);
    CError* makeLabelViews();
    CError* makeLabelView(int32_t index);
    CError* placeLabels(const Frame& frame);
    CError* placeLabel(int32_t index, const Frame& frame);
    double snapToLine(double position) const;
    // Stores value into field when it differs by more than the tolerance.
    bool changeDouble(double& field, double value);
    static double doubleOf(CAttrValue& value);
};

} // namespace zul
