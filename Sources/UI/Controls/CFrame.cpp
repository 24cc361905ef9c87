#include "UI/Controls/CFrame.h"

#include "Core/CError.h"
#include "UI/Controls/PictureAlignment.h"
#include "UI/Layout/CViewArea.h"

#include <algorithm>

namespace zul {

namespace {

// Pieces this thin or thinner are empty.
constexpr double kMinPiece = 0.1;

// Column c's and row r's start and size, given the outer sizes near and far
// of a frame of length full.
void pieceSpan(int index, double near, double far, double full, double& start, double& size)
{
    const double starts[3] = {0, near, full - far};
    const double sizes[3] = {near, full - near - far, far};
    start = starts[index];
    size = sizes[index];
}

// Shrinks near and far by the same amount so that together they fit full.
void fitCorners(double& near, double& far, double full)
{
    if (near + far <= full)
        return;
    const double excess = (near + far - full) * 0.5;
    near -= excess;
    far -= excess;
}

} // namespace

CError* CFrame::init()
{
    if (CError* error = CView::init())
        return ZUL_ERROR_PASS(error, fullName());
    hasBorders = getAttrBool(CString("has-borders"), false);
    isFixedFrame = getAttrBool(CString("is-fixed-frame"), false);
    if (!hasBorders)
        return nullptr;
    for (auto& column : pieceClips) {
        for (int32_t& clipIndex : column)
            clipIndex = addClip();
    }
    return nullptr;
}

CError* CFrame::handleViewAreaUpdate(const CRectD& total, const CRectD& clipRect)
{
    if (CError* error = CView::handleViewAreaUpdate(total, clipRect))
        return ZUL_ERROR_PASS(error, fullName());
    isGeometryDirty = true;
    return nullptr;
}

bool CFrame::imagesChanged() const
{
    return m_geometrySet != imageSet || m_geometryRange != shownImageRange(*this);
}

void CFrame::rememberImages()
{
    m_geometrySet = imageSet;
    m_geometryRange = shownImageRange(*this);
}

bool CFrame::prepareDraw()
{
    // Sizes are looked up in the range of the look about to be drawn.
    stateImageRange = shownLook.imageSetRange;
    const CColor* fill = nullptr;
    int32_t shade = 0;
    getImageColor(kFillImage, true, fill, shade);
    if (!hasBorders)
        return fill != nullptr;
    if (isGeometryDirty || imagesChanged()) {
        isGeometryDirty = false;
        rememberImages();
        updateFrameGeometry();
        updateFrameImages();
    }
    return isDrawable;
}

void CFrame::updateFrameGeometry()
{
    isDrawable = false;
    if (!area)
        return;
    const CRectD& total = area->total();
    const CRectD& visible = area->clip();
    const CRectD& frame = isFixedFrame ? visible : total;
    const double width = frame.width, height = frame.height;
    if (width < kMinPiece || height < kMinPiece)
        return;
    double w6, h6, w5, h5, w7, h7, w4, h4;
    getImageSize(6, true, w6, h6);
    getImageSize(5, true, w5, h5);
    getImageSize(7, true, w7, h7);
    getImageSize(4, true, w4, h4);
    double left = std::max(w6, w4), right = std::max(w5, w7);
    double top = std::max(h6, h7), bottom = std::max(h5, h4);
    fitCorners(left, right, width);
    fitCorners(top, bottom, height);
    const double shiftX = isFixedFrame ? visible.x - total.x : 0;
    const double shiftY = isFixedFrame ? visible.y - total.y : 0;
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) {
            CRectD piece;
            pieceSpan(c, left, right, width, piece.x, piece.width);
            pieceSpan(r, top, bottom, height, piece.y, piece.height);
            if (piece.width <= kMinPiece || piece.height <= kMinPiece)
                piece = CRectD();
            else if (c == 0 && r == 0)
                isDrawable = true;
            piece.x += shiftX;
            piece.y += shiftY;
            setClipRect(pieceClips[c][r], piece);
        }
    }
}

// Corners sit in their outer corner; the top and left edges start at their
// piece's top-left, the right edge at its right side, the bottom edge at its
// bottom.
void CFrame::updateFrameImages()
{
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) {
            if (kPieceImages[c][r] < 0)
                continue;
            getAlignedImageCoords(kPieceImages[c][r], true, c == 2 ? 1 : -1, r == 2 ? 1 : -1, pieceClips[c][r],
                                  piecePositions[c][r]);
        }
    }
}

void CFrame::draw()
{
    const CColor* fill = nullptr;
    int32_t shade = 0;
    getImageColor(kFillImage, true, fill, shade);
    if (!hasBorders) {
        if (fill)
            fillClip(mainClipIndex, *fill, shade);
        return;
    }
    if (!isDrawable)
        return;
    if (fill)
        fillClip(pieceClips[1][1], *fill, shade);
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) {
            if (kPieceImages[c][r] >= 0)
                drawImage(kPieceImages[c][r], true, piecePositions[c][r], pieceClips[c][r], 1.0, c == 1, r == 1);
        }
    }
}

} // namespace zul
