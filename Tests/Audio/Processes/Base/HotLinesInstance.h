#pragma once

#include "Audio/Processes/CAudioProcessHotLines.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>

namespace zul::test {

// An instance's hot lines over memory of its own (freed with it), made to
// stand as a block's request makes them, for what the hot lines do between
// instances run in turn on a thread.
class HotLinesInstance {
public:
    static constexpr uint64_t kChanges = 7;
    static constexpr size_t kBytes = 64 * 40;

    HotLinesInstance() : m_memory(new char[kBytes])
    {
        while (!m_lines.request(kChanges)) {
        }
        m_lines.addRange(m_memory.get(), kBytes);
    }
    // A block: its start, then its cascade pass asking for its successor's
    // lines (how many) unless it has none.
    int32_t block(bool cascade = true)
    {
        EXPECT_FALSE(m_lines.request(kChanges));
        return cascade ? CAudioProcessHotLines::requestSuccessorLines() : 0;
    }
    const CAudioProcessHotLines& lines() const { return m_lines; }
    const char* memory() const { return m_memory.get(); }

private:
    std::unique_ptr<char[]> m_memory;
    CAudioProcessHotLines m_lines;
};

} // namespace zul::test
