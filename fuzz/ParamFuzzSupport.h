// Shared by the parameter and preset fuzz targets: the bytes an object
// writes, and the check of a reader that must keep its target on failure.
#pragma once

#include "Core/CDataBlock.h"
#include "Core/CError.h"
#include "Core/CMemoryReader.h"
#include "Core/CMemoryWriteBuffer.h"

#include <cstdlib>
#include <vector>

namespace zul {

using FuzzBytes = std::vector<uint8_t>;

// What write puts into a memory buffer; a write failure is a finding.
template <class Write> FuzzBytes writtenBy(Write write)
{
    CMemoryWriteBuffer buffer;
    CDataBlock block;
    CError* error = write(buffer);
    if (!error)
        error = buffer.moveTo(block, true);
    if (error)
        std::abort();
    return FuzzBytes(block.data(), block.data() + block.size());
}

// Reads data into target, which holds a state of its own. A failed read
// must leave that state; a form that reads must, once written, read and
// write back to the same bytes (texts that the writer cannot keep as read,
// lone surrogates, settle after that first write).
template <class T> void checkReadOrKeep(T& target, const uint8_t* data, size_t size)
{
    auto form = [](const T& object) { return writtenBy([&](COutputStream& out) { return object.write(out); }); };
    const FuzzBytes before = form(target);
    CMemoryReader reader(data, static_cast<int32_t>(size));
    if (CError* error = target.read(reader)) {
        delete error;
        if (form(target) != before)
            std::abort();
        return;
    }
    FuzzBytes written = form(target);
    for (int round = 0; round < 2; ++round) {
        T again;
        CMemoryReader back(written.data(), static_cast<int32_t>(written.size()));
        if (CError* error = again.read(back)) {
            delete error;
            std::abort();
        }
        const FuzzBytes rewritten = form(again);
        if (round == 1 && rewritten != written)
            std::abort();
        written = rewritten;
    }
}

} // namespace zul
