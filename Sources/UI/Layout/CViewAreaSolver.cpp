/*
 * Keeps layout numbers in cells that recompute one another. A cell holds a value, the program that
 * yields it and a list of the cells that read it. Setting a program links it to its sources and
 * runs it; a changed value then runs its readers, depth first, until values stop changing or the
 * level limit cuts the chain, and cut cells wait for resumeCutOff. Areas that need further work
 * wait in lists that are taken whole. Cells live in pages that stay in place until the solver is
 * destroyed, so value pointers handed out by allocCell keep pointing at their slots.
 */
#include "UI/Layout/CViewAreaSolver.h"

#include "Core/Allocator.h"
#include "Core/CApplication.h"
#include "Core/CError.h"
#include "Core/CLog.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Layout/CViewAreaCell.h"
#include "UI/Layout/CViewAreaProgram.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace zul {

namespace {

// Two cell values within this distance are equal; it is compared as the
// 32-bit constant it always was, widened.
const double kEqualCellValues = static_cast<double>(0.0001f);
// Starting this low rather than at 0 lets a maximum of negative values come out right: -5 and -3
// give -3.
const double kMaxStart = -1e20;

// Halves go away from zero on both sides: 2.5 becomes 3 and -2.5 becomes -3, where a plain floor(x
// + 0.5) would give -2.
double roundAway(double x)
{
    return x >= 0 ? std::floor(x + 0.5) : -std::floor(0.5 - x);
}

// Frees nothing, so heap blocks must be released before the call. The pointers lead into the
// cell's own inline arrays, so a cell must not be copied bytewise to another address.
void resetCell(CViewAreaCell& cell, CViewArea* owner)
{
    cell.program = cell.programInline;
    cell.programCapacity = CViewAreaCell::kInlineUnits;
    cell.programLength = 0;
    cell.owner = owner;
    cell.value = 0;
    cell.dependantCount = 0;
    cell.dependants = cell.dependantsInline;
    cell.dependantCapacity = CViewAreaCell::kInlineDependants;
}

} // namespace

CViewAreaSolver::CViewAreaSolver() : m_uiScale(CApplication::uiScale()) {}

CViewAreaSolver::~CViewAreaSolver()
{
    // Cells own their program and dependant blocks when these have outgrown the inline arrays, so
    // both go before the page. The lists are deleted without touching the areas in them.
    for (int p = m_pageCount - 1; p >= 0; --p) {
        for (int s = 0; s < kCellsPerPage; ++s) {
            releaseProgram(m_pages[p][s]);
            if (m_pages[p][s].dependants != m_pages[p][s].dependantsInline)
                freeBlock(m_pages[p][s].dependants);
        }
        delete[] m_pages[p];
    }
    delete m_relayout;
    delete m_compactSize;
    delete m_redraw;
    delete m_changed;
}

// Does no range check, so the index must have passed isCell or come from the free list.
CViewAreaCell& CViewAreaSolver::cellAt(uint16_t index) const
{
    return m_pages[index / kCellsPerPage][index % kCellsPerPage];
}

int CViewAreaSolver::freeCellCount() const
{
    // The last slot of the last page has the index that means "no cell".
    return m_freeCount + (kMaxPages - m_pageCount) * kCellsPerPage - (m_pageCount < kMaxPages ? 1 : 0);
}

CError* CViewAreaSolver::addPage()
{
    if (m_pageCount == kMaxPages)
        return ZUL_ERROR(CString(), CString("The layout of this window needs more than 65535 cells"));
    CViewAreaCell* page = new CViewAreaCell[kCellsPerPage];
    std::memset(static_cast<void*>(page), 0, sizeof(CViewAreaCell) * kCellsPerPage);
    const int first = m_pageCount * kCellsPerPage;
    int count = kCellsPerPage;
    // Leaves the slot whose index equals kNoCell out of the free chain, since a cell there could
    // not be told from no cell.
    if (first + count > kNoCell)
        count = kNoCell - first;
    for (int s = 0; s < kCellsPerPage; ++s) {
        resetCell(page[s], nullptr);
        page[s].nextFree = s + 1 < count ? static_cast<uint16_t>(first + s + 1) : kNoCell;
    }
    m_pages[m_pageCount++] = page;
    m_cellCount = m_pageCount * kCellsPerPage;
    // Overwriting the head loses no free slots, because allocCell adds a page only when the chain
    // is empty.
    m_freeHead = static_cast<uint16_t>(first);
    m_freeCount += count;
    return nullptr;
}

