#pragma once

#include "Graphics/CLinearBitmap.h"
#include "Platform/CGdiSurface.h"

#include <cstdint>

namespace zul {

class CError;

// A linear bitmap whose pixels are a 32-bit top-down DIB section selected
// into a memory device context: the views draw into it with the software
// operations, and the window gets it with one bit-block transfer. The
// renderer's back buffer and sector tiles take this form.
class CLinearBitmapDC : public CLinearBitmap {
public:
    CLinearBitmapDC() = default;
    ~CLinearBitmapDC() override;

    // The same size keeps the section and its pixels; a zero or negative edge
    // leaves the bitmap empty. A failure leaves it empty too, with nothing
    // held, and reports the failing call with the system's error code.
    CError* resize(int32_t newWidth, int32_t newHeight) override;
    // Copies the whole bitmap to (x, y) of the target; nothing when empty.
    void blit(DeviceContext target, int32_t x, int32_t y) const;
    // Copies the part (in bitmap pixels) to the same place below (x, y) of
    // the target; nothing for an empty part.
    void blitPart(DeviceContext target, int32_t x, int32_t y, const CRectI& part) const;

    DeviceContext context() const { return m_context; }
    BitmapHandle section() const { return m_section; }

private:
    void releaseSection();
    CError* createSection(int32_t newWidth, int32_t newHeight);

    DeviceContext m_context = nullptr;
    BitmapHandle m_section = nullptr;
    // Put back into the context before it is deleted.
    GdiObject m_previousObject = nullptr;
};

} // namespace zul
