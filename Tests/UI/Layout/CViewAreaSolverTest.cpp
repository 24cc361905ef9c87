#include "UI/Layout/CViewAreaSolver.h"

#include "Core/CError.h"
#include "Support/LogLines.h"
#include "UI/Layout/CViewAreaProgram.h"

#include <gtest/gtest.h>

#include <vector>

namespace zul {
namespace {

using P = CViewAreaProgram;

struct Cells {
    CViewAreaSolver store;

    uint16_t alloc()
    {
        uint16_t index = 0;
        float* value = nullptr;
        EXPECT_EQ(store.allocCell(nullptr, index, value), nullptr);
        return index;
    }
    // Sets a program given as constants (>= 0 in the list as themselves) and
    // opcodes, run on a fresh cell; returns its value.
    float run(std::initializer_list<double> constants, std::initializer_list<P::Opcode> ops)
    {
        const uint16_t cell = alloc();
        store.setValue(cell, 77);
        P program;
        for (double c : constants)
            program.constant(store, c);
        for (P::Opcode op : ops)
            program.op(op);
        store.setProgram(cell, program);
        return store.value(cell);
    }
};

TEST(CViewAreaSolverTest, NewCellsAndEmptyProgramsReadZero)
{
    Cells cells;
    const uint16_t cell = cells.alloc();
    EXPECT_EQ(cells.store.value(cell), 0.0f);
    cells.store.setValue(cell, 12);
    cells.store.setProgram(cell, P());
    EXPECT_EQ(cells.store.value(cell), 0.0f);
}

struct OpcodeCase {
    const char* what;
    std::vector<double> constants;
    std::vector<P::Opcode> ops;
    float expected;
};

TEST(CViewAreaSolverTest, OpcodesStoreEachResultAsFloat)
{
    const OpcodeCase cases[] = {
        {"clamp, maximum below minimum wins", {75, 50, 40}, {P::kClamp}, 40},
        {"clamp below the minimum", {10, 50, 90}, {P::kClamp}, 50},
        {"divide with fallback, tiny divisor", {10, 0.00005, 3}, {P::kDivideOr}, 3},
        {"divide with fallback", {10, 4, 3}, {P::kDivideOr}, 2.5f},
        {"round 2.5", {2.5}, {P::kRound}, 3},
        {"round -2.5", {-2.5}, {P::kRound}, -3},
        {"round 2.4999", {2.4999}, {P::kRound}, 2},
        {"floor -1.5", {-1.5}, {P::kFloor}, -2},
        {"half", {7}, {P::kHalf}, 3.5f},
        {"maximum of 0 values", {0}, {P::kMaxOfN}, 0},
        {"maximum of 3", {5, 9, 7, 3}, {P::kMaxOfN}, 9},
        {"max", {4, 6}, {P::kMax}, 6},
        {"min", {4, 6}, {P::kMin}, 4},
        {"subtract S - T", {10, 4}, {P::kSubtract}, 6},
        {"divide S / T", {10, 4}, {P::kDivide}, 2.5f},
        {"third of one in float", {1, 3}, {P::kDivide}, 1.0f / 3.0f},
    };
    for (const OpcodeCase& c : cases) {
        Cells cells;
        const uint16_t cell = cells.alloc();
        P program;
        for (double constant : c.constants)
            program.constant(cells.store, constant);
        for (P::Opcode op : c.ops)
            program.op(op);
        cells.store.setProgram(cell, program);
        EXPECT_EQ(cells.store.value(cell), c.expected) << c.what;
    }
}

// Programs that cannot run leave the cell as it was: more or fewer than one
// value left, a negative count, a count beyond the stack, too many pushes.
TEST(CViewAreaSolverTest, ProgramsThatCannotRunKeepTheValue)
{
    Cells cells;
    EXPECT_EQ(cells.run({1, 2}, {}), 77.0f);
    EXPECT_EQ(cells.run({1}, {P::kAdd}), 77.0f);
    EXPECT_EQ(cells.run({5, -1}, {P::kMaxOfN}), 77.0f);
    EXPECT_EQ(cells.run({5, 4}, {P::kMaxOfN}), 77.0f);
    const uint16_t cell = cells.alloc();
    cells.store.setValue(cell, 77);
    P tooDeep;
    for (int i = 0; i < CViewAreaSolver::kStackSize + 1; ++i)
        tooDeep.constant(cells.store, 1);
    for (int i = 0; i < CViewAreaSolver::kStackSize; ++i)
        tooDeep.op(P::kAdd);
    cells.store.setProgram(cell, tooDeep);
    EXPECT_EQ(cells.store.value(cell), 77.0f);
}

TEST(CViewAreaSolverTest, ChangesPropagateDepthFirstAndStopWithinTolerance)
{
    Cells cells;
    const uint16_t a = cells.alloc();
    const uint16_t b = cells.alloc();
    const uint16_t c = cells.alloc();
    P doubleA;
    doubleA.cell(a).cell(a).op(P::kAdd);
    cells.store.setProgram(b, doubleA);
    P bPlusOne;
    bPlusOne.cell(b).constant(cells.store, 1).op(P::kAdd);
    cells.store.setProgram(c, bPlusOne);

    cells.store.setValue(a, 10);
    EXPECT_EQ(cells.store.value(b), 20.0f);
    EXPECT_EQ(cells.store.value(c), 21.0f);
    EXPECT_EQ(cells.store.dependantCount(a), 1) << "a cell read twice is linked once";

    const uint64_t before = cells.store.evaluationCount();
    cells.store.setValue(a, 10.00005);
    EXPECT_EQ(cells.store.value(a), 10.0f);
    EXPECT_EQ(cells.store.evaluationCount(), before);
    cells.store.setValue(a, 10.001);
    EXPECT_EQ(cells.store.evaluationCount(), before + 2);
}

TEST(CViewAreaSolverTest, SelfReadingCellStopsAtTheLevelLimitWithOneLogLine)
{
    Cells cells;
    const uint16_t cell = cells.alloc();
    P grow;
    grow.cell(cell).constant(cells.store, 1).op(P::kAdd);
    test::LogLines log;
    cells.store.setProgram(cell, grow);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], "Too many recursions (level 201)");
    EXPECT_EQ(cells.store.value(cell), 200.0f);
}

