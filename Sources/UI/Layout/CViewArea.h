#pragma once

#include "Core/CArray.h"
#include "UI/Layout/CRectD.h"
#include "UI/Layout/CViewAreaProgram.h"
#include "UI/Layout/CViewAreaRow.h"

#include <cstdint>

namespace zul {

class CError;
class CViewAreaSolver;
class CViewAreaUpdateHandler;

// The layout node of one view. Its geometry lives in cells of the window
// tree's store, whose programs follow their sources at once; the setters
// only change cells and queue work, and update() places the queued areas'
// children and delivers the changed areas' Total and Clip rectangles.
class CViewArea {
public:
    enum Cell {
        kX,
        kY,
        kWidth,
        kHeight,
        kInnerBottom,
        kInnerLeft,
        kInnerRight,
        kInnerTop,
        kOuterBottom,
        kOuterLeft,
        kOuterRight,
        kOuterTop,
        kPlacedChildCount,
        kCompactWidth,
        kCompactHeight,
        kMinWidth,
        kMinHeight,
        kMaxWidth,
        kMaxHeight,
        kOfferedX,
        kOfferedY,
        kOfferedWidth,
        kOfferedHeight,
        kAvailableWidth,
        kAvailableHeight,
        kOffsetX,
        kOffsetY,
        kRatioX,
        kRatioY,
        kScrollerWidth,
        kScrollerHeight,
    };
    static constexpr int kPlainCells = 25;
    static constexpr int kScrollableCells = 31;

    enum Placement {
        kNone,
        kInline,
        kFull,
        kTop,
        kBottom,
        kLeft,
        kRight,
        kOverlay,
        kWindowOverlay,
        kMatch,
        kScrollerH,
        kScrollerV,
        kScrollerP,
    };
    enum Rule { kNoRule, kBalanced, kCompact, kFullCompact, kPixels, kRatio };
    // Unclip levels below 0: clipped only by scrolling ancestors, or only by the window.
    static constexpr int kUnclipToScrollers = -1;
    static constexpr int kUnclipToWindow = -2;
    // Repetitions of one update pass before it gives up for this call.
    static constexpr int kMaxPassRepetitions = 100;

    // A new area under parent (null: a window's root, which makes the store).
    // Fails without an area when the store has no room for its cells.
    static CError* create(CViewAreaUpdateHandler* owner, CViewArea* parent, bool isScrollable, CViewArea*& area);
    // Counts the changes of any area's visibility in the process, areas
    // made included: what was worked out from visibilities holds while the
    // count stays.
    static uint32_t visibilityChanges();
    virtual ~CViewArea();
    CViewArea(const CViewArea&) = delete;
    CViewArea& operator=(const CViewArea&) = delete;

    // Plain setters.
    void setAlignmentH(int alignment);
    void setAlignmentV(int alignment);
    void setInlineAlignmentH(int alignment);
    void setInlineAlignmentV(int alignment);
    void setInlineVertical(bool isVertical);
    void setNewInlineRow(bool isNewRow);
    void setCompactWidth(double width);
    void setCompactHeight(double height);
    void setInnerBorderBottom(double border) { setCell(kInnerBottom, border); }
    void setInnerBorderLeft(double border) { setCell(kInnerLeft, border); }
    void setInnerBorderRight(double border) { setCell(kInnerRight, border); }
    void setInnerBorderTop(double border) { setCell(kInnerTop, border); }
    void setOuterBorderBottom(double border) { setCell(kOuterBottom, border); }
    void setOuterBorderLeft(double border) { setCell(kOuterLeft, border); }
    void setOuterBorderRight(double border) { setCell(kOuterRight, border); }
    void setOuterBorderTop(double border) { setCell(kOuterTop, border); }
    void setMaxWidth(double width) { setCell(kMaxWidth, nonNegative(width)); }
    void setMaxHeight(double height) { setCell(kMaxHeight, nonNegative(height)); }
    void setMinWidth(double width) { setCell(kMinWidth, nonNegative(width)); }
    void setMinHeight(double height) { setCell(kMinHeight, nonNegative(height)); }
    void setOffsetX(double offset) { setScrollCell(kOffsetX, offset); }
    void setOffsetY(double offset) { setScrollCell(kOffsetY, offset); }
    void setRatioX(double ratio);
    void setRatioY(double ratio);
    void setMinRatioX(double ratio) { m_minRatioX = clampRatioLimit(ratio); }
    void setMinRatioY(double ratio) { m_minRatioY = clampRatioLimit(ratio); }
    void setScrollerWidth(double width) { setScrollCell(kScrollerWidth, width); }
    void setScrollerHeight(double height) { setScrollCell(kScrollerHeight, height); }
    void setSpreadBottom(double spread) { setSpread(m_spreadBottom, spread); }
    void setSpreadLeft(double spread) { setSpread(m_spreadLeft, spread); }
    void setSpreadRight(double spread) { setSpread(m_spreadRight, spread); }
    void setSpreadTop(double spread) { setSpread(m_spreadTop, spread); }
    void setUnclipLevel(int level);
    // The area whose rectangle a match area copies. An area that goes
    // leaves every match on it without a target (which keeps its last
    // rectangle), so no area keeps a pointer to one that is gone.
    void setMatchTarget(CViewArea* target);
    CViewArea* matchTarget() const { return m_matchTarget; }
    // Delivers this area's rectangles at the next update pass even when
    // they stay the same (a view whose content follows other inputs).
    void addPendingUpdate();

