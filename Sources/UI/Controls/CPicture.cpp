/*
 * Places and draws one image inside a clip. init reads the options, each layout sets the crop clip
 * and aligns the image in it, and prepareDraw repeats the alignment if the image set or range has
 * changed since. draw then only uses the stored position and clip.
 */
#include "UI/Controls/CPicture.h"

#include "Core/CError.h"
#include "UI/Controls/PictureAlignment.h"

namespace zul {

CError* CPicture::init()
{
    if (CError* error = CView::init())
        return ZUL_ERROR_PASS(error, fullName());
    alignmentH = pictureAlignment(getAttrStringCopy(CString("pic-alignment-h")), "right");
    alignmentV = pictureAlignment(getAttrStringCopy(CString("pic-alignment-v")), "bottom");
    const CString crop = getAttrStringCopy(CString("crop"), CString("0"));
    isCropped = crop != "0";
    isTilingX = getAttrBool(CString("is-tiling-x"), false);
    isTilingY = getAttrBool(CString("is-tiling-y"), false);
    // Without a crop no clip is added, and pictureClip keeps its default.
    if (isCropped) {
        parseBorder(crop, cropLeft, cropTop, cropRight, cropBottom, false, true);
        pictureClip = addClip();
    }
    return nullptr;
}

CError* CPicture::handleViewAreaUpdate(const CRectD& total, const CRectD& clipRect)
{
    if (CError* error = CView::handleViewAreaUpdate(total, clipRect))
        return ZUL_ERROR_PASS(error, fullName());
    // Set before placePicture, which aligns in this clip. A view 100 wide with crop left 10 and
    // right 20 gives a clip 70 wide starting at 10.
    if (isCropped)
        setClipRect(pictureClip,
                    CRectD{cropLeft, cropTop, total.width - cropLeft - cropRight, total.height - cropTop - cropBottom});
    placePicture();
    return nullptr;
}

void CPicture::placePicture()
{
    m_placedSet = imageSet;
    m_placedRange = shownImageRange(*this);
    getAlignedImageCoords(0, true, alignmentH, alignmentV, pictureClip, imagePosition);
}

// A picture always draws; an image that changed since the last layout is
// placed first, so that it is never drawn where its predecessor sat.
bool CPicture::prepareDraw()
{
    if (area && (m_placedSet != imageSet || m_placedRange != shownImageRange(*this))) {
        stateImageRange = shownLook.imageSetRange;
        placePicture();
    }
    return true;
}

// The image's own size; the crop insets are not part of it.
CError* CPicture::updateCompactSize()
{
    double width = 0, height = 0;
    getImageSize(0, true, width, height);
    // Image sizes are in pixels and the attributes unscaled: 200 pixels at scale 2 are stored as
    // 100.
    const double scale = uiScale();
    if (CError* error = setAttrDouble(CString("compact-width"), width / scale, true))
        return ZUL_ERROR_PASS(error, fullName());
    return ZUL_ERROR_PASS(setAttrDouble(CString("compact-height"), height / scale, true), fullName());
}

void CPicture::draw()
{
    drawImage(0, true, imagePosition, pictureClip, 1.0, isTilingX, isTilingY);
}

} // namespace zul
