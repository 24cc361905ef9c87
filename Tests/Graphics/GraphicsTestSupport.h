#pragma once

// Byte tables for the graphics formats: a little-endian writer for stored
// forms written by hand, and readers of what a data set saves.

#include "Core/CDataBlock.h"
#include "Core/CDataSet.h"
#include "Core/CMemoryReader.h"
#include "Core/Streams/StreamTestSupport.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace zul::test {

class ByteWriter {
public:
    ByteWriter& u8(uint8_t value)
    {
        bytes.push_back(value);
        return *this;
    }
    ByteWriter& i32(int32_t value)
    {
        for (int i = 0; i < 4; ++i)
            u8(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
        return *this;
    }
    ByteWriter& f64(double value)
    {
        uint64_t bits = 0;
        std::memcpy(&bits, &value, 8);
        for (int i = 0; i < 8; ++i)
            u8(static_cast<uint8_t>(bits >> (8 * i)));
        return *this;
    }
    ByteWriter& str(const std::string& text)
    {
        i32(static_cast<int32_t>(text.size()));
        return raw(Bytes(text.begin(), text.end()));
    }
    ByteWriter& raw(const Bytes& more)
    {
        bytes.insert(bytes.end(), more.begin(), more.end());
        return *this;
    }
    // A persisted data block.
    ByteWriter& block(const Bytes& more) { return i32(static_cast<int32_t>(more.size())).raw(more); }

    Bytes bytes;
};

inline CError* loadBytes(CDataSet& dataSet, const Bytes& bytes)
{
    CMemoryReader reader(bytes.data(), static_cast<int32_t>(bytes.size()));
    return dataSet.load(reader);
}

inline Bytes saveBytes(CDataSet& dataSet)
{
    CDataBlock block;
    EXPECT_OK(dataSet.saveToBlock(block));
    return Bytes(block.data(), block.data() + block.size());
}

inline Bytes blockBytes(const uint8_t* data, int32_t size)
{
    return data ? Bytes(data, data + size) : Bytes();
}

// The colour schemes of the built-in skin.
inline const char* const kSkinSchemes[] = {"Blue", "Default", "Green", "Military", "Red"};

} // namespace zul::test