    // Size rules: each compiles into the program of one cell.
    void setWidth(double pixels);
    void setHeight(double pixels);
    void setWidthRatio(double ratio);
    void setHeightRatio(double ratio);
    void setWidthBalanced();
    void setHeightBalanced();
    void setWidthCompact();
    void setHeightCompact();
    void setWidthFullCompact();
    void setHeightFullCompact();
    void setMinWidthRatio(double ratio);
    void setMinHeightRatio(double ratio);
    void setMinWidthBalanced();
    void setMinHeightBalanced();
    void setMinWidthCompact();
    void setMinHeightCompact();
    void setMaxWidthRatio(double ratio);
    void setMaxHeightRatio(double ratio);
    void setPlacement(int placement);
    void setShown(bool isShown);

    // The next update pass calls the owner's handleViewAreaUpdate even when
    // the rectangles stay, and recomputes the clip.
    void forceAreaUpdate();
    // The owner's updateCompactSize runs once at the end of the current
    // update pass, which then runs again.
    void queueCompactSizeUpdate();
    // Runs the update pass of the whole window tree.
    CError* update();

    // Reading back.
    float value(int cell) const { return *m_values[cell]; }
    uint16_t cellIndex(int cell) const { return static_cast<uint16_t>(m_cells[cell]); }
    int cellCount() const { return m_isScrollable ? kScrollableCells : kPlainCells; }
    CViewAreaSolver& store() const { return *m_store; }
    CViewArea* parent() const { return m_parent; }
    CViewArea* root() const { return m_root; }
    int childCount() const { return m_children.count(); }
    CViewArea* child(int index) const { return m_children[index]; }
    int rowCount() const { return m_rows.count(); }
    const CViewAreaRow& row(int index) const { return m_rows[index]; }
    int placement() const { return m_placement; }
    int widthRule() const { return m_widthRule; }
    int heightRule() const { return m_heightRule; }
    bool isScrollable() const { return m_isScrollable; }
    bool isShown() const { return m_isShown; }
    bool isVisible() const { return m_isVisible; }
    bool isInScroller() const { return m_isInScroller; }
    int alignmentH() const { return m_alignmentH; }
    int inlineAlignmentH() const { return m_inlineAlignmentH; }
    double minRatioX() const { return m_minRatioX; }
    double minRatioY() const { return m_minRatioY; }
    int unclipLevel() const { return m_unclipLevel; }
    const CRectD& total() const { return m_total; }
    const CRectD& clip() const { return m_clip; }
    CViewAreaUpdateHandler* owner() const { return m_owner; }

private:
    friend class CViewAreaSolver;
    struct Axis;
    struct DockGroup;
    static const Axis kHorizontalAxis;
    static const Axis kVerticalAxis;

    CViewArea(CViewAreaUpdateHandler* owner, CViewArea* parent, bool isScrollable);
    CError* allocCells();

    static double nonNegative(double v) { return v < 0 ? 0 : v; }
    static double clampRatioLimit(double ratio);
    void setCell(int cell, double value);
    void setScrollCell(int cell, double value);
    void setSpread(float& spread, double value);
    void queueParent();
    void updateShown();

