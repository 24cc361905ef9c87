#pragma once

// The editor's window as its renderer last drew it: the sector tiles put
// together, for a PNG to look at or to compare with the screen.

#include "Core/CError.h"
#include "Graphics/CLinearBitmap.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Views/CSectorMap.h"
#include "UI/Views/CView.h"
#include "UI/Views/CViewClip.h"
#include "UI/Windows/CWindowRenderer.h"

#include <algorithm>
#include <cstring>

namespace zul::vst_test {

// False when the renderer has no root view or sector map or the image could
// not be sized. A sector without a tile shows black.
inline bool editorWindowImage(CWindowRenderer& renderer, CLinearBitmap& image)
{
    CView* root = renderer.rootView();
    CSectorMap* map = renderer.sectorMap();
    if (!root || !root->area || !map)
        return false;
    const CRectD& total = root->area->total();
    const int width = int(total.width + 0.5);
    const int height = int(total.height + 0.5);
    if (CError* error = image.resize(width, height)) {
        CError::logAndDelete(error);
        return false;
    }
    // Sectors are square tiles of the window, row by row.
    const int side = 1 << CViewClip::kSectorShift;
    for (int top = 0; top < height; top += side) {
        for (int left = 0; left < width; left += side) {
            const CSectorMap::Sector* sector = map->sector(left / side, top / side);
            const size_t rowBytes = size_t(std::min(side, width - left)) * 4;
            for (int y = 0; y < std::min(side, height - top); ++y) {
                uint8_t* target = image.pixelAt(left, top + y);
                if (sector && sector->tile)
                    std::memcpy(target, sector->tile->pixelAt(0, y), rowBytes);
                else
                    std::memset(target, 0, rowBytes);
            }
        }
    }
    return true;
}

} // namespace zul::vst_test
