#include "Audio/Viz/CAudioVizDataMeter.h"

#include "Audio/Viz/CAudioVizSpareList.h"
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

namespace {

// Enough for the frames of every meter of a few editors in flight at once.
CAudioVizSpareList& spares()
{
    static CAudioVizSpareList list(256);
    return list;
}

} // namespace

CAudioVizDataMeter* CAudioVizDataMeter::create()
{
    if (CAudioVizData* kept = spares().take())
        return static_cast<CAudioVizDataMeter*>(kept);
    return new CAudioVizDataMeter;
}

void CAudioVizDataMeter::keepSpares(int32_t count)
{
    spares().fill(count, []() -> CAudioVizData* { return new CAudioVizDataMeter; });
}

void CAudioVizDataMeter::dispose()
{
    if (!spares().keep(this))
        delete this;
}

CAudioVizDataMeter* CAudioVizDataMeter::copyOf(const CAudioVizDataMeter& source)
{
    auto* copy = create();
    if (copy) {
        copy->copyHeader(source);
        copy->level1 = source.level1;
        copy->level2 = source.level2;
    }
    return copy;
}

} // namespace zul
