#pragma once

#include "UI/Views/CView.h"

#include <cstdint>

namespace zul {

// Tag ui:picture: a view that shows image 0 of its current image range,
// aligned inside the view ("pic-alignment-h", "pic-alignment-v"), repeated
// along either axis ("is-tiling-x", "is-tiling-y") and cut by insets of its
// own ("crop", border syntax, unscaled). All of them are read once, at init;
// the position follows every layout result, and a new image set or range
// (an attribute or a view state) is aligned anew before it is drawn. The
// compact size is the image's size.
class CPicture : public CView {
public:
    CPicture() = default;
    ~CPicture() override = default;

    CError* init() override;
    CError* handleViewAreaUpdate(const CRectD& total, const CRectD& clip) override;
    CError* updateCompactSize() override;
    bool prepareDraw() override;
    void draw() override;

    CPointI imagePosition{0, 0};
    // -1 left or top, 0 centre, 1 right or bottom.
    int32_t alignmentH = -1;
    int32_t alignmentV = -1;
    double cropBottom = 0, cropLeft = 0, cropRight = 0, cropTop = 0;
    bool isCropped = false;
    bool isTilingX = false;
    bool isTilingY = false;
    // The clip the picture is aligned in and cut to: its own when cropped,
    // else the view's Total rectangle.
    int32_t pictureClip = 1;

protected:
    // Aligns image 0 of the current range in the picture clip.
    virtual void placePicture();

private:
    const CImageSet* m_placedSet = nullptr;
    CString m_placedRange;
};

} // namespace zul
