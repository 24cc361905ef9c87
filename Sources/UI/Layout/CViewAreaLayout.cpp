// Step one of the update pass: the programs that place the children of an
// area queued for re-layout (rows of inline children, docking, overlays,
// scrollers) and its automatic compact size.
#include "UI/Layout/CViewArea.h"
#include "UI/Layout/CViewAreaAxis.h"
#include "UI/Layout/CViewAreaSolver.h"

namespace zul {

namespace {

using Program = CViewAreaProgram;

// Folds a maximum over any number of terms: opcode 6 takes at most 64
// values at a time and the partial maximum is carried into the next group,
// so the evaluation stack never holds more than one group however many
// children a row has. Up to 64 terms this is the plain maximum of N.
class MaxFold {
public:
    static constexpr int kGroup = 64;

    // Callers wrap each pushed value in beforeTerm() and afterTerm() and call finish() once, after
    // at least one term. Only the references are kept, so the program and the store must outlive
    // the fold.
    MaxFold(Program& program, CViewAreaSolver& store) : m_program(program), m_store(store) {}
    void beforeTerm()
    {
        if (m_pending == kGroup) {
            flush();
            // The partial maximum left on the stack counts as the first term of the next group.
            // With 65 terms, the first 64 collapse to one value, the last makes two, and finish()
            // takes the maximum of those two.
            m_pending = 1;
        }
    }
    void afterTerm() { ++m_pending; }
    void finish() { flush(); }

private:
    void flush() { m_program.constant(m_store, m_pending).op(Program::kMaxOfN); }

