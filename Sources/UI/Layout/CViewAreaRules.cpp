// The size rules of an area: each compiles once into the program of one
// cell, which then follows the parent's space, the borders, the compact
// sizes and the number of siblings without any further call.
#include "UI/Layout/CViewArea.h"
#include "UI/Layout/CViewAreaAxis.h"
#include "UI/Layout/CViewAreaSolver.h"

namespace zul {

namespace {

// Keeps a ratio within 0 to 1: -0.2 becomes 0 and 1.5 becomes 1, so a ratio never asks for more
// than the available size.
double unitRatio(double ratio)
{
    if (ratio < 0)
        return 0;
    return ratio > 1 ? 1 : ratio;
}

} // namespace

// Every size rule ends in the area's limits; a maximum below the minimum wins.
CViewAreaProgram& CViewArea::bounded(CViewAreaProgram& program, const Axis& axis)
{
    // Expects the size on top of the stack and replaces it with the clamped one. The minimum must
    // be pushed before the maximum, the order kClamp reads them in.
    return program.cell(m_cells[axis.min]).cell(m_cells[axis.max]).op(CViewAreaProgram::kClamp);
}

void CViewArea::setSizeRule(const Axis& axis, int rule, CViewAreaProgram& program)
{
    // The rule is recorded before setProgram, because setProgram evaluates the cell at once and
    // may run its readers too.
    this->*axis.rule = rule;
    m_store->setProgram(cellIndex(axis.size), program);
}

// Takes both outer borders off the value on top of the stack, so a size must already have been
// pushed.
void CViewArea::pushOuterLess(CViewAreaProgram& program, const Axis& axis)
{
    program.cell(m_cells[axis.outerLead]).op(CViewAreaProgram::kSubtract);
    program.cell(m_cells[axis.outerTrail]).op(CViewAreaProgram::kSubtract);
}

// The available size over the parent's number of placed children (the whole
// available size when there are none), less the outer borders.
void CViewArea::pushBalancedShare(CViewAreaProgram& program, const Axis& axis)
{
    // Pushed as numerator, divisor, fallback. With 300 available, 3 placed children and borders of
    // 5 on each side, the share is 300 / 3 - 5 - 5 = 90. The caller must have checked that there
    // is a parent.
    program.cell(m_cells[axis.available]).cell(m_parent->m_cells[kPlacedChildCount]);
    program.cell(m_cells[axis.available]).op(CViewAreaProgram::kDivideOr);
    pushOuterLess(program, axis);
}

void CViewArea::pushScrollerBand(CViewAreaProgram& program, const Axis& axis)
{
    // The flag is read while the program is built, not when it runs, so a program built before the
    // flag changes keeps its old form until its rule is set again.
    if (m_isScrollable)
        program.cell(m_cells[axis.scroller]).op(CViewAreaProgram::kAdd);
}

void CViewArea::pushCompact(CViewAreaProgram& program, const Axis& axis)
{
    // A compact size of 80 with inner borders of 4 on each side and a scroller band of 10 gives
    // 98; without scrolling it is 88.
    program.cell(m_cells[axis.compact]);
    program.cell(m_cells[axis.innerLead]).op(CViewAreaProgram::kAdd);
    program.cell(m_cells[axis.innerTrail]).op(CViewAreaProgram::kAdd);
    pushScrollerBand(program, axis);
}

void CViewArea::setPixels(const Axis& axis, double pixels)
{
    CViewAreaProgram program;
    program.constant(*m_store, nonNegative(pixels));
    // Rounding comes after the limits, so a fractional limit still ends in a whole size.
    bounded(program, axis).op(CViewAreaProgram::kRound);
    setSizeRule(axis, kPixels, program);
}

void CViewArea::setSizeRatio(const Axis& axis, double ratio)
{
    CViewAreaProgram program;
    // The ratio applies to the whole available size and the borders come off afterwards: 400 at
    // 0.25 with borders of 3 on each side gives 94. The result is clamped but not rounded.
    program.cell(m_cells[axis.available]).constant(*m_store, unitRatio(ratio)).op(CViewAreaProgram::kMultiply);
    pushOuterLess(program, axis);
    bounded(program, axis);
    setSizeRule(axis, kRatio, program);
}

void CViewArea::setBalanced(const Axis& axis)
{
    CViewAreaProgram program;
    // The program names the parent's count cell, so it follows the number of children but not a
    // change of parent. Without a parent the share is 0 and the minimum decides the size.
    if (m_parent)
        pushBalancedShare(program, axis);
    else
        program.constant(*m_store, 0);
    bounded(program, axis).op(CViewAreaProgram::kRound);
    setSizeRule(axis, kBalanced, program);
}

void CViewArea::setCompact(const Axis& axis)
{
    CViewAreaProgram program;
    pushCompact(program, axis);
    bounded(program, axis).op(CViewAreaProgram::kRound);
    setSizeRule(axis, kCompact, program);
}

// A root has no parent to take the compact size from: it takes its own, so
// it is at least as large as its content.
void CViewArea::setFullCompact(const Axis& axis)
{
    // The larger of the compact size and the bordered available size wins. With a compact size of
    // 120 and borders of 4 on each side, 100 available gives 120, while 200 available gives 192.
    // The scroller band is added after that choice.
    CViewAreaProgram program;
    program.cell((m_parent ? m_parent : this)->m_cells[axis.compact]);
    program.cell(m_cells[axis.available]);
    pushOuterLess(program, axis);
    program.op(CViewAreaProgram::kMax);
    pushScrollerBand(program, axis);
    bounded(program, axis).op(CViewAreaProgram::kRound);
    setSizeRule(axis, kFullCompact, program);
}

// Size programs read the limit cells through bounded, so a new limit reaches the size by itself
// and no size rule has to be set again.
void CViewArea::setLimitRule(int cell, CViewAreaProgram& program)
{
    m_store->setProgram(cellIndex(cell), program);
}

void CViewArea::setLimitRatio(const Axis& axis, int target, double ratio)
{
    CViewAreaProgram program;
    program.cell(m_cells[axis.available]).constant(*m_store, unitRatio(ratio)).op(CViewAreaProgram::kMultiply);
    pushOuterLess(program, axis);
    setLimitRule(target, program);
}

void CViewArea::setMinBalanced(const Axis& axis)
{
    CViewAreaProgram program;
    // Without a parent the program stays empty, which evaluates to a minimum of 0.
    if (m_parent)
        pushBalancedShare(program, axis);
    setLimitRule(axis.min, program);
}

void CViewArea::setMinCompact(const Axis& axis)
{
    CViewAreaProgram program;
    pushCompact(program, axis);
    setLimitRule(axis.min, program);
}

void CViewArea::setWidth(double pixels)
{
    setPixels(kHorizontalAxis, pixels);
}

void CViewArea::setHeight(double pixels)
{
    setPixels(kVerticalAxis, pixels);
}

void CViewArea::setWidthRatio(double ratio)
{
    setSizeRatio(kHorizontalAxis, ratio);
}

void CViewArea::setHeightRatio(double ratio)
{
    setSizeRatio(kVerticalAxis, ratio);
}

void CViewArea::setWidthBalanced()
{
    setBalanced(kHorizontalAxis);
}

void CViewArea::setHeightBalanced()
{
    setBalanced(kVerticalAxis);
}

void CViewArea::setWidthCompact()
{
    setCompact(kHorizontalAxis);
}

void CViewArea::setHeightCompact()
{
    setCompact(kVerticalAxis);
}

void CViewArea::setWidthFullCompact()
{
    setFullCompact(kHorizontalAxis);
}

void CViewArea::setHeightFullCompact()
{
    setFullCompact(kVerticalAxis);
}

void CViewArea::setMinWidthRatio(double ratio)
{
    setLimitRatio(kHorizontalAxis, kMinWidth, ratio);
}

void CViewArea::setMinHeightRatio(double ratio)
{
    setLimitRatio(kVerticalAxis, kMinHeight, ratio);
}

void CViewArea::setMinWidthBalanced()
{
    setMinBalanced(kHorizontalAxis);
}

void CViewArea::setMinHeightBalanced()
{
    setMinBalanced(kVerticalAxis);
}

void CViewArea::setMinWidthCompact()
{
    setMinCompact(kHorizontalAxis);
}

void CViewArea::setMinHeightCompact()
{
    setMinCompact(kVerticalAxis);
}

// A ratio of 1 limits the width to the available size less the outer borders: 500 with borders of
// 10 on each side gives 480.
void CViewArea::setMaxWidthRatio(double ratio)
{
    setLimitRatio(kHorizontalAxis, kMaxWidth, ratio);
}

void CViewArea::setMaxHeightRatio(double ratio)
{
    setLimitRatio(kVerticalAxis, kMaxHeight, ratio);
}

} // namespace zul
