/*
 * Keeps a bitmap's pixels in a DIB section selected into a memory context, so that software
 * drawing and GDI transfers share the same memory. A change of size releases the old section
 * before a new one is made, and the members are set only once every creation step has succeeded.
 * Context and section are therefore held together or not at all, which lets the blits test the
 * context alone.
 */
#include "UI/Windows/CLinearBitmapDC.h"

#include "Core/CError.h"
#include "Core/CString.h"
#include "Platform/CWindowSystem.h"

namespace zul {

namespace {

CString lastErrorText()
{
    return CString::fromInt64(CWindowSystem::lastError());
}

} // namespace

CLinearBitmapDC::~CLinearBitmapDC()
{
    releaseSection();
}

CError* CLinearBitmapDC::resize(int32_t newWidth, int32_t newHeight)
{
    if (newWidth == width() && newHeight == height())
        return nullptr;
    // The old pixels are not carried over to the new size.
    releaseSection();
    if (newWidth <= 0 || newHeight <= 0)
        return nullptr;
    return createSection(newWidth, newHeight);
}

void CLinearBitmapDC::blit(DeviceContext target, int32_t x, int32_t y) const
{
    if (m_context)
        CGdiSurface::blit(target, x, y, width(), height(), m_context, 0, 0);
}

// The part's offset applies to both sides: a part at (8, 4) drawn with x = 100 and y = 50 lands at
// (108, 54).
void CLinearBitmapDC::blitPart(DeviceContext target, int32_t x, int32_t y, const CRectI& part) const
{
    if (m_context && part.width > 0 && part.height > 0)
        CGdiSurface::blit(target, x + part.x, y + part.y, part.width, part.height, m_context, part.x, part.y);
}

void CLinearBitmapDC::releaseSection()
{
    detachPixels();
    // Drawing to the section may still be queued; it must land before the
    // section goes.
    CGdiSurface::flush();
    if (m_context) {
        // GDI does not delete a bitmap properly while it is selected into a context, so the
        // earlier object goes back in first.
        CGdiSurface::selectObject(m_context, m_previousObject);
        CGdiSurface::deleteContext(m_context);
    }
    if (m_section)
        CGdiSurface::deleteObject(m_section);
    // Cleared because resize may stop after the release, and the destructor then runs this again.
    m_context = nullptr;
    m_section = nullptr;
    m_previousObject = nullptr;
}

CError* CLinearBitmapDC::createSection(int32_t newWidth, int32_t newHeight)
{
    DeviceContext context = CGdiSurface::createMemoryContext();
    if (!context)
        return ZUL_ERROR(CString(),
                         "@zulstr_CLinearBitmapDC_resize_CreateCompatibleDC CreateCompatibleDC() execution error %1.",
                         lastErrorText());
    void* bits = nullptr;
    BitmapHandle section = CGdiSurface::createTopDownSection(context, newWidth, newHeight, &bits);
    if (!section || !bits) {
        // Read before the cleanup, whose own calls could change the system's last error.
        CString code = lastErrorText();
        if (section)
            CGdiSurface::deleteObject(section);
        CGdiSurface::deleteContext(context);
        return ZUL_ERROR(CString(),
                         "@zulstr_CLinearBitmapDC_resize_CreateDIBSection CreateDIBSection() error %1 (width=%2, "
                         "height=%3).",
                         code, CString::fromInt(newWidth), CString::fromInt(newHeight));
    }
    GdiObject previous = CGdiSurface::selectObject(context, section);
    if (!previous) {
        CString code = lastErrorText();
        CGdiSurface::deleteContext(context);
        CGdiSurface::deleteObject(section);
        return ZUL_ERROR(CString(), "@zulstr_CLinearBitmapDC_initBitmapDC_SelectObject SelectObject() error %1.", code);
    }
    // GDI may still hold batched calls; they are finished before the pixels are open to direct
    // access.
    CGdiSurface::flush();
    m_context = context;
    m_section = section;
    m_previousObject = previous;
    attachPixels(static_cast<uint8_t*>(bits), newWidth, newHeight);
    return nullptr;
}

} // namespace zul
