#include "Audio/CAudioParamDataItemRaw.h"

#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/COutputStream.h"

namespace zul {

CError* CAudioParamDataItemRaw::save(COutputStream& stream) const
{
    CError* error = stream.writeInt(m_bytes.size());
    if (!error && m_bytes.size() > 0)
        error = stream.write(m_bytes.data(), m_bytes.size());
    return ZUL_ERROR_PASS(error, CString());
}

CError* CAudioParamDataItemRaw::load(CInputStream& stream)
{
    int32_t size = 0;
    if (CError* error = stream.readInt(size))
        return ZUL_ERROR_PASS(error, CString());
    if (size < 0)
        return ZUL_ERROR(CString(), "@zulstr_CAudioParamDataItemRaw_load_SizeError Invalid raw data size %1.",
                         CString::fromInt(size));
    uint8_t* storage = m_bytes.allocate(size);
    if (size > 0 && !storage)
        return ZUL_ERROR(CString(), "@zulstr_CAudioParamDataItemRaw_load_NoMemory Not enough memory for %1 bytes.",
                         CString::fromInt(size));
    if (size == 0)
        return nullptr;
    return ZUL_ERROR_PASS(stream.read(storage, size), CString());
}

} // namespace zul
