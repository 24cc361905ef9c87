#include "UI/Controls/CGlobalTexture.h"

#include "Core/CError.h"
#include "UI/Layout/CViewArea.h"

namespace zul {

CError* CGlobalTexture::init()
{
    if (CError* error = CPicture::init())
        return ZUL_ERROR_PASS(error, fullName());
    light.read(*this);
    return nullptr;
}

void CGlobalTexture::placePicture()
{
    CPicture::placePicture();
    if (!area || !rootView || !rootView->area)
        return;
    double width = 0, height = 0;
    getImageSize(0, true, width, height);
    // Without an image the position stays as it was, and must not drift.
    if (width <= 0 && height <= 0)
        return;
    light.place(area->total(), rootView->area->total(), int32_t(width), int32_t(height), imagePosition.x,
                imagePosition.y);
}

} // namespace zul
