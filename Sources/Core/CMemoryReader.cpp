#include "Core/CMemoryReader.h"

#include "Core/CError.h"

#include <cstring>

namespace zul {

const void* CMemoryReader::getDataPtr()
{
    return m_position < m_size ? m_data + m_position : nullptr;
}

CError* CMemoryReader::consume(int32_t count)
{
    if (!fits(count))
        return ZUL_ERROR(CString(),
                         "@zulstr_CMemoryReader_consume_EOF Premature end of memory resource while consuming (pos %1, "
                         "count %2, size %3).",
                         CString::fromInt(m_position), CString::fromInt(count), CString::fromInt(m_size));
    m_position += count;
    return nullptr;
}

CError* CMemoryReader::read(void* buffer, int32_t count)
{
    if (!fits(count))
        return ZUL_ERROR(CString(),
                         "@zulstr_CMemoryReader_read_EOF Premature end of memory resource while reading (pos %1, count "
                         "%2, size %3).",
                         CString::fromInt(m_position), CString::fromInt(count), CString::fromInt(m_size));
    if (count > 0)
        std::memcpy(buffer, m_data + m_position, static_cast<size_t>(count));
    m_position += count;
    return nullptr;
}

CError* CMemoryReader::readStreamed(void* buffer, int32_t* count)
{
    const int32_t left = m_position < m_size ? m_size - m_position : 0;
    int32_t taken = *count;
    if (taken > left)
        taken = left;
    if (taken < 0)
        taken = 0;
    if (taken > 0)
        std::memcpy(buffer, m_data + m_position, static_cast<size_t>(taken));
    m_position += taken;
    *count = taken;
    return nullptr;
}

CError* CMemoryReader::getPosition(int64_t& position)
{
    position = m_position;
    return nullptr;
}

CError* CMemoryReader::setPosition(int64_t position)
{
    // Compared whole: the low 32 bits of a far position could land inside.
    if (position < 0 || position > m_size)
        return ZUL_ERROR(CString(),
                         "@zulstr_CMemoryReader_setPosition_seek Positioning beyond memory resource end (newpos %1, "
                         "size %2).",
                         CString::fromInt64(position), CString::fromInt(m_size));
    m_position = static_cast<int32_t>(position);
    return nullptr;
}

CError* CMemoryReader::getSize(int64_t& size)
{
    size = m_size;
    return nullptr;
}

} // namespace zul