    // Rules.
    CViewAreaProgram& bounded(CViewAreaProgram& program, const Axis& axis);
    void setSizeRule(const Axis& axis, int rule, CViewAreaProgram& program);
    void pushOuterLess(CViewAreaProgram& program, const Axis& axis);
    void pushBalancedShare(CViewAreaProgram& program, const Axis& axis);
    void pushCompact(CViewAreaProgram& program, const Axis& axis);
    void pushScrollerBand(CViewAreaProgram& program, const Axis& axis);
    void setPixels(const Axis& axis, double pixels);
    void setSizeRatio(const Axis& axis, double ratio);
    void setBalanced(const Axis& axis);
    void setCompact(const Axis& axis);
    void setFullCompact(const Axis& axis);
    void setLimitRule(int cell, CViewAreaProgram& program);
    void setLimitRatio(const Axis& axis, int target, double ratio);
    void setMinBalanced(const Axis& axis);
    void setMinCompact(const Axis& axis);

    // The update pass.
    CError* runUpdatePass();
    CError* relayoutQueued();
    CError* recomputeChanged();
    CError* measureCompactSizes();
    CError* relayout();
    void freeRows();
    CError* buildRows();
    CError* buildRow(int first, int last);
    void buildCompactSize(const Axis& axis);
    bool pushRowMainMax(CViewAreaProgram& program);
    bool pushRowCrossSum(CViewAreaProgram& program);
    void pushChildSize(CViewAreaProgram& program, const Axis& axis, const CViewArea& child) const;
    void buildOfferedBox(bool withInnerBorders);
    void resetChildPlacement();
    void placeDocked();
    void placeDockedChild(CViewArea& child, DockGroup& group);
    void placeDockedAxis(CViewArea& child, const Axis& axis, bool isFarSide, bool isNearSide, int alignment);
    void addInlineBlockOffset();
    void placeInline();
    void placeInlineChild(CViewArea& child, const CViewAreaRow& row, const CViewArea* previous);
    void placeOverlaid();
    void placeOverlaidChild(CViewArea& child);
    void pushFarEdge(CViewAreaProgram& program, const CViewArea& child, bool isAlong, int position, int size,
                     int childSize) const;
    void setChildOffered(CViewArea& child, const CViewAreaProgram* box, const CViewAreaProgram& availW,
                         const CViewAreaProgram& availH);
    void setChildProgram(CViewArea& child, int cell, const CViewAreaProgram& program);
    CViewAreaProgram& pushCell(CViewAreaProgram& program, const CViewArea& area, int cell) const;
    CViewAreaProgram& pushOuter(CViewAreaProgram& program, const CViewArea& area, const Axis& axis) const;
    bool isLaidOut(const CViewArea& child, int low, int high) const;

    CError* recomputeRects();
    CError* deliverHidden();
    void computeOwnRects(CRectD& total, CRectD& clip) const;
    CRectD spread(const CRectD& rect) const;
    CError* clipByUnclipLevel(CRectD& rect);
    CError* clipByAncestors(CRectD& rect, int level, bool scrollersOnly);
    void clipAgainstParent(CRectD& rect) const;
    void clipToWindow(CRectD& rect) const;

    int32_t m_alignmentH = 0;
    int32_t m_alignmentV = 0;
    CArray<CViewArea*> m_children;
    CViewAreaProgram m_box[4];
    CViewAreaSolver* m_store = nullptr;
    CRectD m_clip;
    bool m_isScrollable;
    int32_t m_inlineAlignmentH = 0;
    int32_t m_inlineAlignmentV = 0;
    CArray<CViewAreaRow, 2> m_rows;
    bool m_isAutoCompactWidth = true;
    bool m_isAutoCompactHeight = true;
    bool m_isInlineVertical = false;
    bool m_isNewInlineRow = false;
    bool m_isInScroller = false;
    bool m_isForced = false;
    bool m_isPending = false;
    bool m_isShown = true;
    bool m_isVisible = true;
    uint8_t m_listBits = 0; // lists of the store this area waits in
    CViewArea* m_matchTarget = nullptr;
    CArray<CViewArea*> m_matchedBy; // the areas whose match target this is
    double m_minRatioX = 0.0001;
    double m_minRatioY = 0.0001;
    CViewAreaUpdateHandler* m_owner;
    CViewArea* m_parent;
    int32_t m_placement = kNone;
    CViewArea* m_root = nullptr;
    int32_t m_widthRule = kNoRule;
    int32_t m_heightRule = kNoRule;
    float m_spreadBottom = 0;
    float m_spreadLeft = 0;
    float m_spreadRight = 0;
    float m_spreadTop = 0;
    CRectD m_total;
    int32_t m_unclipLevel = 0;
    uint32_t m_cells[kScrollableCells] = {};
    float* m_values[kScrollableCells] = {};
};

} // namespace zul
