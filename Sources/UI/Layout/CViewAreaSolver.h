#pragma once

#include "Core/CArray.h"

#include <cstdint>

namespace zul {

class CError;
class CViewArea;
class CViewAreaProgram;
struct CViewAreaCell;

using CViewAreaList = CArray<CViewArea*>;

// The numeric cells of one window tree's layout. A cell holds a plain value
// or a program over constants and other cells; a change is pushed at once,
// depth first, through every cell that reads it, and the areas owning
// changed cells are collected for the update pass. Cells sit in fixed pages
// that never move, so areas keep the addresses of their values.
class CViewAreaSolver {
public:
    static constexpr uint16_t kNoCell = 0xFFFF;
    static constexpr int kCellsPerPage = 512;
    static constexpr int kMaxPages = 128;
    static constexpr int kStackSize = 256;
    static constexpr int kMaxLevel = 200;
    // Rounds of resumeCutOff in one call.
    static constexpr int kMaxResumeRounds = 16;
    // Calls in a row that resume cells still cut off before they are given up.
    static constexpr int kMaxCarriedResumptions = 8;

    CViewAreaSolver();
    ~CViewAreaSolver();
    CViewAreaSolver(const CViewAreaSolver&) = delete;
    CViewAreaSolver& operator=(const CViewAreaSolver&) = delete;

    // A plain value 0 owned by owner; an error once all 65,535 cells are taken.
    CError* allocCell(CViewArea* owner, uint16_t& index, float*& value);
    void freeCell(uint16_t index);
    // Replaces the program and evaluates it.
    void setProgram(uint16_t index, const CViewAreaProgram& program);
    // Drops the program (the cell keeps its value) without evaluating.
    void dropProgram(uint16_t index);
    void setValue(uint16_t index, double value);
    void evaluate(uint16_t index, int level);
    void assignValue(uint16_t index, float value, int level);
    void linkDependencies(uint16_t index, bool unlink);
    // Evaluates again, from level 0, the cells whose assignment the level
    // limit cut off, so that a long chain that is no cycle (the positions
    // along a row of a few hundred children) is finished rather than left
    // stale. Cells still cut off after its rounds wait for the next call (at
    // most kMaxCarriedResumptions in a row). Returns whether cells were
    // resumed.
    bool resumeCutOff();
    uint16_t addConstant(double value);

    float value(uint16_t index) const;
    int programLength(uint16_t index) const;
    int dependantCount(uint16_t index) const;
    int cellCount() const { return m_cellCount; }
    int pageCount() const { return m_pageCount; }
    int constantCount() const { return m_constants.count(); }
    // Cells that can still be allocated.
    int freeCellCount() const;
    // Programs run since the store was made; the benchmarks read it.
    uint64_t evaluationCount() const { return m_evaluationCount; }

    // The work lists of the update pass. Each holds an area once.
    void queueRelayout(CViewArea* area) { addOnce(m_relayout, area, kInRelayout); }
    void queueCompactSize(CViewArea* area) { addOnce(m_compactSize, area, kInCompactSize); }
    void queueRedraw(CViewArea* area) { addOnce(m_redraw, area, kInRedraw); }
    void markChanged(CViewArea* area) { addOnce(m_changed, area, kInChanged); }
    void forget(CViewArea* area);
    // Hands a list over to the caller (who deletes it); the store starts a
    // fresh one at the next addition. Null when there is none.
    CViewAreaList* takeRelayout() { return take(m_relayout, kInRelayout); }
    CViewAreaList* takeCompactSize() { return take(m_compactSize, kInCompactSize); }
    CViewAreaList* takeRedraw() { return take(m_redraw, kInRedraw); }
    CViewAreaList* takeChanged() { return take(m_changed, kInChanged); }
    // Takes a redraw list handed over back, emptied, so that the additions of
    // the next pass reuse its storage instead of allocating; deleted when
    // the store has started another meanwhile.
    void returnRedraw(CViewAreaList* list);
    const CViewAreaList* relayoutList() const { return m_relayout; }
    const CViewAreaList* compactSizeList() const { return m_compactSize; }
    const CViewAreaList* redrawList() const { return m_redraw; }
    const CViewAreaList* changedList() const { return m_changed; }

    // The UI scale at which offered boxes start on whole pixels; the
    // application's, unless a window sets its own.
    double uiScale() const { return m_uiScale; }
    void setUIScale(double scale) { m_uiScale = scale; }

private:
    CViewAreaCell& cellAt(uint16_t index) const;
    bool isCell(uint16_t index) const { return index < m_cellCount; }
    CError* addPage();
    bool run(const uint16_t* units, uint32_t length, float& result);
    void setCellProgram(CViewAreaCell& cell, const uint16_t* units, uint32_t length);
    void releaseProgram(CViewAreaCell& cell);
    void addDependant(CViewAreaCell& source, uint16_t reader);
    void removeDependant(CViewAreaCell& source, uint16_t reader);
    void detachReaders(uint16_t index);
    enum ListBit : uint8_t { kInRelayout = 1, kInCompactSize = 2, kInRedraw = 4, kInChanged = 8 };
    static void addOnce(CViewAreaList*& list, CViewArea* area, uint8_t bit);
    static void removeFrom(CViewAreaList* list, CViewArea* area, uint8_t bit);
    static CViewAreaList* take(CViewAreaList*& list, uint8_t bit);

    CArray<float> m_constants;
    uint16_t m_freeHead = kNoCell;
    int32_t m_freeCount = 0;
    CViewAreaList* m_relayout = nullptr;
    CViewAreaList* m_compactSize = nullptr;
    CViewAreaList* m_redraw = nullptr;
    float m_stack[kStackSize] = {};
    CViewAreaList* m_changed = nullptr;
    int32_t m_cellCount = 0;
    int32_t m_pageCount = 0;
    CViewAreaCell* m_pages[kMaxPages] = {};
    uint64_t m_evaluationCount = 0;
    CArray<uint16_t> m_cutOff;
    int m_carriedResumptions = 0;
    double m_uiScale;
};

} // namespace zul
