// A pop-up window's place on a real instance, in the stand-in window system:
// the Spectrum Mode Editor, opened from the EQ frame's button and moved, is
// stored where it was moved to and reopens there.
#ifndef _WIN32

#include "EqFrameEditorSupport.h"

#include "Audio/Interface/CAudioInterfaceBase.h"
#include "Audio/Params/CAudioParam.h"
#include "Audio/Params/CAudioParamCollector.h"
#include "Audio/Params/CAudioParamGuard.h"
#include "Audio/Wrapper/CAudioWrapper.h"
#include "Core/CLocalData.h"
#include "Core/CObject.h"
#include "Core/CStringList.h"
#include "Core/TestText.h"
#include "Platform/CVisibleWindows.h"
#include "Platform/CWindowSystem.h"
#include "Platform/Posix/CStandInTimerDriver.h"
#include "Platform/Posix/CStandInWindows.h"
#include "Support/PngWriter.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Text/CTextParagraph.h"
#include "UI/Text/CTextView.h"
#include "UI/Text/CTextWrapper.h"
#include "UI/Views/CView.h"
#include "UI/Windows/CWindowRenderer.h"

#include <cmath>
#include <mutex>
#include <string>
#include <vector>

namespace zul::vst_test {
namespace {

const char* const kModeEditorOpener = "c.eq-frame.tools.spectrum";

class PopupWindowPlace : public EqFrameEditor {
protected:
    static constexpr uint32_t kMouseMove = 0x0200;
    static constexpr uint32_t kLeftDown = 0x0201;
    static constexpr uint32_t kLeftUp = 0x0202;
    static constexpr uintptr_t kLeftButton = 0x0001;

    void SetUp() override
    {
        EqFrameEditor::SetUp();
        ASSERT_TRUE(open());
    }

    CView* opener() const { return dynamic_cast<CView*>(mainObject(kModeEditorOpener)); }
    // The window the opener's click made, once it exists; null when none.
    CWindowRenderer* editorWindow() const
    {
        CView* button = opener();
        if (!button || button->popupName.isEmpty())
            return nullptr;
        auto* made = dynamic_cast<CWindowRenderer*>(button->findObject(button->popupName));
        return made && made->isWindowCreated() ? made : nullptr;
    }
    CView* control(const std::string& path) const
    {
        CWindowRenderer* window = editorWindow();
        return window ? dynamic_cast<CView*>(window->rootView()->findObject(CString(("." + path).c_str()))) : nullptr;
    }
    // Pointer messages at a point of a view's window, the cursor placed
    // there first, as the system does; a render pass after each.
    static void pointer(CView& view, uint32_t message, uintptr_t buttons, int x, int y)
    {
        CView* root = view.rootView ? view.rootView : &view;
        auto* window = dynamic_cast<CWindowRenderer*>(root->findObject(CString(".window-renderer")));
        ASSERT_NE(window, nullptr);
        WindowRect rect;
        ASSERT_TRUE(CVisibleWindows::windowRect(window->window(), rect));
        {
            std::lock_guard<std::mutex> locked(CStandInWindows::instance().lock);
            CStandInWindows::instance().cursorX = rect.left + x;
            CStandInWindows::instance().cursorY = rect.top + y;
        }
        // A choice closes a pop-up list's window: it may be gone after the
        // message.
        CObject* top = root->parent();
        while (top && top->parent())
            top = top->parent();
        const CString name = window->fullName();
        CVisibleWindows::sendMessage(window->window(), message, buttons,
                                     intptr_t((uint32_t(uint16_t(y)) << 16) | uint16_t(x)));
        CWindowSystem::pumpMessages();
        if (auto* still = top ? dynamic_cast<CWindowRenderer*>(top->findObject(name)) : nullptr) {
            ASSERT_EQ(firstLine(still->render()), "");
        }
    }
    static void centre(CView& view, int& x, int& y)
    {
        const CRectD& total = view.area->total();
        x = int(total.x + total.width / 2);
        y = int(total.y + total.height / 2);
    }
    static void click(CView& view)
    {
        int x = 0, y = 0;
        centre(view, x, y);
        pointer(view, kMouseMove, 0, x, y);
        pointer(view, kLeftDown, kLeftButton, x, y);
        pointer(view, kLeftUp, 0, x, y);
    }
    // Clicks the opener and waits for its window.
    CWindowRenderer* openWindow()
    {
        CView* button = opener();
        EXPECT_NE(button, nullptr);
        if (!button)
            return nullptr;
        click(*button);
        EXPECT_TRUE(waitFor([&] { return editorWindow() != nullptr; }));
        return editorWindow();
    }
    static std::string storedPosition()
    {
        return narrowOf(
            CLocalData::instance().readStringItem(CString("winpos-plugin-spectrum-mode-editor"), CString("<none>")));
    }
};

// Moved by its user, the window's place is stored as the other windows'
// are (relative to the editor's window, unscaled), and it reopens there.
TEST_F(PopupWindowPlace, AMovedWindowsPlaceIsStoredAndItReopensThere)
{
    CWindowRenderer* window = openWindow();
    ASSERT_NE(window, nullptr);
    WindowRect main, placed;
    ASSERT_TRUE(CVisibleWindows::windowRect(renderer()->window(), main));
    // As the window's drag frame moves it.
    ASSERT_EQ(firstLine(window->setAttrDouble(CString("x"), main.left + 60, true)), "");
    ASSERT_EQ(firstLine(window->setAttrDouble(CString("y"), main.top + 80, true)), "");
    // The renderer stores a moved window's place on its store timer's next
    // tick.
    EXPECT_TRUE(waitFor([&] {
        CStandInTimerDriver::advance(100);
        return storedPosition() == "60 80";
    })) << storedPosition();
    CView* close = control("c.buttons.close");
    ASSERT_NE(close, nullptr);
    click(*close);
    ASSERT_TRUE(waitFor([&] { return editorWindow() == nullptr; }));
    window = openWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(CVisibleWindows::windowRect(window->window(), placed));
    EXPECT_EQ(placed.left, main.left + 60);
    EXPECT_EQ(placed.top, main.top + 80);
}

} // namespace
} // namespace zul::vst_test

#endif
