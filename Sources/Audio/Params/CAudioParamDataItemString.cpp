/*
 * Persists a text item as its string alone, so load reads back the one field that save writes;
 * stream errors go to the caller.
 */
#include "Audio/Params/CAudioParamDataItemString.h"

#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/COutputStream.h"

namespace zul {

CError* CAudioParamDataItemString::save(COutputStream& stream) const
{
    return ZUL_ERROR_PASS(stream.writeString(m_text), CString());
}

CError* CAudioParamDataItemString::load(CInputStream& stream)
{
    return ZUL_ERROR_PASS(stream.readString(m_text), CString());
}

} // namespace zul