    Program& m_program;
    CViewAreaSolver& m_store;
    int m_pending = 0;
};

} // namespace

// Translates a cell number of the given area into its index in the store, which is how one area's
// program can read the cells of another.
CViewAreaProgram& CViewArea::pushCell(Program& program, const CViewArea& area, int cell) const
{
    return program.cell(area.m_cells[cell]);
}

// The outer size of area along axis: ((size + leading border) + trailing border).
CViewAreaProgram& CViewArea::pushOuter(Program& program, const CViewArea& area, const Axis& axis) const
{
    pushCell(program, area, axis.size);
    pushCell(program, area, axis.outerLead).op(Program::kAdd);
    return pushCell(program, area, axis.outerTrail).op(Program::kAdd);
}

// The range test relies on the numeric order of the placement constants: kInline to kRight takes
// in inline and docked children, kFull to kRight only docked ones.
bool CViewArea::isLaidOut(const CViewArea& child, int low, int high) const
{
    return child.m_isVisible && child.m_placement >= low && child.m_placement <= high;
}

// The order matters. Rows come first because the compact sizes read their cells, and the
// children's old programs are dropped before new ones are set. The offered box is built twice,
// within the inner borders for docked and inline children and then without them for overlays. An
// error from buildRows() ends the work before any child is touched, and relayoutQueued() queues
// the area again.
CError* CViewArea::relayout()
{
    freeRows();
    if (CError* error = buildRows())
        return error;
    if (m_isAutoCompactWidth)
        buildCompactSize(kHorizontalAxis);
    if (m_isAutoCompactHeight)
        buildCompactSize(kVerticalAxis);
    int placed = 0;
    for (CViewArea* child : m_children)
        placed += isLaidOut(*child, kInline, kRight) ? 1 : 0;
    setCell(kPlacedChildCount, placed);
    buildOfferedBox(true);
    resetChildPlacement();
    placeDocked();
    placeInline();
    buildOfferedBox(false);
    placeOverlaid();
    return nullptr;
}

void CViewArea::freeRows()
{
    for (const CViewAreaRow& row : m_rows) {
        m_store->freeCell(static_cast<uint16_t>(row.mainCell));
        m_store->freeCell(static_cast<uint16_t>(row.crossCell));
    }
    m_rows.clear();
}

// A new run starts at the first inline child and after every inline child
// marked as starting one, visible or not.
CError* CViewArea::buildRows()
{
    bool isNewRow = true;
    int first = -1;
    int last = -1;
    for (int i = 0; i < m_children.count(); ++i) {
        const CViewArea& child = *m_children[i];
        if (child.m_placement != kInline)
            continue;
        // The mark stays pending across hidden children, so a hidden child that starts a row
        // passes the break on to the next visible one. With A visible, B hidden but marked and C
        // visible, A and C end up in separate rows.
        isNewRow = isNewRow || child.m_isNewInlineRow;
        if (!child.m_isVisible)
            continue;
        if (isNewRow && first >= 0)
            if (CError* error = buildRow(first, last))
                return error;
        if (isNewRow)
            first = i;
        isNewRow = false;
        last = i;
    }
    return first >= 0 ? buildRow(first, last) : nullptr;
}

// Stores two programs for the children from first to last, both inclusive: the sum of their outer
// sizes along the inline direction and the largest outer size across it. Widths 50 and 30 with
// outer borders 2+3 and 1+1 give a main extent of 87.
CError* CViewArea::buildRow(int first, int last)
{
    CViewAreaRow row = {first, last, 0, 0, nullptr, nullptr};
    uint16_t mainCell = 0;
    uint16_t crossCell = 0;
    if (CError* error = m_store->allocCell(this, mainCell, row.mainValue))
        return error;
    if (CError* error = m_store->allocCell(this, crossCell, row.crossValue)) {
        // The first cell is not yet recorded in m_rows, so freeRows() would never find it; it has
        // to be given back here.
        m_store->freeCell(mainCell);
        return error;
    }
    row.mainCell = mainCell;
    row.crossCell = crossCell;
    const Axis& main = m_isInlineVertical ? kVerticalAxis : kHorizontalAxis;
    const Axis& cross = m_isInlineVertical ? kHorizontalAxis : kVerticalAxis;
    Program mainExtent;
    Program crossExtent;
    MaxFold crossMax(crossExtent, *m_store);
    for (int i = first; i <= last; ++i) {
        const CViewArea& child = *m_children[i];
        // Docked, overlaid and hidden children may lie between first and last and take no part in
        // the row.
        if (!isLaidOut(child, kInline, kInline))
            continue;
        pushCell(mainExtent, child, main.size);
        // buildRows() guarantees that first is a visible inline child, so every later child finds
        // a running sum on the stack to add to.
        if (i != first)
            mainExtent.op(Program::kAdd);
        pushCell(mainExtent, child, main.outerLead).op(Program::kAdd);
        pushCell(mainExtent, child, main.outerTrail).op(Program::kAdd);
        crossMax.beforeTerm();
        pushOuter(crossExtent, child, cross);
        crossMax.afterTerm();
    }
    crossMax.finish();
    m_store->setProgram(mainCell, mainExtent);
    m_store->setProgram(crossCell, crossExtent);
    m_rows.add(row);
    return nullptr;
}

// Pushes exactly one value even without rows, a zero, so that the caller can go on adding to it.
// The result tells whether there were any rows.
bool CViewArea::pushRowMainMax(Program& program)
{
    if (m_rows.isEmpty()) {
        program.constant(*m_store, 0);
        return false;
    }
    MaxFold fold(program, *m_store);
    for (const CViewAreaRow& row : m_rows) {
        fold.beforeTerm();
        program.cell(row.mainCell);
        fold.afterTerm();
    }
    fold.finish();
    return true;
}

bool CViewArea::pushRowCrossSum(Program& program)
{
    if (m_rows.isEmpty()) {
        program.constant(*m_store, 0);
        return false;
    }
    for (int r = 0; r < m_rows.count(); ++r) {
        program.cell(m_rows[r].crossCell);
        if (r > 0)
            program.op(Program::kAdd);
    }
    return true;
}

// A full-compact child counts with its content, not with its size, which
// follows this area's compact size.
void CViewArea::pushChildSize(Program& program, const Axis& axis, const CViewArea& child) const
{
    if (child.*axis.rule != kFullCompact) {
        pushCell(program, child, axis.size);
        return;
    }
    pushCell(program, child, axis.compact);
    pushCell(program, child, axis.innerLead).op(Program::kAdd);
    pushCell(program, child, axis.innerTrail).op(Program::kAdd);
}

// The compact size is the maximum of several terms. The first is the extent of the rows plus the
// outer sizes of the children docked along this axis; each child docked across it adds a term of
// its own. Rows of 87, a child of 40 along the axis and one of 200 across it give max(87 + 40,
// 200) = 200.
void CViewArea::buildCompactSize(const Axis& axis)
{
    if (m_children.isEmpty()) {
        setCell(axis.compact, 0);
        return;
    }
    Program program;
    MaxFold fold(program, *m_store);
    fold.beforeTerm();
    // The axis is recognised by its address, so callers must pass kHorizontalAxis or kVerticalAxis
    // itself, not a copy.
    const bool isMainAxis = (&axis == &kHorizontalAxis) != m_isInlineVertical;
    const bool hasRows = isMainAxis ? pushRowMainMax(program) : pushRowCrossSum(program);
    const CViewArea* lastDocked = nullptr;
    // Without rows, the last visible docked child joins the sum on both axes, whichever side it is
    // docked to.
    for (int i = m_children.count() - 1; i >= 0 && !hasRows && !lastDocked; --i)
        if (isLaidOut(*m_children[i], kFull, kRight))
            lastDocked = m_children[i];
    for (const CViewArea* child : m_children) {
        const int p = child->m_placement;
        if (!child->m_isVisible || !(p == kFull || p == axis.sideA || p == axis.sideB || child == lastDocked))
            continue;
        pushChildSize(program, axis, *child);
        program.op(Program::kAdd);
        pushCell(program, *child, axis.outerLead).op(Program::kAdd);
        pushCell(program, *child, axis.outerTrail).op(Program::kAdd);
    }
    fold.afterTerm();
    for (const CViewArea* child : m_children) {
        const int p = child->m_placement;
        const int rule = child->*axis.rule;
        // Children sized by the kBalanced or kRatio rule add no term across the axis, though they
        // still count in the sum above.
        if (!child->m_isVisible || !(p == axis.acrossA || p == axis.acrossB) || rule == kBalanced || rule == kRatio)
            continue;
        fold.beforeTerm();
        pushChildSize(program, axis, *child);
        pushCell(program, *child, axis.outerLead).op(Program::kAdd);
        pushCell(program, *child, axis.outerTrail).op(Program::kAdd);
        fold.afterTerm();
    }
    fold.finish();
    m_store->setProgram(cellIndex(axis.compact), program);
}

// The rectangle offered to the children: the area's own, or for a scrollable
// area its scrolled content without the scroller bands.
void CViewArea::buildOfferedBox(bool withInnerBorders)
{
    const Axis* axes[2] = {&kHorizontalAxis, &kVerticalAxis};
    const int ratios[2] = {kRatioX, kRatioY};
    const int offsets[2] = {kOffsetX, kOffsetY};
    const bool isRounded = m_store->uiScale() < 0.9 || m_store->uiScale() > 1.1;
    for (int a = 0; a < 2; ++a) {
        const Axis& axis = *axes[a];
        // m_box holds x, y, width and height in that order, the order setChildOffered() copies
        // them in.
        Program& position = m_box[a];
        Program& size = m_box[a + 2];
        position.clear();
        size.clear();
        pushCell(position, *this, a == 0 ? kX : kY);
        pushCell(size, *this, axis.size);
        if (m_isScrollable) {
            // Works out position - offset * (size - scroller) / ratio, the formula
            // computeOwnRects() uses for Total, so the two must change together. With position 10,
            // size 110, scroller 10, offset 0.25 and ratio 0.5, the content starts at 10 - 25 /
            // 0.5 = -40 and is 100 / 0.5 = 200 long.
            pushCell(position, *this, offsets[a]);
            pushCell(position, *this, axis.size);
            pushCell(position, *this, axis.scroller).op(Program::kSubtract).op(Program::kMultiply);
            pushCell(position, *this, ratios[a]).op(Program::kDivide).op(Program::kSubtract);
            pushCell(size, *this, axis.scroller).op(Program::kSubtract);
            pushCell(size, *this, ratios[a]).op(Program::kDivide);
        }
        if (withInnerBorders) {
            pushCell(position, *this, axis.innerLead).op(Program::kAdd);
            pushCell(size, *this, axis.innerLead).op(Program::kSubtract);
            pushCell(size, *this, axis.innerTrail).op(Program::kSubtract);
        }
        // Only the position is rounded, as the last operation on the finished value. The scale is
        // read while the program is built, so these programs keep the choice until the next
        // re-layout.
        if (isRounded)
            position.op(Program::kRound);
    }
}

// Hidden children are reset too, so no program from an earlier placement survives in them. Marking
// each child as changed makes recomputeChanged() work out its rectangles again, even where no new
// program is set.
void CViewArea::resetChildPlacement()
{
    static const int kPlacedCells[] = {
        kX, kY, kOfferedX, kOfferedY, kOfferedWidth, kOfferedHeight, kAvailableWidth, kAvailableHeight};
    for (CViewArea* child : m_children) {
        for (int cell : kPlacedCells)
            m_store->dropProgram(child->cellIndex(cell));
        m_store->markChanged(child);
    }
}

void CViewArea::setChildProgram(CViewArea& child, int cell, const Program& program)
{
    m_store->setProgram(child.cellIndex(cell), program);
}

// Gives a child its offered rectangle and available size. box must point to four programs, and the
// loop needs kOfferedX, kOfferedY, kOfferedWidth and kOfferedHeight to be consecutive cell
// numbers.
void CViewArea::setChildOffered(CViewArea& child, const Program* box, const Program& availW, const Program& availH)
{
    for (int i = 0; i < 4; ++i)
        setChildProgram(child, kOfferedX + i, box[i]);
    setChildProgram(child, kAvailableWidth, availW);
    setChildProgram(child, kAvailableHeight, availH);
}

} // namespace zul
