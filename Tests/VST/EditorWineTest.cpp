// The product's editor in real windows: sized by its window resizer, it
// paints the whole larger window; the preset manager's files go through the
// system's own dialogs, answered through their controls.
#ifdef _WIN32

#include "Core/TestText.h"
#include "EditorWindowImage.h"
#include "UI/CFileDialog.h"
#include "UI/CWindowClass.h"
#include "UI/Controls/CWindowResizer.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Presets/CPresetListView.h"
#include "UI/Presets/CPresetManager.h"
#include "UI/Text/CTextParagraph.h"
#include "UI/Text/CTextView.h"
#include "UI/Text/CTextWrapper.h"
#include "UI/Views/CView.h"
#include "UI/Windows/CWindowRenderer.h"
#include "UI/Windows/WineInputSupport.h"
#include "VST/CAudioWrapperVSTEditor.h"
#include "VSTTestSupport.h"

#include <windows.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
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

void pumpOnce()
{
    CWindowSystem::pumpMessages();
    CWindowSystem::waitForMessages(5);
}

CWindowRenderer* rendererOf(CView& view)
{
    CView* root = view.rootView ? view.rootView : &view;
    return dynamic_cast<CWindowRenderer*>(root->findObject(CString(".window-renderer")));
}

// A left click at a point of a view (view pixels), through the system's
// input: the pointer moves there, the button goes down and up.
void clickThroughTheSystem(CView& view, double x, double y)
{
    CWindowRenderer* renderer = rendererOf(view);
    ASSERT_NE(renderer, nullptr);
    ASSERT_NE(view.area, nullptr);
    RECT window;
    ASSERT_TRUE(GetWindowRect(static_cast<HWND>(renderer->window()), &window));
    const CRectD total = view.area->total();
    test::movePointerAndPump(window.left + int32_t(total.x + x), window.top + int32_t(total.y + y), &pumpOnce);
    test::sendMouseInput(MOUSEEVENTF_LEFTDOWN);
    for (int round = 0; round < 4; ++round)
        pumpOnce();
    test::sendMouseInput(MOUSEEVENTF_LEFTUP);
    for (int round = 0; round < 4; ++round)
        pumpOnce();
}

void clickThroughTheSystem(CView& view)
{
    ASSERT_NE(view.area, nullptr);
    clickThroughTheSystem(view, view.area->total().width / 2, view.area->total().height / 2);
}

std::vector<std::string> rowsOf(CTextView& list)
{
    std::vector<std::string> rows;
    for (int32_t i = 0; list.wrapper && i < list.wrapper->paragraphCount(); ++i)
        rows.push_back(narrowOf(list.wrapper->getParagraph(i).text));
    return rows;
}

