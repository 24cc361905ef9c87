#include "Audio/Viz/CAudioVizDataInfo.h"

#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/COutputStream.h"

namespace zul {

CError* CAudioVizDataInfo::save(COutputStream& stream) const
{
    CError* error = CAudioVizData::save(stream);
    error = error ? error : stream.writeString(text);
    error = error ? error : stream.writeInt(value);
    return ZUL_ERROR_PASS(error, CString());
}

CError* CAudioVizDataInfo::load(CInputStream& stream)
{
    CError* error = CAudioVizData::load(stream);
    error = error ? error : stream.readString(text);
    error = error ? error : stream.readInt(value);
    return ZUL_ERROR_PASS(error, CString());
}

CAudioVizDataInfo* CAudioVizDataInfo::copyOf(const CAudioVizDataInfo& source)
{
    auto* copy = new CAudioVizDataInfo;
    if (copy) {
        copy->copyHeader(source);
        copy->text = source.text;
        copy->value = source.value;
    }
    return copy;
}

} // namespace zul