CError* CViewAreaSolver::allocCell(CViewArea* owner, uint16_t& index, float*& value)
{
    if (m_freeHead == kNoCell)
        if (CError* error = addPage())
            return error;
    index = m_freeHead;
    CViewAreaCell& cell = cellAt(index);
    m_freeHead = cell.nextFree;
    --m_freeCount;
    // A slot keeps its nextFree link until it is handed out, so the link is read before the cell
    // is set up for its owner.
    resetCell(cell, owner);
    value = &cell.value;
    return nullptr;
}

// Readers of a cell that goes away fall to 0 and forget all their sources,
// so that no source keeps a link to a slot that may be reused.
void CViewAreaSolver::detachReaders(uint16_t index)
{
    CViewAreaCell& cell = cellAt(index);
    while (cell.dependantCount > 0) {
        const uint16_t reader = cell.dependants[0];
        if (isCell(reader)) {
            // Unlinking reads the reader's program to find its sources, so it must come before the
            // program is released. It normally shortens this list as well.
            linkDependencies(reader, true);
            CViewAreaCell& readerCell = cellAt(reader);
            releaseProgram(readerCell);
            readerCell.value = 0;
        }
        // If the reader is still at the front, it is taken out by hand; otherwise the loop would
        // never end.
        if (cell.dependantCount > 0 && cell.dependants[0] == reader)
            removeDependant(cell, reader);
    }
}

void CViewAreaSolver::freeCell(uint16_t index)
{
    if (!isCell(index))
        return;
    // Readers are detached first, then the cell leaves the lists of its own sources while its
    // program is still there to name them. Only then may the slot be reset and put at the head of
    // the free chain, where it is the next one reused.
    detachReaders(index);
    linkDependencies(index, true);
    CViewAreaCell& cell = cellAt(index);
    releaseProgram(cell);
    if (cell.dependants != cell.dependantsInline)
        freeBlock(cell.dependants);
    resetCell(cell, nullptr);
    cell.nextFree = m_freeHead;
    m_freeHead = index;
    ++m_freeCount;
}

void CViewAreaSolver::releaseProgram(CViewAreaCell& cell)
{
    if (cell.program != cell.programInline)
        freeBlock(cell.program);
    cell.program = cell.programInline;
    cell.programLength = 0;
    cell.programCapacity = 0;
}

void CViewAreaSolver::setCellProgram(CViewAreaCell& cell, const uint16_t* units, uint32_t length)
{
    // The old block is freed before the copy, so units must not point into this cell's own
    // program.
    releaseProgram(cell);
    if (length > CViewAreaCell::kInlineUnits)
        cell.program = static_cast<uint16_t*>(allocBlock(length * sizeof(uint16_t)));
    std::memcpy(cell.program, units, length * sizeof(uint16_t));
    cell.programLength = length;
    cell.programCapacity = length > CViewAreaCell::kInlineUnits ? length : CViewAreaCell::kInlineUnits;
}

void CViewAreaSolver::setProgram(uint16_t index, const CViewAreaProgram& program)
{
    if (!isCell(index))
        return;
    // The first call walks the old program to remove its links, the second walks the new one to
    // add them. Evaluating last means that a change in any source from here on reaches this cell.
    linkDependencies(index, true);
    setCellProgram(cellAt(index), program.units(), static_cast<uint32_t>(program.count()));
    linkDependencies(index, false);
    evaluate(index, 0);
}

void CViewAreaSolver::dropProgram(uint16_t index)
{
    if (!isCell(index))
        return;
    // The value stays as it was; the cell merely stops following its sources.
    linkDependencies(index, true);
    releaseProgram(cellAt(index));
}

void CViewAreaSolver::setValue(uint16_t index, double value)
{
    if (!isCell(index))
        return;
    // Dropping the program first keeps a later change in an old source from overwriting the value
    // set here.
    dropProgram(index);
    assignValue(index, static_cast<float>(value), 0);
}

