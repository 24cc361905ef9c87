// Loads image sets from memory (layers referencing the input in place) and
// from a stream without memory behind it (layers copying their code). Every
// layer that loads must have code that reads inside itself: it is walked
// whole and drawn into a small bitmap (clipped on every side, on the full
// and the weighted paths), and what a set that loaded saves must load again.
// The same bytes behind a font's version are read as a font, whose glyphs are
// walked likewise and drawn as text of every code unit's low and high ends.

#include "Core/CDataBlock.h"
#include "Core/CError.h"
#include "Core/CMemoryReader.h"
#include "Graphics/CColor.h"
#include "Graphics/CFont.h"
#include "Graphics/CImageSet.h"
#include "Graphics/CLinearBitmap.h"
#include "Graphics/CRunLengthCode.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace zul;

namespace {

// A memory reader that hides its memory, as a file stream has none.
class CCopyingReader : public CMemoryReader {
public:
    using CMemoryReader::CMemoryReader;
    const void* getDataPtr() override { return nullptr; }
};

void drawLayer(const CImageLayer& layer)
{
    static CLinearBitmap bitmap;
    if (!bitmap.pixels()) {
        if (CError* error = bitmap.resize(48, 40)) {
            delete error;
            std::abort();
        }
    }
    const CColor color;
    const CRectI clip{3, 2, 40, 30};
    for (double opacity : {1.0, 0.7})
        bitmap.drawImageLayer(layer, -4, 5, clip, color, opacity);
}

// Walks every row of the code; large empty areas are only checked, not expanded.
void walkLayers(const CImageSet& set)
{
    for (int number = 0; number < set.imageSlots(); ++number) {
        const CImage* image = set.image(number);
        for (int i = 0; image && i < image->layers.count(); ++i) {
            const CImageLayer& layer = *image->layers[i];
            drawLayer(layer);
            const CImageLayerGeometry& g = layer.geometry;
            if (!layer.codedData() || static_cast<int64_t>(g.codedWidth) * g.codedHeight > (1 << 20))
                continue;
            std::vector<uint8_t> pixels(static_cast<size_t>(g.codedWidth) * g.codedHeight * 4 + 4);
            CRunLengthCode::decode(layer.codedData(), layer.bytesPerPixel, g.codedWidth, g.codedHeight, pixels.data());
        }
    }
}

void loadBoth(const uint8_t* data, int32_t size)
{
    CMemoryReader inPlace(data, size);
    CImageSet referencing(1.0);
    CError* error = referencing.load(inPlace);
    walkLayers(referencing);
    if (error) {
        delete error;
    } else {
        CDataBlock saved;
        if (CError* saveError = referencing.saveToBlock(saved))
            std::abort();
        CImageSet again(1.0);
        if (CError* loadError = again.loadFromBlock(saved)) {
            delete loadError;
            std::abort();
        }
    }
    CCopyingReader copying(data, size);
    CImageSet copied(1.25);
    delete copied.load(copying);
    walkLayers(copied);
}

void loadAsFont(const uint8_t* data, int32_t size)
{
    std::vector<uint8_t> bytes{1, 0, 0, 0};
    bytes.insert(bytes.end(), data, data + size);
    CMemoryReader inPlace(bytes.data(), static_cast<int32_t>(bytes.size()));
    CFont font(1.0);
    delete font.load(inPlace);
    walkLayers(font);
    static CLinearBitmap bitmap;
    if (!bitmap.pixels() && bitmap.resize(48, 40))
        std::abort();
    const char16_t text[] = {0, 32, 65, 0xFF, 0x3C6, 0xD800, 0xFFFF};
    font.drawText(bitmap, text, 7, -3, 20, CRectI{2, 2, 40, 30}, CColor(), 1.0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    loadBoth(data, static_cast<int32_t>(size));
    loadAsFont(data, static_cast<int32_t>(size));
    return 0;
}
