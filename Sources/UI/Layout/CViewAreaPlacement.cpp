// Step one of the update pass, continued: where docked, inline and overlaid
// children sit. Every program starts from cells of the child itself or of the
// child before it, so its length does not grow with the number of children.
#include "UI/Layout/CViewArea.h"
#include "UI/Layout/CViewAreaAxis.h"
#include "UI/Layout/CViewAreaSolver.h"

namespace zul {

namespace {

using Program = CViewAreaProgram;

// Room left over in a box, taken whole (alignment 1), halved (0) or not at
// all (-1 and anything else).
void pushAlignedSpace(Program& program, int alignment)
{
    if (alignment == 0)
        program.op(Program::kHalf);
}

bool takesSpace(int alignment)
{
    return alignment == 0 || alignment == 1;
}

} // namespace

struct CViewArea::DockGroup {
    Program width;
    Program height;
    bool isSet = false;
    bool isVertical = false;
    int widthRule = kNoRule;
    int heightRule = kNoRule;
};

void CViewArea::placeDocked()
{
    DockGroup group;
    for (CViewArea* child : m_children)
        if (isLaidOut(*child, kFull, kRight))
            placeDockedChild(*child, group);
}

// Children docked one after the other along the same axis with the same size
// rules share the box at the start of their group as their available size,
// so that their ratio and balanced sizes divide the same space.
void CViewArea::placeDockedChild(CViewArea& child, DockGroup& group)
{
    const int p = child.m_placement;
    const bool isVertical = p == kTop || p == kBottom;
    const bool isSameGroup = group.isSet && group.isVertical == isVertical && group.widthRule == child.m_widthRule &&
                             group.heightRule == child.m_heightRule;
    if (p == kFull || !isSameGroup) {
        group.width.assign(m_box[2]);
        group.height.assign(m_box[3]);
    }
    if (p != kFull && !isSameGroup) {
        group.isSet = true;
        group.isVertical = isVertical;
        group.widthRule = child.m_widthRule;
        group.heightRule = child.m_heightRule;
    }
    setChildOffered(child, m_box, group.width, group.height);

    for (int i = 0; i < 4; ++i) {
        m_box[i].clear();
        pushCell(m_box[i], child, kOfferedX + i);
    }
    if (p == kLeft)
        pushOuter(m_box[0], child, kHorizontalAxis).op(Program::kAdd);
    if (p == kTop)
        pushOuter(m_box[1], child, kVerticalAxis).op(Program::kAdd);
    if (p == kLeft || p == kRight)
        pushOuter(m_box[2], child, kHorizontalAxis).op(Program::kSubtract);
    if (p == kTop || p == kBottom)
        pushOuter(m_box[3], child, kVerticalAxis).op(Program::kSubtract);

    placeDockedAxis(child, kHorizontalAxis, p == kRight, p == kLeft, child.m_alignmentH);
    placeDockedAxis(child, kVerticalAxis, p == kBottom, p == kTop, child.m_alignmentV);
}

// round((offered position + leading border) + e): e is the whole free space
// on the far side, nothing on the near side, and otherwise as aligned.
void CViewArea::placeDockedAxis(CViewArea& child, const Axis& axis, bool isFarSide, bool isNearSide, int alignment)
{
    const bool isX = &axis == &kHorizontalAxis;
    const int offeredSize = isX ? kOfferedWidth : kOfferedHeight;
    Program program;
    pushCell(program, child, isX ? kOfferedX : kOfferedY);
    pushCell(program, child, axis.outerLead).op(Program::kAdd);
    if (isFarSide) {
        pushCell(program, child, offeredSize);
        pushOuter(program, child, axis).op(Program::kRound).op(Program::kSubtract).op(Program::kAdd);
    } else if (!isNearSide && takesSpace(alignment)) {
        pushCell(program, child, offeredSize);
        pushOuter(program, child, axis).op(Program::kSubtract);
        pushAlignedSpace(program, alignment);
        program.op(Program::kAdd);
    }
    program.op(Program::kRound);
    setChildProgram(child, isX ? kX : kY, program);
}

// The inline block stands in the space docking left, moved along the cross
// axis by its alignment: the free space is what the rows leave.
void CViewArea::addInlineBlockOffset()
{
    const bool isColumns = m_isInlineVertical;
    const int alignment = isColumns ? m_inlineAlignmentH : m_inlineAlignmentV;
    if (alignment == -1 || m_rows.isEmpty())
        return;
    Program& position = m_box[isColumns ? 0 : 1];
    Program moved;
    moved.append(position);
    moved.append(m_box[isColumns ? 2 : 3]);
    for (const CViewAreaRow& row : m_rows)
        moved.cell(row.crossCell).op(Program::kSubtract);
    if (alignment == 0)
        moved.op(Program::kHalf).op(Program::kRound);
    moved.op(Program::kAdd);
    position.assign(moved);
}

void CViewArea::placeInline()
{
    addInlineBlockOffset();
    Program availW;
    Program availH;
    availW.assign(m_box[2]);
    availH.assign(m_box[3]);
    const bool isColumns = m_isInlineVertical;
    for (const CViewAreaRow& row : m_rows) {
        const CViewArea* previous = nullptr;
        for (int i = row.firstChild; i <= row.lastChild; ++i) {
            CViewArea& child = *m_children[i];
            if (!isLaidOut(child, kInline, kInline))
                continue;
            setChildOffered(child, m_box, availW, availH);
            placeInlineChild(child, row, previous);
            previous = &child;
        }
        // The next run starts below (beside) this one.
        const CViewArea& last = *m_children[row.lastChild];
        Program& position = m_box[isColumns ? 0 : 1];
        Program& size = m_box[isColumns ? 2 : 3];
        position.clear();
        size.clear();
        pushCell(position, last, isColumns ? kOfferedX : kOfferedY).cell(row.crossCell).op(Program::kAdd);
        pushCell(size, last, isColumns ? kOfferedWidth : kOfferedHeight).cell(row.crossCell).op(Program::kSubtract);
    }
}

void CViewArea::placeInlineChild(CViewArea& child, const CViewAreaRow& row, const CViewArea* previous)
{
    const bool isColumns = m_isInlineVertical;
    const Axis& main = isColumns ? kVerticalAxis : kHorizontalAxis;
    const Axis& cross = isColumns ? kHorizontalAxis : kVerticalAxis;
    const int mainPos = isColumns ? kY : kX;
    const int crossPos = isColumns ? kX : kY;
    Program along;
    if (!previous) {
        const int alignment = isColumns ? m_inlineAlignmentV : m_inlineAlignmentH;
        pushCell(along, child, isColumns ? kOfferedY : kOfferedX);
        if (takesSpace(alignment)) {
            pushCell(along, child, isColumns ? kOfferedHeight : kOfferedWidth).cell(row.mainCell);
            along.op(Program::kSubtract);
            pushAlignedSpace(along, alignment);
            along.op(Program::kAdd);
        }
    } else {
        pushCell(along, *previous, mainPos);
        pushCell(along, *previous, main.size).op(Program::kAdd);
        pushCell(along, *previous, main.outerTrail).op(Program::kAdd);
    }
    pushCell(along, child, main.outerLead).op(Program::kAdd).op(Program::kRound);
    setChildProgram(child, mainPos, along);

    const int alignment = isColumns ? child.m_alignmentH : child.m_alignmentV;
    Program across;
    pushCell(across, child, isColumns ? kOfferedX : kOfferedY);
    pushCell(across, child, cross.outerLead).op(Program::kAdd);
    if (takesSpace(alignment)) {
        across.cell(row.crossCell);
        pushOuter(across, child, cross).op(Program::kSubtract);
        pushAlignedSpace(across, alignment);
        across.op(Program::kAdd);
    }
    across.op(Program::kRound);
    setChildProgram(child, crossPos, across);
}

void CViewArea::placeOverlaid()
{
    for (CViewArea* child : m_children)
        if (isLaidOut(*child, kOverlay, kScrollerP))
            placeOverlaidChild(*child);
}

// Overlaid children are not rounded and ignore their alignment; scrollers
// stand in this area's own rectangle, in its scroller bands.
void CViewArea::placeOverlaidChild(CViewArea& child)
{
    const int p = child.m_placement;
    if (p >= kScrollerH && !m_isScrollable)
        return;
    Program box[4];
    const CViewArea& source = p == kOverlay ? *this : *m_root;
    if (p == kOverlay) {
        for (int i = 0; i < 4; ++i)
            box[i].assign(m_box[i]);
    } else {
        for (int i = 0; i < 4; ++i)
            pushCell(box[i], p >= kScrollerH ? *this : source, kX + i);
    }
    if (p == kScrollerH)
        pushCell(box[2], *this, kScrollerWidth).op(Program::kSubtract);
    if (p == kScrollerV)
        pushCell(box[3], *this, kScrollerHeight).op(Program::kSubtract);
    setChildOffered(child, box, box[2], box[3]);

    Program x;
    Program y;
    if (p == kMatch) {
        const CViewArea* target = child.m_matchTarget;
        if (!target || target->m_store != m_store)
            return;
        for (int i = 0; i < 4; ++i) {
            Program copy;
            pushCell(copy, *target, kX + i);
            setChildProgram(child, kX + i, copy);
        }
        return;
    }
    if (p == kOverlay || p == kWindowOverlay) {
        pushCell(x, child, kOfferedX);
        pushCell(x, child, kOuterLeft).op(Program::kAdd);
        pushCell(y, child, kOfferedY);
        pushCell(y, child, kOuterTop).op(Program::kAdd);
    } else {
        pushFarEdge(x, child, p == kScrollerH, kOfferedX, kOfferedWidth, kWidth);
        pushFarEdge(y, child, p == kScrollerV, kOfferedY, kOfferedHeight, kHeight);
    }
    setChildProgram(child, kX, x);
    setChildProgram(child, kY, y);
}

// A scroller sits against the far edge of the offered box, except along the
// axis it runs on, where it starts at the box's start.
void CViewArea::pushFarEdge(Program& program, const CViewArea& child, bool isAlong, int position, int size,
                            int childSize) const
{
    pushCell(program, child, position);
    if (isAlong)
        return;
    pushCell(program, child, size).op(Program::kAdd);
    pushCell(program, child, childSize).op(Program::kSubtract);
}

} // namespace zul
