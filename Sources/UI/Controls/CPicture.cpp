#include "UI/Controls/CPicture.h"

#include "Core/CError.h"

namespace zul {

namespace {

// Only the exact words select; anything else, a capital letter included,
// keeps the near edge.
int32_t alignmentOf(const CString& text, const char* far)
{
    if (text == "center")
        return 0;
    return text == far ? 1 : -1;
}

} // namespace

CError* CPicture::init()
{
    if (CError* error = CView::init())
        return ZUL_ERROR_PASS(error, fullName());
    alignmentH = alignmentOf(getAttrStringCopy(CString("pic-alignment-h")), "right");
    alignmentV = alignmentOf(getAttrStringCopy(CString("pic-alignment-v")), "bottom");
    const CString crop = getAttrStringCopy(CString("crop"), CString("0"));
    isCropped = crop != "0";
    isTilingX = getAttrBool(CString("is-tiling-x"), false);
    isTilingY = getAttrBool(CString("is-tiling-y"), false);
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
    if (isCropped)
        setClipRect(pictureClip,
                    CRectD{cropLeft, cropTop, total.width - cropLeft - cropRight, total.height - cropTop - cropBottom});
    getAlignedImageCoords(0, true, alignmentH, alignmentV, pictureClip, imagePosition);
    return nullptr;
}

void CPicture::draw()
{
    drawImage(0, true, imagePosition, pictureClip, 1.0, isTilingX, isTilingY);
}

} // namespace zul
