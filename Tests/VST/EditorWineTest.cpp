// The product's editor in real windows: sized by its window resizer, it
// paints the whole larger window.
#ifdef _WIN32

#include "EditorWindowImage.h"
#include "UI/CWindowClass.h"
#include "UI/Controls/CWindowResizer.h"
#include "UI/Views/CView.h"
#include "UI/Windows/CWindowRenderer.h"
#include "VST/CAudioWrapperVSTEditor.h"
#include "VSTTestSupport.h"

#include <windows.h>

#include <cstring>
#include <vector>

namespace zul::vst_test {
namespace {

const char* const kResizerPath = "ui.main-window.window-renderer.window-resizer";

// A white top-level window at the screen's corner that does not paint over
// its children.
HWND makeWhiteHost()
{
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = &DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = L"EditorWineTestHost";
    RegisterClassExW(&windowClass);
    return CreateWindowExW(0, windowClass.lpszClassName, L"Host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 1000,
                           800, nullptr, nullptr, windowClass.hInstance, nullptr);
}

void pumpFor(DWORD milliseconds)
{
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < milliseconds) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
        Sleep(1);
    }
}

// The screen's pixels of a rectangle, blue-green-red without the fourth byte.
std::vector<uint32_t> screenPixels(const RECT& rect)
{
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    BITMAPINFO info = {};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP section = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(memory, section);
    BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    GdiFlush();
    std::vector<uint32_t> pixels(static_cast<const uint32_t*>(bits),
                                 static_cast<const uint32_t*>(bits) + static_cast<size_t>(width) * height);
    SelectObject(memory, previous);
    DeleteObject(section);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    for (uint32_t& pixel : pixels)
        pixel &= 0xFFFFFF;
    return pixels;
}

TEST_F(VSTTest, UnderRealWindowsAResizedEditorPaintsItsWholeWindow)
{
    startApplication();
    ASSERT_EQ(firstLine(CWindowClass::instance().init(CString("Test Editor "))), "");
    HWND host = makeWhiteHost();
    ASSERT_NE(host, nullptr);
    AEffect* effect = create();
    ASSERT_NE(effect, nullptr);
    ASSERT_EQ(effect->dispatcher(effect, effEditOpen, 0, 0, host, 0.0f), 1);
    auto* editor = static_cast<CAudioWrapperVSTEditor*>(effectObject(effect)->editor());
    auto* renderer = dynamic_cast<CWindowRenderer*>(editor->renderer());
    ASSERT_NE(renderer, nullptr);
    auto* resizer = dynamic_cast<CWindowResizer*>(editor->uiRoot()->findObject(CString(kResizerPath)));
    ASSERT_NE(resizer, nullptr);
    ASSERT_EQ(firstLine(resizer->setWindowSize(900, 700, true)), "");
    pumpFor(300);

    RECT placed;
    ASSERT_TRUE(GetWindowRect(static_cast<HWND>(renderer->window()), &placed));
    EXPECT_EQ(placed.left, 0);
    EXPECT_EQ(placed.top, 0);
    EXPECT_EQ(placed.right, 900);
    EXPECT_EQ(placed.bottom, 700);
    // One pixel beyond each edge is the host's white; the window shows what
    // the renderer drew throughout, which is not the black of a missing skin.
    const std::vector<uint32_t> shot = screenPixels(RECT{0, 0, 901, 701});
    CLinearBitmap drawn;
    ASSERT_TRUE(editorWindowImage(*renderer, drawn));
    ASSERT_EQ(drawn.width(), 900);
    ASSERT_EQ(drawn.height(), 700);
    size_t shown = 0, black = 0;
    for (int y = 0; y < 700; ++y) {
        for (int x = 0; x < 900; ++x) {
            uint32_t pixel = 0;
            std::memcpy(&pixel, drawn.pixelAt(x, y), 3);
            shown += shot[static_cast<size_t>(y) * 901 + x] == pixel;
            black += pixel == 0;
        }
    }
    EXPECT_EQ(shown, 900u * 700u);
    EXPECT_LT(black, 900u * 700u);
    EXPECT_EQ(shot[900], 0xFFFFFFu);
    EXPECT_EQ(shot[static_cast<size_t>(700) * 901], 0xFFFFFFu);
    effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0.0f);
    EXPECT_EQ(GetWindow(host, GW_CHILD), nullptr);
    closeEffect(effect);
    DestroyWindow(host);
}

} // namespace
} // namespace zul::vst_test

#endif
