#include "Audio/Viz/CAudioVizDataMeter.h"

#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/COutputStream.h"
#include "Core/CString.h"

namespace zul {

CError* CAudioVizDataMeter::save(COutputStream& stream) const
{
    CError* error = CAudioVizData::save(stream);
    error = error ? error : stream.writeDouble(level1);
    error = error ? error : stream.writeDouble(level2);
    return ZUL_ERROR_PASS(error, CString());
}

CError* CAudioVizDataMeter::load(CInputStream& stream)
{
    CError* error = CAudioVizData::load(stream);
    error = error ? error : stream.readDouble(level1);
    error = error ? error : stream.readDouble(level2);
    return ZUL_ERROR_PASS(error, CString());
}

CAudioVizDataMeter* CAudioVizDataMeter::copyOf(const CAudioVizDataMeter& source)
{
    auto* copy = new CAudioVizDataMeter;
    if (copy) {
        copy->copyHeader(source);
        copy->level1 = source.level1;
        copy->level2 = source.level2;
    }
    return copy;
}

} // namespace zul