void CViewAreaSolver::evaluate(uint16_t index, int level)
{
    CViewAreaCell& cell = cellAt(index);
    ++m_evaluationCount;
    float result = 0;
    // An empty program gives 0. A refused one leaves the value alone and runs no readers.
    if (cell.programLength > 0 && !run(cell.program, cell.programLength, result))
        return;
    assignValue(index, result, level + 1);
}

void CViewAreaSolver::assignValue(uint16_t index, float value, int level)
{
    // Cells that read each other in a circle would recurse without end. Past the limit the new
    // value is not stored; the cell is noted once, to be evaluated again from level 0.
    if (level > kMaxLevel) {
        CString line("Too many recursions (level ");
        line += CString::fromInt(level);
        line += ")";
        writeLogLine(line);
        if (m_cutOff.indexOf(index) < 0)
            m_cutOff.add(index);
        return;
    }
    CViewAreaCell& cell = cellAt(index);
    // This is what ends propagation: a step from 10 to 10.00005 counts as no change, so neither
    // the readers nor the owner hear of it.
    if (std::fabs(static_cast<double>(cell.value) - static_cast<double>(value)) <= kEqualCellValues)
        return;
    // Stored before the readers run, because they fetch it from the cell.
    cell.value = value;
    for (uint32_t i = 0; i < cell.dependantCount; ++i)
        evaluate(cell.dependants[i], level);
    if (cell.owner)
        markChanged(cell.owner);
}

// A cycle that creeps towards its fixed point may need more rounds than one
// call gives: what is still cut off stays for the next call (the next
// repetition or update of the pass), so the layout settles. A cycle that
// never settles is given up after kMaxCarriedResumptions calls in a row,
// its values left where they stand.
bool CViewAreaSolver::resumeCutOff()
{
    if (m_cutOff.isEmpty())
        return false;
    ++m_carriedResumptions;
    for (int round = 0; round < kMaxResumeRounds && !m_cutOff.isEmpty(); ++round) {
        // The list is moved out first, so cells cut off again during this round gather for the
        // next one instead of changing the list being walked.
        CArray<uint16_t> cells(std::move(m_cutOff));
        // A noted cell may have been freed or given a fixed value since; evaluating an empty
        // program would reset such a value to 0.
        for (uint16_t index : cells)
            if (isCell(index) && cellAt(index).programLength > 0)
                evaluate(index, 0);
    }
    if (!m_cutOff.isEmpty() && m_carriedResumptions >= kMaxCarriedResumptions) {
        CString line("Layout values still changing after ");
        line += CString::fromInt(m_carriedResumptions);
        line += " resumptions; they are left as they are";
        writeLogLine(line);
        m_cutOff.clear();
    }
    if (m_cutOff.isEmpty())
        m_carriedResumptions = 0;
    // True means that there was something to resume, not that the values have settled.
    return true;
}

void CViewAreaSolver::linkDependencies(uint16_t index, bool unlink)
{
    CViewAreaCell& cell = cellAt(index);
    for (uint32_t i = 0; i < cell.programLength; ++i) {
        const uint16_t unit = cell.program[i];
        if (unit == CViewAreaProgram::kPushConstant) {
            // Operands must be stepped over: constant index 13 would otherwise be taken for
            // kPushCell and the unit after it for a source.
            ++i;
        } else if (unit == CViewAreaProgram::kPushCell && i + 1 < cell.programLength) {
            const uint16_t source = cell.program[++i];
            if (!isCell(source))
                continue;
            if (unlink)
                removeDependant(cellAt(source), index);
            else
                addDependant(cellAt(source), index);
        }
    }
}

void CViewAreaSolver::addDependant(CViewAreaCell& source, uint16_t reader)
{
    // A program may name the same source twice, as the balanced share does with the available
    // size. One entry is enough, and it keeps the reader from running twice for one change.
    for (uint32_t i = 0; i < source.dependantCount; ++i)
        if (source.dependants[i] == reader)
            return;
    if (source.dependantCount == source.dependantCapacity) {
        const uint32_t capacity = source.dependantCapacity + 2;
        uint16_t* grown = static_cast<uint16_t*>(allocBlock(capacity * sizeof(uint16_t)));
        std::memcpy(grown, source.dependants, source.dependantCount * sizeof(uint16_t));
        if (source.dependants != source.dependantsInline)
            freeBlock(source.dependants);
        source.dependants = grown;
        source.dependantCapacity = capacity;
    }
    source.dependants[source.dependantCount++] = reader;
}

