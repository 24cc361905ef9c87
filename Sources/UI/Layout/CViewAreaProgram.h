#pragma once

#include <cstdint>

namespace zul {

class CViewAreaSolver;

// A layout cell's program while it is being built: 16-bit units, each an
// opcode, the push opcodes followed by one operand unit. Up to 12 units live
// inline, so the rules compile without touching the heap; longer programs
// move to a framework block that grows in 2n + 1 steps.
class CViewAreaProgram {
public:
    enum Opcode : uint16_t {
        kPushConstant = 0, // operand: constant pool index
        kDivide = 1,
        kDivideOr = 2, // numerator, divisor, fallback
        kHalf = 3,
        kFloor = 4,
        kMax = 5,
        kMaxOfN = 6,
        kMin = 7,
        kClamp = 8, // value, minimum, maximum
        kSubtract = 9,
        kMultiply = 10,
        kAdd = 11,
        kRound = 12,
        kPushCell = 13, // operand: cell index
    };
    static constexpr int kInlineUnits = 12;

    CViewAreaProgram() = default;
    ~CViewAreaProgram();
    CViewAreaProgram(const CViewAreaProgram&) = delete;
    CViewAreaProgram& operator=(const CViewAreaProgram&) = delete;

    int count() const { return m_count; }
    int capacity() const { return m_capacity; }
    bool isInline() const { return m_units == m_inline; }
    const uint16_t* units() const { return m_units; }

    void push(uint16_t unit);
    void append(const CViewAreaProgram& other);
    // Room for n units, growing in 2c + 1 steps; never shrinks.
    void reserve(int n);
    // Exactly n units of storage (inline while n is 12 or less); the count
    // is cut to fit.
    void setCapacity(int n);
    // setCapacity after emptying when n is 0: the program is empty again.
    void release(int n);
    // A copy of other's storage and all its units, count included.
    void assign(const CViewAreaProgram& other);
    void clear() { m_count = 0; }

    // Builders in execution order, so a rule reads as its formula.
    CViewAreaProgram& cell(uint32_t index);
    CViewAreaProgram& constant(CViewAreaSolver& solver, double value);
    CViewAreaProgram& op(Opcode opcode);

private:
    uint16_t m_inline[kInlineUnits] = {};
    uint16_t* m_units = m_inline;
    int32_t m_count = 0;
    int32_t m_capacity = kInlineUnits;
};

} // namespace zul
