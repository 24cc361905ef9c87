#include "UI/Windows/CLinearBitmapDC.h"

#include "Core/CError.h"
#include "Core/CString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#ifndef _WIN32
#include "Platform/CVisibleWindows.h"
#include "Platform/Posix/CStandInGdi.h"
#endif

namespace zul {
namespace {

// Turns the result of a call into text that can be compared; a successful resize gives "". The
// text is narrowed first because chars8 is read from it.
std::string reportText(CError* error)
{
    CString text;
    CError::extractText(error, text, false);
    text.narrow();
    return text.chars8();
}

// Pixels are 4 bytes each and are copied with memcpy, which needs no aligned or typed pointer. The
// position is not checked here, so it must lie inside the bitmap.
void paintPixel(CLinearBitmap& bitmap, int32_t x, int32_t y, uint32_t value)
{
    std::memcpy(bitmap.pixelAt(x, y), &value, 4);
}

uint32_t pixel(const CLinearBitmap& bitmap, int32_t x, int32_t y)
{
    uint32_t value;
    std::memcpy(&value, bitmap.pixelAt(x, y), 4);
    return value;
}

// The state shared by a new bitmap, one resized to a zero edge and one whose resize failed.
void expectEmpty(const CLinearBitmapDC& bitmap)
{
    EXPECT_EQ(bitmap.pixels(), nullptr);
    EXPECT_EQ(bitmap.width(), 0);
    EXPECT_EQ(bitmap.height(), 0);
    EXPECT_EQ(bitmap.stride(), 0);
    EXPECT_EQ(bitmap.context(), nullptr);
    EXPECT_EQ(bitmap.section(), nullptr);
}

TEST(CLinearBitmapDC, NewBitmapIsEmpty)
{
    CLinearBitmapDC bitmap;
    expectEmpty(bitmap);
}

TEST(CLinearBitmapDC, TileIsTopDownWithPlainStride)
{
    CLinearBitmapDC tile;
    ASSERT_EQ(reportText(tile.resize(128, 128)), "");
    EXPECT_EQ(tile.width(), 128);
    EXPECT_EQ(tile.height(), 128);
    EXPECT_EQ(tile.stride(), 128 * 4);
    ASSERT_NE(tile.context(), nullptr);
    ASSERT_NE(tile.section(), nullptr);

    // Red top-left pixel, copied to a second tile through the contexts: the
    // first pixel in memory is the top-left one on both sides.
    std::memset(tile.pixels(), 0, size_t(tile.stride()) * tile.height());
    paintPixel(tile, 0, 0, 0x00FF0000);
    paintPixel(tile, 127, 127, 0x000000FF);
    CLinearBitmapDC target;
    ASSERT_EQ(reportText(target.resize(130, 130)), "");
    // A background that differs from the tile's pixels, so that those the blit must not touch can
    // be recognised.
    std::memset(target.pixels(), 0x11, size_t(target.stride()) * target.height());
    // With the offset 2, 1 the tile's corner 0, 0 lands at 2, 1 and its corner 127, 127 at 129,
    // 128, the target's last column.
    tile.blit(target.context(), 2, 1);
    // The top byte is masked out, so the check covers the colour alone.
    EXPECT_EQ(pixel(target, 2, 1) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(pixel(target, 129, 128) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(pixel(target, 1, 1), 0x11111111u);
    EXPECT_EQ(pixel(target, 2, 0), 0x11111111u);
}

TEST(CLinearBitmapDC, SameSizeKeepsSectionAndPixelsAndZeroEdgeReleases)
{
    CLinearBitmapDC bitmap;
    ASSERT_EQ(reportText(bitmap.resize(40, 20)), "");
    // Handle and pointer are kept to prove that the second resize to 40 x 20 creates nothing new;
    // callers may hold on to them across such a call.
    BitmapHandle section = bitmap.section();
    uint8_t* pixels = bitmap.pixels();
    paintPixel(bitmap, 3, 4, 0x12345678);
    ASSERT_EQ(reportText(bitmap.resize(40, 20)), "");
    EXPECT_EQ(bitmap.section(), section);
    EXPECT_EQ(bitmap.pixels(), pixels);
    EXPECT_EQ(pixel(bitmap, 3, 4), 0x12345678u);

    // One zero edge is enough to release the bitmap, whatever the other one is.
    ASSERT_EQ(reportText(bitmap.resize(0, 32)), "");
    expectEmpty(bitmap);
    bitmap.blit(nullptr, 0, 0); // empty: no call at all
}

// At 4 bytes a pixel this size needs 160,000,000,000 bytes. The bitmap starts out at 16 x 16, so
// the test also shows that a failed resize does not keep the old pixels. The error number in the
// message is left open.
TEST(CLinearBitmapDC, SizeTooLargeForSectionLeavesBitmapEmpty)
{
    CLinearBitmapDC bitmap;
    ASSERT_EQ(reportText(bitmap.resize(16, 16)), "");
    std::string message = reportText(bitmap.resize(200000, 200000));
    EXPECT_NE(message.find("CreateDIBSection() error "), std::string::npos) << message;
    EXPECT_NE(message.find("(width=200000, height=200000)."), std::string::npos) << message;
    expectEmpty(bitmap);
    // The bitmap stays usable.
    ASSERT_EQ(reportText(bitmap.resize(8, 8)), "");
    EXPECT_EQ(bitmap.width(), 8);
}

#ifndef _WIN32
class CLinearBitmapDCFailure : public testing::Test {
protected:
    CStandInGdi& gdi = CStandInGdi::instance();
    const int contextsBefore = gdi.liveContexts();
    const int sectionsBefore = gdi.liveSections();

    void expectNothingHeld()
    {
        EXPECT_EQ(gdi.liveContexts(), contextsBefore);
        EXPECT_EQ(gdi.liveSections(), sectionsBefore);
    }
};

TEST_F(CLinearBitmapDCFailure, EachFailingCallGivesItsMessageAndHoldsNothing)
{
    struct Case {
        CStandInGdi::Call call;
        uint32_t error;
        const char* message;
    };
    // In the order resize depends on them: when SelectObject fails, a context and a section
    // already exist and both have to be released.
    const Case cases[] = {
        {CStandInGdi::Call::CreateContext, 8, "CreateCompatibleDC() execution error 8."},
        {CStandInGdi::Call::CreateSection, 1450, "CreateDIBSection() error 1450 (width=64, height=32)."},
        {CStandInGdi::Call::Select, 87, "SelectObject() error 87."},
    };
    for (const Case& c : cases) {
        // From an empty bitmap, so that the injected failure hits the new
        // section's calls and not the release of an old one.
        CLinearBitmapDC bitmap;
        gdi.failNext(c.call, c.error);
        const std::string message = reportText(bitmap.resize(64, 32));
        EXPECT_EQ(message, std::string(c.message) + "\r\n");
        expectEmpty(bitmap);
        // The bitmap is still alive here, so the failed resize itself must have cleaned up, not
        // the destructor.
        expectNothingHeld();
    }
}

// Draws nothing, so what the window shows comes from the blit alone.
intptr_t ZUL_WINDOW_CALLBACK quietProcedure(WindowHandle, uint32_t, uintptr_t, intptr_t)
{
    return 0;
}

TEST_F(CLinearBitmapDCFailure, TileBlittedToAWindowReachesTheFakeScreen)
{
    ASSERT_TRUE(CWindowSystem::registerClass(u"BitmapDCTest", &quietProcedure));
    WindowHandle window = CVisibleWindows::createWindow(u"BitmapDCTest", u"", CVisibleWindows::kStylePopup,
                                                        {300, 200, 556, 392}, nullptr);
    {
        CLinearBitmapDC tile, shot;
        ASSERT_EQ(reportText(tile.resize(128, 128)), "");
        std::memset(tile.pixels(), 0x40, size_t(tile.stride()) * tile.height());
        paintPixel(tile, 0, 0, 0x00FF0000);
        DeviceContext windowDC = CGdiSurface::windowContext(window);
        tile.blit(windowDC, 0, 0);
        CGdiSurface::releaseContext(window, windowDC);

        ASSERT_EQ(reportText(shot.resize(20, 20)), "");
        DeviceContext screen = CGdiSurface::windowContext(nullptr);
        // The copy starts at screen 290, 190 and the window at 300, 200, so the shot's pixel 10,
        // 10 is the tile's corner 0, 0, and 9, 10 lies one column left of the window.
        ASSERT_TRUE(CGdiSurface::blit(shot.context(), 0, 0, 20, 20, screen, 290, 190));
        CGdiSurface::releaseContext(nullptr, screen);
        EXPECT_EQ(pixel(shot, 10, 10), 0x00FF0000u);
        EXPECT_EQ(pixel(shot, 11, 11), 0x40404040u);
        EXPECT_NE(pixel(shot, 9, 10), 0x40404040u) << "left of the window";
    }
    // Checked after the block, once both bitmaps are destroyed and the borrowed contexts are given
    // back.
    expectNothingHeld();
    CWindowSystem::destroyWindow(window);
    CWindowSystem::unregisterClass(u"BitmapDCTest");
}

TEST_F(CLinearBitmapDCFailure, DestructionAndResizesReleaseEverything)
{
    {
        CLinearBitmapDC a, b;
        ASSERT_EQ(reportText(a.resize(128, 128)), "");
        ASSERT_EQ(reportText(b.resize(5, 7)), "");
        ASSERT_EQ(reportText(b.resize(7, 5)), "");
        // Three resizes but two bitmaps: the second resize of b must have released its 5 x 7
        // section, or the count would be 3 higher.
        EXPECT_EQ(gdi.liveContexts(), contextsBefore + 2);
        EXPECT_EQ(gdi.liveSections(), sectionsBefore + 2);
    }
    expectNothingHeld();
}
#endif

} // namespace
} // namespace zul
