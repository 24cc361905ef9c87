#include "Core/CFileReader.h"

#include "Core/CError.h"

namespace zul {

namespace {

CString code(uint32_t error)
{
    return CString::fromInt64(error);
}

} // namespace

CString CFileReader::systemPath(const CString& path)
{
    CString wide = path.toWide();
    char16_t* units = wide.chars16();
    for (int i = 0; i < wide.length(); ++i)
        if (units[i] == u'\\')
            units[i] = u'/';
    return wide;
}

CFileReader::~CFileReader()
{
    CError::logAndDelete(close());
}

CError* CFileReader::open(const CString& path, int flags)
{
    CError::logAndDelete(close());
    const bool exclusive = (flags & 3) != 0;
    const uint32_t error = m_file.open(systemPath(path).chars16(), CFileHandle::Mode::read, exclusive);
    if (error)
        return ZUL_ERROR(
            CString(), "@zulstr_CFileReader_open_OpenError Unable to open file '%1' for reading (error %2, flags %3).",
            path, code(error), CString::fromInt(flags));
    m_path = path;
    return nullptr;
}

CError* CFileReader::close()
{
    if (!m_file.isOpen()) {
        m_path = CString();
        return nullptr;
    }
    if (const uint32_t error = m_file.close())
        return ZUL_ERROR(CString(),
                         "@zulstr_CFileReader_close_CloseError Unable to close file '%1' after reading (error %2).",
                         m_path, code(error));
    m_path = CString();
    return nullptr;
}

CError* CFileReader::consume(int32_t count)
{
    int64_t position = 0;
    if (const uint32_t error = m_file.seek(count, CFileHandle::Origin::current, position))
        return ZUL_ERROR(CString(),
                         "@zulstr_CFileReader_consume_PosError Unable to increment file's '%1' consume position by %2 "
                         "(error %3).",
                         m_path, CString::fromInt(count), code(error));
    return nullptr;
}

CError* CFileReader::read(void* buffer, int32_t count)
{
    uint32_t done = 0;
    const uint32_t error =
        count < 0 ? CFileHandle::kInvalidParameter : m_file.read(buffer, static_cast<uint32_t>(count), done);
    if (error)
        return ZUL_ERROR(CString(), "@zulstr_CFileReader_read_ReadError Unable to read from file '%1' (error %2).",
                         m_path, code(error));
    if (done != static_cast<uint32_t>(count))
        return ZUL_ERROR(CString(),
                         "@zulstr_CFileReader_read_ReadBeyondEnd Unable to read from file '%1' (required %2 bytes, "
                         "read %3 bytes).",
                         m_path, CString::fromInt(count), code(done));
    return nullptr;
}

CError* CFileReader::readStreamed(void* buffer, int32_t* count)
{
    uint32_t done = 0;
    const uint32_t error =
        *count < 0 ? CFileHandle::kInvalidParameter : m_file.read(buffer, static_cast<uint32_t>(*count), done);
    if (error)
        return ZUL_ERROR(CString(),
                         "@zulstr_CFileReader_readStreamed_ReadError Unable to read from file '%1' (error %2).", m_path,
                         code(error));
    *count = static_cast<int32_t>(done);
    return nullptr;
}

CError* CFileReader::getPosition(int64_t& position)
{
    if (const uint32_t error = m_file.seek(0, CFileHandle::Origin::current, position))
        return ZUL_ERROR(CString(),
                         "@zulstr_CFileReader_getPosition_PosError Unable to get file's '%1' reading position (error "
                         "%2).",
                         m_path, code(error));
    return nullptr;
}

CError* CFileReader::setPosition(int64_t position)
{
    int64_t reached = 0;
    if (const uint32_t error = m_file.seek(position, CFileHandle::Origin::begin, reached))
        return ZUL_ERROR(CString(),
                         "@zulstr_CFileReader_setPosition_PosError Unable to set file's '%1' reading position to %2 "
                         "(error %3).",
                         m_path, code(static_cast<uint32_t>(position)), code(error));
    return nullptr;
}

CError* CFileReader::getSize(int64_t& size)
{
    if (const uint32_t error = m_file.size(size))
        return ZUL_ERROR(CString(),
                         "@zulstr_CFileReader_getSize_FileSizeError Unable to get file's '%1' size (error %2).", m_path,
                         code(error));
    return nullptr;
}

} // namespace zul
