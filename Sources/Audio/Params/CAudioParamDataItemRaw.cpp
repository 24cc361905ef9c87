#include "Audio/Params/CAudioParamDataItemRaw.h"

#include "Audio/Params/ParamStreamReading.h"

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
    // The size comes from the stream: grow with the bytes that arrive, so a
    // damaged size field cannot claim memory the stream does not hold.
    return ZUL_ERROR_PASS(readBytesGrowing(stream, static_cast<uint32_t>(size), m_bytes), CString());
}

} // namespace zul
