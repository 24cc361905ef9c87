#include "UI/Layout/CViewArea.h"

#include "Core/CError.h"
#include "Core/CLog.h"
#include "UI/Layout/CViewAreaAxis.h"
#include "UI/Layout/CViewAreaSolver.h"

#include <atomic>
#include <cmath>

namespace zul {

namespace {

// Editors of several instances may run on threads of their own.
std::atomic<uint32_t> g_visibilityChanges{0};

void noteVisibilityChange()
{
    g_visibilityChanges.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

uint32_t CViewArea::visibilityChanges()
{
    return g_visibilityChanges.load(std::memory_order_relaxed);
}

const CViewArea::Axis CViewArea::kHorizontalAxis = {
    CViewArea::kWidth,     CViewArea::kAvailableWidth, CViewArea::kOuterLeft,    CViewArea::kOuterRight,
    CViewArea::kInnerLeft, CViewArea::kInnerRight,     CViewArea::kCompactWidth, CViewArea::kMinWidth,
    CViewArea::kMaxWidth,  CViewArea::kScrollerWidth,  CViewArea::kLeft,         CViewArea::kRight,
    CViewArea::kTop,       CViewArea::kBottom,         &CViewArea::m_widthRule};
const CViewArea::Axis CViewArea::kVerticalAxis = {
    CViewArea::kHeight,    CViewArea::kAvailableHeight, CViewArea::kOuterTop,      CViewArea::kOuterBottom,
    CViewArea::kInnerTop,  CViewArea::kInnerBottom,     CViewArea::kCompactHeight, CViewArea::kMinHeight,
    CViewArea::kMaxHeight, CViewArea::kScrollerHeight,  CViewArea::kTop,           CViewArea::kBottom,
    CViewArea::kLeft,      CViewArea::kRight,           &CViewArea::m_heightRule};

CError* CViewArea::create(CViewAreaUpdateHandler* owner, CViewArea* parent, bool isScrollable, CViewArea*& area)
{
    area = nullptr;
    const int needed = isScrollable && parent ? kScrollableCells : kPlainCells;
    if (parent && parent->m_store->freeCellCount() < needed)
        return ZUL_ERROR(CString(), CString("The layout of this window has no room for another view"));
    area = new CViewArea(owner, parent, isScrollable && parent);
    return nullptr;
}

CViewArea::CViewArea(CViewAreaUpdateHandler* owner, CViewArea* parent, bool isScrollable)
    : m_isScrollable(isScrollable), m_owner(owner), m_parent(parent)
{
    noteVisibilityChange();
    if (!parent) {
        m_placement = kFull;
        m_root = this;
        m_store = new CViewAreaSolver;
    } else {
        m_root = parent->m_root;
        m_store = parent->m_store;
        parent->m_children.add(this);
        m_store->queueRelayout(parent);
        m_isInScroller = parent->m_isInScroller;
        m_isVisible = parent->m_isVisible;
    }
    allocCells();
    setCell(kMaxWidth, 9999);
    setCell(kMaxHeight, 9999);
    if (m_isScrollable) {
        setCell(kRatioX, std::fmax(1.0, m_minRatioX));
        setCell(kRatioY, std::fmax(1.0, m_minRatioY));
    }
}

// create() made sure the store has room for every cell.
CError* CViewArea::allocCells()
{
    for (int c = 0; c < cellCount(); ++c) {
        uint16_t index = 0;
        if (CError* error = m_store->allocCell(this, index, m_values[c]))
            return error;
        m_cells[c] = index;
    }
    return nullptr;
}

CViewArea::~CViewArea()
{
    noteVisibilityChange();
    setMatchTarget(nullptr);
    // Each match keeps the rectangle it copied last, as one without a target
    // does; its programs read cells of this area, which go.
    for (CViewArea* matching : m_matchedBy) {
        matching->m_matchTarget = nullptr;
        for (int i = 0; i < 4; ++i)
            matching->setCell(kX + i, matching->value(kX + i));
    }
    m_store->forget(this);
    if (m_parent) {
        const int index = m_parent->m_children.indexOf(this);
        if (index >= 0)
            m_parent->m_children.removeAt(index);
        m_store->queueRelayout(m_parent);
    }
    freeRows();
    for (int c = 0; c < cellCount(); ++c)
        m_store->freeCell(cellIndex(c));
    if (m_root == this)
        delete m_store;
}

void CViewArea::setMatchTarget(CViewArea* target)
{
    if (m_matchTarget) {
        const int index = m_matchTarget->m_matchedBy.indexOf(this);
        if (index >= 0)
            m_matchTarget->m_matchedBy.removeAt(index);
    }
    m_matchTarget = target;
    if (target && target->m_matchedBy.indexOf(this) < 0)
        target->m_matchedBy.add(this);
}

void CViewArea::setCell(int cell, double value)
{
    m_store->setValue(cellIndex(cell), value);
}

void CViewArea::setScrollCell(int cell, double value)
{
    if (m_isScrollable)
        setCell(cell, value);
}

void CViewArea::setSpread(float& spread, double value)
{
    spread = static_cast<float>(value);
    m_store->markChanged(this);
}

void CViewArea::queueParent()
{
    if (m_parent)
        m_store->queueRelayout(m_parent);
}

double CViewArea::clampRatioLimit(double ratio)
{
    if (!(ratio >= 0.0001))
        return 0.0001;
    return ratio > 1 ? 1 : ratio;
}

void CViewArea::setAlignmentH(int alignment)
{
    if (alignment == m_alignmentH)
        return;
    m_alignmentH = alignment;
    queueParent();
}

void CViewArea::setAlignmentV(int alignment)
{
    if (alignment == m_alignmentV)
        return;
    m_alignmentV = alignment;
    queueParent();
}

void CViewArea::setInlineAlignmentH(int alignment)
{
    m_inlineAlignmentH = alignment;
    m_store->queueRelayout(this);
}

void CViewArea::setInlineAlignmentV(int alignment)
{
    m_inlineAlignmentV = alignment;
    m_store->queueRelayout(this);
}

void CViewArea::setInlineVertical(bool isVertical)
{
    m_isInlineVertical = isVertical;
    m_store->queueRelayout(this);
}

void CViewArea::setNewInlineRow(bool isNewRow)
{
    m_isNewInlineRow = isNewRow;
    queueParent();
}

void CViewArea::setCompactWidth(double width)
{
    m_isAutoCompactWidth = false;
    setCell(kCompactWidth, nonNegative(width));
}

void CViewArea::setCompactHeight(double height)
{
    m_isAutoCompactHeight = false;
    setCell(kCompactHeight, nonNegative(height));
}

void CViewArea::setRatioX(double ratio)
{
    setScrollCell(kRatioX, std::fmax(ratio, m_minRatioX));
}

void CViewArea::setRatioY(double ratio)
{
    setScrollCell(kRatioY, std::fmax(ratio, m_minRatioY));
}

void CViewArea::forceAreaUpdate()
{
    m_isForced = true;
    m_store->markChanged(this);
}

void CViewArea::queueCompactSizeUpdate()
{
    m_store->queueCompactSize(this);
}

void CViewArea::setUnclipLevel(int level)
{
    m_unclipLevel = level;
    m_isForced = true;
    m_store->markChanged(this);
}

void CViewArea::addPendingUpdate()
{
    m_isForced = true;
    m_store->markChanged(this);
}

void CViewArea::setPlacement(int placement)
{
    if (!m_parent)
        return;
    m_placement = placement;
    if (placement >= kScrollerH && placement <= kScrollerP) {
        m_isInScroller = true;
        if (!m_parent->m_isScrollable) {
            CString line("Invalid placement ");
            line += CString::fromInt(placement);
            line += ", parent view does not support scrolling";
            writeLogLine(line);
            m_placement = kInline;
        }
    }
    queueParent();
}

void CViewArea::setShown(bool isShown)
{
    if (!m_parent)
        return;
    m_isShown = isShown;
    updateShown();
}

// A hidden area keeps its cells; the pass leaves it out of the layout.
void CViewArea::updateShown()
{
    const bool isVisible = m_parent->m_isVisible && m_isShown;
    if (isVisible == m_isVisible)
        return;
    m_isVisible = isVisible;
    noteVisibilityChange();
    for (CViewArea* child : m_children)
        child->updateShown();
    queueParent();
}

CError* CViewArea::update()
{
    return ZUL_ERROR_PASS(runUpdatePass(), CString());
}

} // namespace zul
