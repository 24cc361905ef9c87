#pragma once

#include "Core/Allocator.h"
#include "Core/CArray.h"
#include "Graphics/CRectI.h"
#include "UI/Layout/CRectD.h"

#include <cstdint>

namespace zul {

// A rectangle a view draws through, limited by its parent clip and cut in
// advance into the window's 128-pixel sectors, so that drawing into a tile
// needs only a look-up of the part of the clip inside that tile.
class CViewClip : public CBlockAllocated {
public:
    static constexpr int kSectorShift = 7;
    static constexpr int kSectorSize = 1 << kSectorShift;

    explicit CViewClip(CViewClip* parent) : parent(parent) {}

    // Recomputes rect, the sector range and the per-sector rectangles from
    // requested. True when what sectorRect gives changed.
    bool update();
    bool isEmpty() const { return columns == 0; }
    // The part of the clip inside sector (column, row), relative to the
    // sector's corner; null outside the clip's range.
    const CRectI* sectorRect(int column, int row) const;

    // A window pixel edge: first to one decimal, then to the pixel, each
    // half away from zero.
    static int32_t pixelEdge(double v);

    CViewClip* parent;
    CRectD rect;
    int32_t columns = 0;
    int32_t rows = 0;
    int32_t firstColumn = 0;
    int32_t firstRow = 0;
    CArray<CRectI, 2> sectorRects;
    CRectD requested;

private:
    bool limitByParent();
    bool cutIntoSectors(int32_t left, int32_t top, int32_t right, int32_t bottom);
};

} // namespace zul
