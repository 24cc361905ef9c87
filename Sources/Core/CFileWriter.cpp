/*
 * Opens, writes, positions and closes one file through a CFileHandle, and turns the handle's
 * nonzero error codes into CError reports that name the path. open() first closes whatever file is
 * still held, so one writer can serve several files in turn. The path is stored after a successful
 * open and cleared after a successful close, because the reports of the calls in between quote it.
 */
#include "Core/CFileWriter.h"

#include "Core/CError.h"
#include "Core/CFileReader.h"
#include "Platform/CSystemClock.h"

namespace zul {

namespace {

CString code(uint32_t error)
{
    return CString::fromInt64(error);
}

} // namespace

CFileWriter::~CFileWriter()
{
    // A destructor has no caller to hand a report to, so a close error ends in the log.
    CError::logAndDelete(close());
}

CError* CFileWriter::open(const CString& path, int flags, bool append)
{
    CError::logAndDelete(close());
    const bool exclusive = (flags & 3) != 0;
    const CFileHandle::Mode mode = append ? CFileHandle::Mode::append : CFileHandle::Mode::rewrite;
    // The handle gets the path in the form systemPath() makes, while reports quote the path as the
    // caller gave it.
    if (const uint32_t error = m_file.open(CFileReader::systemPath(path).chars16(), mode, exclusive))
        return ZUL_ERROR(CString(),
                         "@zulstr_CFileWriter_open_Error Unable to open file '%1' for %2 (error %3, flags %4).", path,
                         append ? "appending" : "rewriting", code(error), CString::fromInt(flags));
    // Stored before the seek below, whose error reports name m_path.
    m_path = path;
    // The move to the end is explicit, so that getPosition() starts at the size of the kept file,
    // for example 100 in a file of 100 bytes.
    if (append) {
        int64_t size = 0;
        CError* error = getSize(size);
        if (!error)
            error = setPosition(size);
        if (error)
            return ZUL_ERROR_PASS(error, CString());
    }
    return nullptr;
}

CError* CFileWriter::close()
{
    if (!m_file.isOpen()) {
        m_path = CString();
        return nullptr;
    }
    if (const uint32_t error = m_file.close())
        return ZUL_ERROR(CString(),
                         "@zulstr_CFileWriter_close_Error Unable to close file '%1' after writing (error %2).", m_path,
                         code(error));
    // Cleared only now, since the report above still needs the path.
    m_path = CString();
    return nullptr;
}

CError* CFileWriter::write(const void* data, int32_t count)
{
    uint32_t done = 0;
    // A negative count never reaches the handle, where the cast would turn -1 into 4294967295
    // bytes.
    const uint32_t error =
        count < 0 ? CFileHandle::kInvalidParameter : m_file.write(data, static_cast<uint32_t>(count), done);
    if (error)
        return ZUL_ERROR(CString(), "@zulstr_CFileWriter_write_WriteError Unable to write to file '%1' (error %2).",
                         m_path, code(error));
    // A write without an error code can still be short, say 300 of 500 bytes, and counts as a
    // failure too.
    if (done != static_cast<uint32_t>(count))
        return ZUL_ERROR(CString(),
                         "@zulstr_CFileWriter_write_WriteErrorCount Unable to write to file '%1' (required %2 bytes, "
                         "written %3 bytes).",
                         m_path, CString::fromInt(count), code(done));
    return nullptr;
}

CError* CFileWriter::getPosition(int64_t& position)
{
    // Seeking by 0 from the current place moves nothing but yields the position.
    if (const uint32_t error = m_file.seek(0, CFileHandle::Origin::current, position))
        return ZUL_ERROR(CString(),
                         "@zulstr_CFileWriter_getPosition_Error Unable to get file writing position for file '%1' "
                         "(error %2).",
                         m_path, code(error));
    return nullptr;
}

CError* CFileWriter::setPosition(int64_t position)
{
    int64_t reached = 0;
    if (const uint32_t error = m_file.seek(position, CFileHandle::Origin::begin, reached))
        return ZUL_ERROR(CString(),
                         "@zulstr_CFileWriter_setPosition_Error Unable to set file writing position for file '%1' "
                         "(error %2).",
                         m_path, code(error));
    return nullptr;
}

CError* CFileWriter::getSize(int64_t& size)
{
    if (const uint32_t error = m_file.size(size))
        return ZUL_ERROR(CString(),
                         "@zulstr_CFileWriter_getSize_Error Unable to get file size of file '%1' (error %2).", m_path,
                         code(error));
    return nullptr;
}

CString CFileWriter::sidePath(const CString& path, const char* suffix)
{
    // Path "a.dat" on thread 1234 with suffix ".tmp" gives "a.dat.~1234.tmp".
    CString name(path);
    name.append(".~");
    name.append(CString::fromInt64(CSystemClock::currentThreadId()));
    name.append(suffix);
    return name;
}

} // namespace zul