void CViewAreaSolver::removeDependant(CViewAreaCell& source, uint16_t reader)
{
    for (uint32_t i = 0; i < source.dependantCount; ++i) {
        if (source.dependants[i] != reader)
            continue;
        // Closing the gap keeps the remaining readers in order, and with it the order in which
        // they are evaluated.
        std::memmove(source.dependants + i, source.dependants + i + 1,
                     (source.dependantCount - i - 1) * sizeof(uint16_t));
        --source.dependantCount;
        return;
    }
}

uint16_t CViewAreaSolver::addConstant(double value)
{
    // Nearly equal constants share a slot and the first one added wins: after 0.5, a request for
    // 0.50005 gets the index of 0.5.
    for (int i = 0; i < m_constants.count(); ++i)
        if (std::fabs(static_cast<double>(m_constants[i]) - value) <= kEqualCellValues)
            return static_cast<uint16_t>(i);
    m_constants.add(static_cast<float>(value));
    return static_cast<uint16_t>(m_constants.count() - 1);
}

namespace {

// The evaluation stack: a program that would overflow it, take from an empty
// one or name a constant or cell that does not exist is refused whole, and
// the cell keeps its value.
struct EvalStack {
    float* values;
    int depth = 0;
    bool ok = true;

    // Once ok is false it stays false here. pop checks nothing itself, so each operation calls
    // need first.
    bool need(int n)
    {
        ok = ok && depth >= n;
        return ok;
    }
    void push(double v)
    {
        ok = ok && depth < CViewAreaSolver::kStackSize;
        // Intermediate results are narrowed to float at every step, not just at the end.
        if (ok)
            values[depth++] = static_cast<float>(v);
    }
    double pop() { return values[--depth]; }
};

void maxOfN(EvalStack& stack)
{
    if (!stack.need(1))
        return;
    // The count lies on top of the values: 3, 7, 5 and then the count 3 leave 7. A count of 0
    // leaves 0 and takes no values.
    const double n = roundAway(stack.pop());
    if (n == 0) {
        stack.push(0);
        return;
    }
    // A negative count, a NaN or more values than the stack holds refuse the program.
    if (!(n > 0) || n > stack.depth) {
        stack.ok = false;
        return;
    }
    double greatest = kMaxStart;
    for (int i = 0; i < static_cast<int>(n); ++i) {
        const double v = stack.pop();
        if (v > greatest)
            greatest = v;
    }
    stack.push(greatest);
}

void binary(EvalStack& stack, uint16_t opcode)
{
    if (!stack.need(2))
        return;
    // The top of the stack is the second operand, so pushing 10, then 4, then subtracting gives 6.
    const double t = stack.pop();
    const double s = stack.pop();
    switch (opcode) {
    case CViewAreaProgram::kDivide:
        return stack.push(s / t);
    case CViewAreaProgram::kMax:
        return stack.push(t < s ? s : t);
    case CViewAreaProgram::kMin:
        return stack.push(t > s ? s : t);
    case CViewAreaProgram::kSubtract:
        return stack.push(s - t);
    case CViewAreaProgram::kMultiply:
        return stack.push(s * t);
    default:
        return stack.push(s + t);
    }
}

void ternary(EvalStack& stack, uint16_t opcode)
{
    if (!stack.need(3))
        return;
    // Popped in reverse: u was pushed first and t last. For kDivideOr, 300, 3, 300 gives 100, and
    // a divisor of 0 gives the fallback 300. For kClamp, the value 50 with minimum 80 and maximum
    // 60 is raised to 80 and then cut to 60.
    const double t = stack.pop();
    const double s = stack.pop();
    const double u = stack.pop();
    if (opcode == CViewAreaProgram::kDivideOr)
        return stack.push(std::fabs(s) > kEqualCellValues ? u / s : t);
    const double m = u < s ? s : u;
    stack.push(m > t ? t : m);
}

void unary(EvalStack& stack, uint16_t opcode)
{
    if (!stack.need(1))
        return;
    const double t = stack.pop();
    if (opcode == CViewAreaProgram::kHalf)
        return stack.push(t * 0.5);
    if (opcode == CViewAreaProgram::kFloor)
        return stack.push(std::floor(t));
    stack.push(roundAway(t));
}

} // namespace

