// Loads brush sets in place and through a stream without memory, and strokes
// a small bitmap with every brush that loaded: stamps that load must be
// readable whole by the rasteriser.

#include "Core/CError.h"
#include "Core/CMemoryReader.h"
#include "Graphics/CBrushSet.h"
#include "Graphics/CColor.h"
#include "Graphics/CLinearBitmap.h"

#include <cstdint>
#include <cstdlib>

using namespace zul;

namespace {

class CCopyingReader : public CMemoryReader {
public:
    using CMemoryReader::CMemoryReader;
    const void* getDataPtr() override { return nullptr; }
};

void strokeWithEvery(const CBrushSet& set)
{
    CLinearBitmap bitmap;
    if (CError* error = bitmap.resize(24, 24)) {
        delete error;
        return;
    }
    const CPointD points[] = {{-3.0, 2.5}, {11.25, 20.0}, {26.0, 1.0}, {5.0, 5.0}};
    const CRectI clip{0, 0, 24, 24};
    const CColor color;
    for (const CBrush* brush : set.brushes)
        if (CError* error = bitmap.strokePolyline(points, 4, 0, 0, *brush, clip, color, 128, 0.7)) {
            delete error;
            std::abort();
        }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CMemoryReader inPlace(data, static_cast<int32_t>(size));
    CBrushSet referencing(1.0);
    delete referencing.load(inPlace);
    strokeWithEvery(referencing);
    CCopyingReader copying(data, static_cast<int32_t>(size));
    CBrushSet copied(1.25);
    delete copied.load(copying);
    strokeWithEvery(copied);
    return 0;
}