// The preset manager opened from its button in the top bar, in real
// windows, with the user's files in a folder of the test's own.
class PresetFilesUnderWine : public VSTTest {
protected:
    void SetUp() override
    {
        VSTTest::SetUp();
        startApplication();
        ASSERT_EQ(firstLine(CWindowClass::instance().init(CString("Test Editor "))), "");
        ASSERT_EQ(firstLine(CFileDialog::instance().init(CString("Test Editor "))), "");
        // One shared bank of the user's with one preset.
        storeSharedBank("Mine", {"y0au:First"});
        folder = std::filesystem::temp_directory_path() / ("zul-saved-files-" + std::to_string(GetTickCount()));
        std::filesystem::create_directories(folder);
        host = makeWhiteHost();
        ASSERT_NE(host, nullptr);
        effect = create();
        ASSERT_NE(effect, nullptr);
        ASSERT_EQ(effect->dispatcher(effect, effEditOpen, 0, 0, host, 0.0f), 1);
        editor = static_cast<CAudioWrapperVSTEditor*>(effectObject(effect)->editor());
        auto* opener = dynamic_cast<CView*>(
            editor->uiRoot()->findObject(CString("ui.main-window.c.top-bar.presets.row2.preset-manager")));
        ASSERT_NE(opener, nullptr);
        pumpFor(300);
        clickThroughTheSystem(*opener);
        ASSERT_TRUE(pumpMessagesUntil(
            [&] {
                CObject* renderer = opener->popupName.isEmpty() ? nullptr : opener->findObject(opener->popupName);
                manager = renderer ? dynamic_cast<CPresetManager*>(renderer->parent()) : nullptr;
                return manager && rendererOf(*manager)->isWindowCreated();
            },
            20000));
        managerName = manager->fullName();
        banks = dynamic_cast<CTextView*>(manager->findObject(CString(".c.banks.frame.list")));
        presets = dynamic_cast<CTextView*>(manager->findObject(CString(".c.presets.frame.list")));
        ASSERT_NE(banks, nullptr);
        ASSERT_NE(presets, nullptr);
        ASSERT_TRUE(pumpMessagesUntil([&] { return rowsOf(*banks).size() == 3; }, 20000));
    }
    void TearDown() override
    {
        if (effect) {
            effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0.0f);
            closeEffect(effect);
        }
        if (host)
            DestroyWindow(host);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        VSTTest::TearDown();
    }

    // A row of a list, clicked unless it is selected already (a click on the
    // selected row starts renaming it).
    void selectRow(CTextView& list, CPresetListView& rows, int32_t row)
    {
        ASSERT_TRUE(pumpMessagesUntil([&] { return int32_t(rowsOf(list).size()) > row; }, 20000));
        if (rows.selectedRow() == row)
            return;
        list.wrapper->updateLayout();
        clickThroughTheSystem(list, 20, list.wrapper->getParagraph(row).top + 4);
        ASSERT_TRUE(pumpMessagesUntil([&] { return rows.selectedRow() == row; }, 20000)) << row;
    }
    void select(int32_t bank, int32_t preset)
    {
        selectRow(*banks, *manager->bankList(), bank);
        if (preset >= 0)
            selectRow(*presets, *manager->presetList(), preset);
    }
    // The button clicked, the system's dialog answered with the file, and
    // the manager still open once what the answer asked for is done.
    void press(const char* button, const std::filesystem::path& file, const std::function<bool()>& done)
    {
        auto* view = dynamic_cast<CView*>(manager->findObject(CString(button)));
        ASSERT_NE(view, nullptr) << button;
        std::future<bool> answered = test::answerFileDialog(file.u16string());
        clickThroughTheSystem(*view);
        ASSERT_TRUE(pumpMessagesUntil(
            [&] { return answered.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 30000))
            << button;
        EXPECT_TRUE(answered.get()) << button << ": no dialog showed";
        ASSERT_TRUE(pumpMessagesUntil([] { return CFileDialog::instance().pendingCount() == 0; }, 20000));
        ASSERT_EQ(editor->uiRoot()->findObject(managerName), manager) << button << ": the manager closed";
        EXPECT_TRUE(pumpMessagesUntil(done, 20000)) << button << " " << file.generic_string();
    }
    static std::function<bool()> written(const std::filesystem::path& file)
    {
        return [file] {
            std::error_code missing;
            return std::filesystem::file_size(file, missing) > 0 && !missing;
        };
    }

    HWND host = nullptr;
    AEffect* effect = nullptr;
    CAudioWrapperVSTEditor* editor = nullptr;
    CPresetManager* manager = nullptr;
    CString managerName;
    CTextView* banks = nullptr;
    CTextView* presets = nullptr;
    std::filesystem::path folder;
};

// A session preset saved through the Save As dialog is on disk and loads
// back below the shared bank's preset.
TEST_F(PresetFilesUnderWine, APresetSavedThroughTheSystemsDialogIsWrittenAndLoadsBack)
{
    ASSERT_NO_FATAL_FAILURE(select(0, 0));
    const std::string title = rowsOf(*presets)[0];
    ASSERT_NO_FATAL_FAILURE(press(".c.presets.buttons.save", folder / "Session.cpf", written(folder / "Session.cpf")));
    ASSERT_NO_FATAL_FAILURE(select(2, 0));
    ASSERT_NO_FATAL_FAILURE(press(".c.presets.buttons.load", folder / "Session.cpf", [&] {
        return rowsOf(*presets) == std::vector<std::string>{"First", title};
    }));
}

// The session bank saved through the dialog is on disk and loads back as a
// new shared bank below the selected one.
TEST_F(PresetFilesUnderWine, ABankSavedThroughTheSystemsDialogIsWrittenAndLoadsBack)
{
    ASSERT_NO_FATAL_FAILURE(select(0, -1));
    ASSERT_NO_FATAL_FAILURE(press(".c.banks.buttons.save", folder / "Session.cbf", written(folder / "Session.cbf")));
    ASSERT_NO_FATAL_FAILURE(select(2, -1));
    ASSERT_NO_FATAL_FAILURE(
        press(".c.banks.buttons.load", folder / "Session.cbf", [&] { return rowsOf(*banks).size() == 4; }));
    EXPECT_EQ(manager->bankList()->selectedRow(), 3);
}

} // namespace
} // namespace zul::vst_test

#endif