bool CViewAreaSolver::run(const uint16_t* units, uint32_t length, float& result)
{
    // All runs share m_stack. That works because a run is over, its result copied out, before
    // assignValue starts any reader.
    EvalStack stack{m_stack};
    for (uint32_t i = 0; i < length && stack.ok; ++i) {
        const uint16_t unit = units[i];
        switch (unit) {
        case CViewAreaProgram::kPushConstant:
        case CViewAreaProgram::kPushCell: {
            // A push as the last unit has no operand and is refused before units[i + 1] is read.
            const bool inRange =
                i + 1 < length &&
                (unit == CViewAreaProgram::kPushCell ? isCell(units[i + 1]) : units[i + 1] < m_constants.count());
            stack.ok = inRange;
            if (inRange)
                stack.push(unit == CViewAreaProgram::kPushCell ? cellAt(units[i + 1]).value
                                                               : m_constants[units[i + 1]]);
            ++i;
            break;
        }
        case CViewAreaProgram::kDivideOr:
        case CViewAreaProgram::kClamp:
            ternary(stack, unit);
            break;
        case CViewAreaProgram::kHalf:
        case CViewAreaProgram::kFloor:
        case CViewAreaProgram::kRound:
            unary(stack, unit);
            break;
        case CViewAreaProgram::kMaxOfN:
            maxOfN(stack);
            break;
        case CViewAreaProgram::kDivide:
        case CViewAreaProgram::kMax:
        case CViewAreaProgram::kMin:
        case CViewAreaProgram::kSubtract:
        case CViewAreaProgram::kMultiply:
        case CViewAreaProgram::kAdd:
            binary(stack, unit);
            break;
        default:
            break; // unknown units are skipped
        }
    }
    // A complete formula leaves exactly one value; with none or several left over, result is not
    // written.
    if (!stack.ok || stack.depth != 1)
        return false;
    result = stack.values[0];
    return true;
}

float CViewAreaSolver::value(uint16_t index) const
{
    return isCell(index) ? cellAt(index).value : 0.0f;
}

int CViewAreaSolver::programLength(uint16_t index) const
{
    return isCell(index) ? static_cast<int>(cellAt(index).programLength) : 0;
}

int CViewAreaSolver::dependantCount(uint16_t index) const
{
    return isCell(index) ? static_cast<int>(cellAt(index).dependantCount) : 0;
}

// Each area carries one bit per list it waits in, so adding stays constant
// time however long a list grows.
void CViewAreaSolver::addOnce(CViewAreaList*& list, CViewArea* area, uint8_t bit)
{
    if (area->m_listBits & bit)
        return;
    if (!list)
        list = new CViewAreaList;
    // The bit is set only when the area really went in, so after a failed add a later call tries
    // again.
    if (list->add(area))
        area->m_listBits |= bit;
}

void CViewAreaSolver::removeFrom(CViewAreaList* list, CViewArea* area, uint8_t bit)
{
    if (!(area->m_listBits & bit))
        return;
    area->m_listBits &= ~bit;
    const int index = list ? list->indexOf(area) : -1;
    if (index >= 0)
        list->removeAt(index);
}

// Takes the area out of the solver's four current lists; a list already handed out by take is not
// searched.
void CViewAreaSolver::forget(CViewArea* area)
{
    removeFrom(m_relayout, area, kInRelayout);
    removeFrom(m_compactSize, area, kInCompactSize);
    removeFrom(m_redraw, area, kInRedraw);
    removeFrom(m_changed, area, kInChanged);
}

void CViewAreaSolver::returnRedraw(CViewAreaList* list)
{
    // Ownership of the list passes to the solver. If a new redraw list was started meanwhile, that
    // one stays and this one is deleted; otherwise it is emptied and kept for reuse.
    if (m_redraw) {
        delete list;
        return;
    }
    if (list)
        list->clear();
    m_redraw = list;
}

CViewAreaList* CViewAreaSolver::take(CViewAreaList*& list, uint8_t bit)
{
    CViewAreaList* taken = list;
    list = nullptr;
    // Clearing the bits lets an area join a fresh list while the caller still walks this one. The
    // caller owns the list it gets, which is null when nothing was waiting.
    if (taken)
        for (CViewArea* area : *taken)
            area->m_listBits &= ~bit;
    return taken;
}

} // namespace zul
