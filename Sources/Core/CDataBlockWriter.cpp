#include "Core/CDataBlockWriter.h"

#include "Core/CDataBlock.h"
#include "Core/CError.h"

#include <climits>
#include <cstring>

namespace zul {

namespace {

constexpr int32_t kFirstHeapRoom = 256;

} // namespace

CDataBlockWriter::CDataBlockWriter(CDataBlock& block) : m_block(block)
{
    // A detached block has no storage to keep.
    if (!m_block.data())
        m_block.releaseStorage();
    m_block.resizeInPlace(0);
}

bool CDataBlockWriter::grow(int32_t size)
{
    const int32_t used = m_block.size();
    int32_t room = used < INT32_MAX / 2 ? used * 2 : INT32_MAX;
    if (room < kFirstHeapRoom)
        room = kFirstHeapRoom;
    if (room < size)
        room = size;
    CDataBlock larger;
    uint8_t* storage = larger.allocate(room);
    if (!storage)
        return false;
    std::memcpy(storage, m_block.data(), static_cast<size_t>(used));
    larger.resizeInPlace(size);
    m_block.takeOver(larger);
    return true;
}

CError* CDataBlockWriter::write(const void* data, int32_t count)
{
    if (count <= 0)
        return nullptr;
    const int32_t used = m_block.size();
    if (count > INT32_MAX - used || (!m_block.resizeInPlace(used + count) && !grow(used + count)))
        return ZUL_ERROR(CString(), "@zulstr_CDataBlockWriter_write_OutOfMemory Unable to allocate %1 bytes of memory.",
                         CString::fromInt64(static_cast<int64_t>(used) + count));
    std::memcpy(m_block.data() + used, data, static_cast<size_t>(count));
    return nullptr;
}

} // namespace zul
