#pragma once

#include "Core/CArray.h"
#include "Core/CObject.h"
#include "UI/Layout/CRectD.h"
#include "UI/Layout/CViewAreaUpdateHandler.h"

#include <cstdint>

namespace zul {

class CSectorMap;
class CViewArea;

// The placement part of every view: its links to the parent and root
// views, its layout node, a root view's sector map, the attributes that
// place and size the view, and redraw requests, visibility, disabling and
// opacity.
class CViewBasePlacement : public CObject, public CViewAreaUpdateHandler {
public:
    // Opacity and rectangle changes below this are no change.
    static constexpr double kSameWithin = 2.220446049250313e-16;

    CViewBasePlacement() = default;
    ~CViewBasePlacement() override;

    static void registerMembers(CClassInfo* info);

    // Links the view to its parent and root, creates its area (and a root
    // view's sector map) and reads the attributes fixed for its life.
    CError* init() override;

    virtual CError* attrAlignmentH(CAttrValue& value);
    virtual CError* attrAlignmentV(CAttrValue& value);
    virtual CError* attrCompactWidth(CAttrValue& value);
    virtual CError* attrCompactHeight(CAttrValue& value);
    virtual CError* attrDrawOpacity(CAttrValue& value);
    virtual CError* attrHint(CAttrValue& value);
    virtual CError* attrInlineAlignmentH(CAttrValue& value);
    virtual CError* attrInlineAlignmentV(CAttrValue& value);
    virtual CError* attrInnerBorder(CAttrValue& value);
    virtual CError* attrIsDisabled(CAttrValue& value);
    virtual CError* attrIsHidden(CAttrValue& value);
    virtual CError* attrIsInlineVertical(CAttrValue& value);
    virtual CError* attrIsNewInlineRow(CAttrValue& value);
    virtual CError* attrIsVisible(CAttrValue& value);
    virtual CError* attrMaxWidth(CAttrValue& value);
    virtual CError* attrMaxHeight(CAttrValue& value);
    virtual CError* attrMinRatioX(CAttrValue& value);
    virtual CError* attrMinRatioY(CAttrValue& value);
    virtual CError* attrMinWidth(CAttrValue& value);
    virtual CError* attrMinHeight(CAttrValue& value);
    virtual CError* attrOffsetX(CAttrValue& value);
    virtual CError* attrOffsetY(CAttrValue& value);
    virtual CError* attrOpacity(CAttrValue& value);
    virtual CError* attrOuterBorder(CAttrValue& value);
    virtual CError* attrPlacement(CAttrValue& value);
    virtual CError* attrRatioX(CAttrValue& value);
    virtual CError* attrRatioY(CAttrValue& value);
    virtual CError* attrScrollerWidth(CAttrValue& value);
    virtual CError* attrScrollerHeight(CAttrValue& value);
    virtual CError* attrSpread(CAttrValue& value);
    virtual CError* attrWidth(CAttrValue& value);
    virtual CError* attrHeight(CAttrValue& value);
    // Runs the layout at once after a visibility change.
    virtual CError* updatePlacement() = 0;

    // Border texts: blank-separated tokens of side letters (L, T, R, B, any
    // case; '*' adds) and a number. A syntax error is logged and ends the
    // parse with what the earlier tokens set.
    void parseBorder(const CString& text, double& left, double& top, double& right, double& bottom, bool round,
                     bool scale) const;
    CError* setDisabled(bool disabled);
    void invalidateChildViews();

    // Redraw requests, collected until the next render pass.
    void invalidate();
    // r relative to the Total rectangle.
    void invalidateRect(const CRectD& r);
    bool isDisabled() const;
    void setOpacity(double value);
    void updateOpacity();
    void updateDrawOpacity();

    // Number texts of placement attributes: a decimal with '.' or ',';
    // anything else reads as 0, with a log line naming the attribute, as a
    // unit or a word is easily mistaken for a number.
    double numberText(const CString& text, const char* attr) const;
    double lengthText(const CString& text, const char* attr) const { return numberText(text, attr) * uiScale(); }
    static bool isPercentage(const CString& text);
    double percentage(const CString& text, const char* attr) const;
    // The window's UI scale, kept by its layout store.
    double uiScale() const;

    CSectorMap* sectorMap = nullptr;
    int32_t preparedPass = 0;
    // The changed parts of the view since its last pass, at most
    // pendingRectRoom of them (kPendingRectRoom unless the view changes in
    // more parts, as a curve does along its width).
    static constexpr int kPendingRectRoom = 15;
    int32_t pendingRectRoom = kPendingRectRoom;
    CArray<CRectD> pendingRects;
    double ownDrawOpacity = 1.0;
    double drawOpacity = 1.0;
    double ownOpacity = 1.0;
    double opacity = 1.0;
    bool isDisabledFlag = false;
    bool isWholeInvalid = false;
    bool isScrollable = false;
    bool isDecorative = false;
    bool isDynamic = false;
    int32_t zIndex = 0;
    CViewBasePlacement* parentPlacement = nullptr;
    CViewBasePlacement* rootPlacement = nullptr;
    CViewArea* area = nullptr;
    CString colorState;
    CString imageSetRange;
    CString hint;

private:
    CError* initRootPlacement();
    CError* initChildPlacement();
    void initUnclipLevel();
    void initZIndex();
    bool relativeZIndex(const CString& text);
    int32_t defaultZIndex(const CString& text);
    double cumulativeOpacity(double CViewBasePlacement::*own) const;
    void propagate(double CViewBasePlacement::*own, double CViewBasePlacement::*total);
    CError* alignment(CAttrValue& value, const char* first, const char* last, void (CViewArea::*setter)(int),
                      const char* message);
    CError* sizeRule(CAttrValue& value, bool isWidth);
    CError* minSize(CAttrValue& value, bool isWidth);
    CError* applyOpacity(double value, double CViewBasePlacement::*own, double CViewBasePlacement::*total);
};

} // namespace zul
