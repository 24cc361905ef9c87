/*
 * Shows a picture whose image it makes itself: init points the base picture at the gradient's own
 * image set, and later layouts update the band.
 */
#include "UI/Controls/CGradient.h"

#include "Core/CError.h"

namespace zul {

CError* CGradient::init()
{
    if (CError* error = CPicture::init())
        return ZUL_ERROR_PASS(error, fullName());
    imageSet = &gradient.imageSet();
    invalidate();
    return nullptr;
}

CError* CGradient::attrImageSet(CAttrValue&)
{
    // Accepted but not stored, so imageSet stays on the gradient's set.
    return nullptr;
}

// A change of one pixel keeps the band already made.
CError* CGradient::handleViewAreaUpdate(const CRectD& total, const CRectD& clipRect)
{
    if (CError* error = CPicture::handleViewAreaUpdate(total, clipRect))
        return ZUL_ERROR_PASS(error, fullName());
    if (gradient.update(total))
        invalidate();
    return nullptr;
}

} // namespace zul
