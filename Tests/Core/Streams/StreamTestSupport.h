#pragma once

#include "Core/CDataBlock.h"
#include "Core/CError.h"
#include "Core/CMemoryWriteBuffer.h"
#include "Core/COutputStream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zul::test {

using Bytes = std::vector<uint8_t>;

// The report's lines joined with '\n', and the report deleted; "" for null.
inline std::string takeText(CError* error)
{
    std::string text;
    if (!error)
        return text;
    for (int i = 0; i < error->lineCount(); ++i) {
        const CString& line = error->line(i);
        for (int c = 0; c < line.length(); ++c)
            text += static_cast<char>(line.at(c));
        text += '\n';
    }
    delete error;
    return text;
}

// The first line of a report (its message), and the report deleted.
inline std::string takeMessage(CError* error)
{
    const std::string text = takeText(error);
    return text.substr(0, text.find('\n'));
}

#define EXPECT_OK(call)                                                                                                \
    do {                                                                                                               \
        const std::string zulFailure = ::zul::test::takeText(call);                                                    \
        EXPECT_EQ(zulFailure, "");                                                                                     \
    } while (0)
#define ASSERT_OK(call)                                                                                                \
    do {                                                                                                               \
        const std::string zulFailure = ::zul::test::takeText(call);                                                    \
        ASSERT_EQ(zulFailure, "");                                                                                     \
    } while (0)

// Output that records every write, and fails once a byte budget runs out.
class CRecordingStream : public COutputStream {
public:
    explicit CRecordingStream(int64_t budget = INT64_MAX) : m_budget(budget) {}

    CError* write(const void* data, int32_t count) override
    {
        if (count > m_budget)
            return ZUL_ERROR(CString(), "@zulstr_Test_write_Full Recording stream is full.");
        m_budget -= count;
        writes.push_back(count);
        const auto* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + count);
        return nullptr;
    }

    Bytes bytes;
    std::vector<int32_t> writes;

private:
    int64_t m_budget;
};

inline Bytes blockBytes(const CDataBlock& block)
{
    return Bytes(block.data(), block.data() + block.size());
}

inline Bytes pseudoRandomBytes(size_t count, uint32_t seed)
{
    Bytes out(count);
    uint32_t state = seed * 2654435761u + 1;
    for (auto& b : out) {
        state = state * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(state >> 24);
    }
    return out;
}

// Compressible text-like bytes, so that deflate has real work to do.
inline Bytes textLikeBytes(size_t count)
{
    static const char words[] = "gain freq bandwidth attack release oversampling ";
    Bytes out(count);
    for (size_t i = 0; i < count; ++i)
        out[i] = static_cast<uint8_t>(words[(i * 7 + i / 13) % (sizeof(words) - 1)]);
    return out;
}

} // namespace zul::test