// A value that creeps towards its fixed point (half a thousandth per round
// of the cycle, from 2203.2 down to 2201.2) takes more rounds than one
// resumption gives: what is still cut off is resumed by the next one, until
// it settles; a cycle that never settles is given up after a bound.
TEST(CViewAreaSolverTest, ACreepingCycleIsResumedUntilItSettles)
{
    Cells cells;
    const uint16_t floor = cells.alloc();
    const uint16_t cell = cells.alloc();
    cells.store.setValue(floor, 2201.2);
    cells.store.setValue(cell, 2203.2);
    P creep;
    creep.cell(cell).constant(cells.store, 0.0005).op(P::kSubtract).cell(floor).op(P::kMax);
    test::LogLines log;
    cells.store.setProgram(cell, creep);
    EXPECT_GT(cells.store.value(cell), 2203.0f);
    int resumptions = 0;
    while (cells.store.resumeCutOff())
        ASSERT_LT(++resumptions, 10);
    EXPECT_GT(resumptions, 1);
    EXPECT_EQ(cells.store.value(cell), 2201.2f);

    P grow;
    grow.cell(cell).constant(cells.store, 1).op(P::kAdd);
    cells.store.setProgram(cell, grow);
    int given = 0;
    while (cells.store.resumeCutOff())
        ASSERT_LE(++given, CViewAreaSolver::kMaxCarriedResumptions);
    EXPECT_EQ(given, CViewAreaSolver::kMaxCarriedResumptions);
    EXPECT_NE(log.lines.back().find("still changing"), std::string::npos) << log.lines.back();
}

TEST(CViewAreaSolverTest, PagesAndConstantPool)
{
    Cells cells;
    std::vector<uint16_t> indices;
    for (int i = 0; i < 513; ++i)
        indices.push_back(cells.alloc());
    EXPECT_EQ(indices[512], 512);
    EXPECT_EQ(cells.store.pageCount(), 2);
    EXPECT_EQ(cells.store.addConstant(10), cells.store.addConstant(10.00005));
    EXPECT_NE(cells.store.addConstant(10), cells.store.addConstant(10.001));
    cells.store.freeCell(indices[3]);
    cells.store.freeCell(indices[7]);
    EXPECT_EQ(cells.alloc(), indices[7]) << "the last freed cell is reused first";
}

// The store holds 65,535 cells (index 0xFFFF means none); one more is an
// error, never an index that wraps onto a cell in use.
TEST(CViewAreaSolverTest, FullStoreRefusesAnotherCell)
{
    Cells cells;
    for (int i = 0; i < 0xFFFF; ++i) {
        uint16_t index = 0;
        float* value = nullptr;
        ASSERT_EQ(cells.store.allocCell(nullptr, index, value), nullptr) << i;
        ASSERT_EQ(index, i);
    }
    EXPECT_EQ(cells.store.freeCellCount(), 0);
    uint16_t index = 0;
    float* value = nullptr;
    CError* error = cells.store.allocCell(nullptr, index, value);
    ASSERT_NE(error, nullptr);
    CError::logAndDelete(error);
}

TEST(CViewAreaSolverTest, FreedSourceZeroesItsReadersAtOnce)
{
    Cells cells;
    const uint16_t source = cells.alloc();
    const uint16_t reader = cells.alloc();
    cells.store.setValue(source, 40);
    P copy;
    copy.cell(source);
    cells.store.setProgram(reader, copy);
    EXPECT_EQ(cells.store.value(reader), 40.0f);
    cells.store.freeCell(source);
    EXPECT_EQ(cells.store.value(reader), 0.0f);
    EXPECT_EQ(cells.store.programLength(reader), 0);
}

// A reader of a freed cell used to stay linked to its other sources; once the
// reader's slot was reused by a plain value, a change of such a source
// evaluated the newcomer's empty program and wrote 0 over it.
TEST(CViewAreaSolverTest, FreedReaderLeavesNoStaleLinkForTheNextUser)
{
    Cells cells;
    const uint16_t freed = cells.alloc();
    const uint16_t other = cells.alloc();
    const uint16_t reader = cells.alloc();
    P sum;
    sum.cell(freed).cell(other).op(P::kAdd);
    cells.store.setProgram(reader, sum);
    cells.store.freeCell(freed);
    EXPECT_EQ(cells.store.dependantCount(other), 0);

    cells.store.freeCell(reader);
    const uint16_t reused = cells.alloc();
    ASSERT_EQ(reused, reader);
    cells.store.setValue(reused, 9999);
    cells.store.setValue(other, 5);
    EXPECT_EQ(cells.store.value(reused), 9999.0f);
}

} // namespace
} // namespace zul
