#pragma once

#include "Core/CDataBlock.h"
#include "Core/CError.h"
#include "Core/CMemoryReader.h"
#include "Core/CMemoryWriteBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zul {

using Bytes = std::vector<uint8_t>;

// Fails the test with the report's lines; true when there was none.
inline bool noError(CError* error)
{
    if (!error)
        return true;
    CString text;
    CError::extractText(error, text, true);
    std::string lines;
    for (int i = 0; i < text.length(); ++i)
        lines += char(text.at(i));
    ADD_FAILURE() << lines;
    return false;
}

// The first line of a report (its message), deleting the report.
inline std::string firstLine(CError* error)
{
    CString text;
    if (!CError::extractText(error, text, false))
        return "(no error)";
    std::string line;
    for (int i = 0; i < text.length() && text.at(i) != '\r'; ++i)
        line += char(text.at(i));
    return line;
}

// Everything that save writes into a memory buffer.
template <class Saver> Bytes savedBytes(Saver save)
{
    CMemoryWriteBuffer buffer;
    EXPECT_TRUE(noError(save(buffer)));
    CDataBlock block;
    EXPECT_TRUE(noError(buffer.moveTo(block, true)));
    return Bytes(block.data(), block.data() + block.size());
}

inline void appendInt(Bytes& bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(uint8_t(value >> (8 * i)));
}

inline void appendText(Bytes& bytes, const char* text)
{
    appendInt(bytes, uint32_t(std::string(text).size()));
    for (const char* c = text; *c; ++c)
        bytes.push_back(uint8_t(*c));
}

} // namespace zul
