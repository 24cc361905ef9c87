#include "Core/CResourceReader.h"

#include "Core/CError.h"
#include "Core/CFileReader.h"
#include "Core/CMemoryReader.h"
#include "Core/CResourceIndex.h"

namespace zul {

CResourceReader::~CResourceReader()
{
    delete m_inner;
}

CError* CResourceReader::notOpen() const
{
    return ZUL_ERROR(CString(), "@zulstr_CResourceReader_read_NotOpen Resource reader used before it was opened.");
}

CError* CResourceReader::open(const CString& name)
{
    delete m_inner;
    m_inner = nullptr;
    m_embedded = false;
    CResourceIndex::Entry entry{};
    if (CResourceIndex::find(name, entry)) {
        m_inner = new CMemoryReader(entry.data, entry.size);
        m_embedded = m_inner != nullptr;
    } else {
        auto* file = new CFileReader;
        m_inner = file;
        if (file)
            if (CError* error = file->open(name, 0))
                return ZUL_ERROR_PASS(error, CString());
    }
    if (!m_inner)
        return ZUL_ERROR(CString(), "@zulstr_CResourceReader_open_OutOfMemory Unable to allocate a reader for '%1'.",
                         name);
    return nullptr;
}

const void* CResourceReader::getDataPtr()
{
    return m_inner ? m_inner->getDataPtr() : nullptr;
}

CError* CResourceReader::consume(int32_t count)
{
    if (!m_inner)
        return notOpen();
    return ZUL_ERROR_PASS(m_inner->consume(count), CString());
}

CError* CResourceReader::read(void* buffer, int32_t count)
{
    if (!m_inner)
        return notOpen();
    return ZUL_ERROR_PASS(m_inner->read(buffer, count), CString());
}

CError* CResourceReader::readStreamed(void* buffer, int32_t* count)
{
    if (!m_inner)
        return notOpen();
    return ZUL_ERROR_PASS(m_inner->readStreamed(buffer, count), CString());
}

CError* CResourceReader::getPosition(int64_t& position)
{
    if (!m_inner)
        return notOpen();
    return ZUL_ERROR_PASS(m_inner->getPosition(position), CString());
}

CError* CResourceReader::setPosition(int64_t position)
{
    if (!m_inner)
        return notOpen();
    return ZUL_ERROR_PASS(m_inner->setPosition(position), CString());
}

CError* CResourceReader::getSize(int64_t& size)
{
    if (!m_inner)
        return notOpen();
    return ZUL_ERROR_PASS(m_inner->getSize(size), CString());
}

} // namespace zul
