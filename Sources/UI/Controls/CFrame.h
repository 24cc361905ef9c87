#pragma once

#include "UI/Views/CView.h"

#include <cstdint>

namespace zul {

class CImageSet;

// Tags ui:frame and ui:shadow: a view drawn as a frame of nine image pieces.
// Images 6, 7, 4 and 5 are the top-left, top-right, bottom-left and
// bottom-right corners, drawn once in their corner; 3 and 0 the top and
// bottom edges, repeated along the frame; 1 and 2 the left and right edges,
// repeated down it; the centre is filled with the colour of image 5's first
// layer. Images are never stretched: a frame smaller than its corners cuts
// them at their inner sides. Without borders the frame only fills its
// rectangle with that colour. The base of buttons and of the window drag
// frame.
class CFrame : public CView {
public:
    CFrame() = default;

    CError* init() override;
    bool prepareDraw() override;
    void draw() override;
    CError* handleViewAreaUpdate(const CRectD& total, const CRectD& clip) override;
    // Run in this order before drawing, once after each layout change.
    virtual void updateFrameGeometry();
    virtual void updateFrameImages();

    // The image drawn in a piece: [column][row], -1 for the centre.
    static constexpr int32_t kPieceImages[3][3] = {{6, 1, 4}, {3, -1, 0}, {7, 2, 5}};
    // The image whose first layer gives the fill colour.
    static constexpr int32_t kFillImage = 5;

    // Clip indices of the pieces, [column][row]; made by init with borders.
    int32_t pieceClips[3][3] = {};
    // Window pixel at which each border image is drawn.
    CPointI piecePositions[3][3] = {};
    // "has-borders" and "is-fixed-frame", read once at initialisation; a
    // later change of either attribute has no effect.
    bool hasBorders = true;
    bool isFixedFrame = false;
    // The last geometry pass gave a top-left piece of some size.
    bool isDrawable = false;
    bool isGeometryDirty = true;

private:
    // The pieces are cut for the images of one image set and range: a
    // change of either (an attribute or a view state) cuts them again before
    // the next drawing instead of drawing new images in old pieces.
    bool imagesChanged() const;
    void rememberImages();

    const CImageSet* m_geometrySet = nullptr;
    CString m_geometryRange;
};

} // namespace zul
