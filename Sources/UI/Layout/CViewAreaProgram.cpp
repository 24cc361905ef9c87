/*
 * Gathers the 16-bit units of a program and manages the storage they sit in; nothing is run here.
 * The builders and append write through push, which makes room first. Storage moves in one place,
 * setCapacity, which reserve, release and assign go through.
 */
#include "UI/Layout/CViewAreaProgram.h"

#include "Core/Allocator.h"
#include "UI/Layout/CViewAreaSolver.h"

#include <cstring>

namespace zul {

CViewAreaProgram::~CViewAreaProgram()
{
    if (!isInline())
        freeBlock(m_units);
}

void CViewAreaProgram::push(uint16_t unit)
{
    if (m_count == m_capacity)
        reserve(m_count + 1);
    m_units[m_count++] = unit;
}

void CViewAreaProgram::append(const CViewAreaProgram& other)
{
    reserve(m_count + other.m_count);
    for (int i = 0; i < other.m_count; ++i)
        push(other.m_units[i]);
}

void CViewAreaProgram::reserve(int n)
{
    int capacity = m_capacity;
    // From the inline 12 units the steps are 25, 51 and 103, so asking for 30 gives 51.
    while (capacity < n)
        capacity = 2 * capacity + 1;
    if (capacity != m_capacity)
        setCapacity(capacity);
}

void CViewAreaProgram::setCapacity(int n)
{
    if (m_count > n)
        m_count = n;
    uint16_t* units = m_inline;
    if (n > kInlineUnits)
        units = static_cast<uint16_t*>(allocBlock(static_cast<uint32_t>(n) * sizeof(uint16_t)));
    // The old block is the source of the copy, so it is freed only afterwards, and isInline must
    // be asked before m_units changes.
    if (units != m_units) {
        std::memmove(units, m_units, static_cast<size_t>(m_count) * sizeof(uint16_t));
        if (!isInline())
            freeBlock(m_units);
        m_units = units;
    }
    m_capacity = n > kInlineUnits ? n : kInlineUnits;
}

void CViewAreaProgram::release(int n)
{
    if (n == 0)
        m_count = 0;
    setCapacity(n);
}

void CViewAreaProgram::assign(const CViewAreaProgram& other)
{
    if (this == &other)
        return;
    m_count = 0;
    // With the count at 0, no old units are carried into the new storage.
    setCapacity(other.m_capacity);
    std::memcpy(m_units, other.m_units, static_cast<size_t>(other.m_count) * sizeof(uint16_t));
    m_count = other.m_count;
}

CViewAreaProgram& CViewAreaProgram::cell(uint32_t index)
{
    push(kPushCell);
    push(static_cast<uint16_t>(index));
    return *this;
}

CViewAreaProgram& CViewAreaProgram::constant(CViewAreaSolver& solver, double value)
{
    push(kPushConstant);
    push(solver.addConstant(value));
    return *this;
}

CViewAreaProgram& CViewAreaProgram::op(Opcode opcode)
{
    push(opcode);
    return *this;
}

} // namespace zul
