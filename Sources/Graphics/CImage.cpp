#include "Graphics/CImage.h"

#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/COutputStream.h"

namespace zul {

// Layers are added as they are read, so a count that the stream cannot back
// runs into its end before it costs memory.
CError* CImage::read(CInputStream& input, double uiScale)
{
    clear();
    int32_t count = 0;
    if (CError* error = input.readInt(count))
        return ZUL_ERROR_PASS(error, CString("CImage::read"));
    for (int32_t i = 0; i < count; ++i) {
        CImageLayer* layer = layers.add(new CImageLayer);
        if (!layer)
            return ZUL_ERROR(CString("CImage::read"),
                             "@zulstr_CImage_read_OutOfMemory Out of memory reading an image.");
        if (CError* error = layer->read(input, uiScale))
            return ZUL_ERROR_PASS(error, CString("CImage::read"));
    }
    return nullptr;
}

CError* CImage::write(COutputStream& output) const
{
    CError* error = output.writeInt(layers.count());
    for (int i = 0; i < layers.count() && !error; ++i)
        error = layers[i]->write(output);
    return ZUL_ERROR_PASS(error, CString("CImage::write"));
}

} // namespace zul
