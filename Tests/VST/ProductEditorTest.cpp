// The product's editor in the stand-in window system; under wine the test
// host opens it in real windows.
#ifndef _WIN32

#include "Core/CLog.h"
#include "Core/CObject.h"
#include "Core/TestText.h"
#include "Platform/CVisibleWindows.h"
#include "Platform/CWindowSystem.h"
#include "Platform/Posix/CStandInGdi.h"
#include "Platform/Posix/CStandInWindows.h"
#include "ProductEditorHostTest.h"
#include "UI/CWindowClass.h"
#include "UI/Views/CSectorMap.h"
#include "UI/Views/CView.h"
#include "UI/Views/CWindowSharedData.h"
#include "UI/Windows/CWindowRenderer.h"
#include "VST/CAudioWrapperVSTEditor.h"
#include "VSTTestSupport.h"

#if defined(ZUL_ASAN_RUNTIME)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace zul::vst_test {
namespace {

// What the editor leaves in the stand-in window system and the heap.
struct Footprint {
    size_t windows = 0;
    int contexts = 0;
    int sections = 0;
    long long heap = -1;
    bool operator==(const Footprint& other) const
    {
        return windows == other.windows && contexts == other.contexts && sections == other.sections &&
               heap == other.heap;
    }
};

Footprint footprint()
{
    Footprint now;
    {
        std::lock_guard<std::mutex> locked(CStandInWindows::instance().lock);
        // The stand-in's call log grows with every call; it is no part of
        // what the editor holds.
        std::vector<std::string>().swap(CStandInWindows::instance().callLog);
        now.windows = CStandInWindows::instance().windows.size();
    }
    now.contexts = CStandInGdi::instance().liveContexts();
    now.sections = CStandInGdi::instance().liveSections();
#if defined(ZUL_ASAN_RUNTIME)
    now.heap = static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#endif
    return now;
}

// The product's editor description in a host window of the stand-in window
// system.
class ProductEditorTest : public ProductEditorHostTest {
protected:
    ProductEditorTest() : ProductEditorHostTest({100, 50, 1100, 850}) {}
    VstIntPtr dispatch(VstInt32 opcode, void* ptr = nullptr)
    {
        return effect->dispatcher(effect, opcode, 0, 0, ptr, 0.0f);
    }
    CWindowRenderer* renderer() const { return dynamic_cast<CWindowRenderer*>(editor->renderer()); }
};

TEST_F(ProductEditorTest, TheEditorIsAChildOfTheHostsWindowOfItsRectangle)
{
    {
        LogLines log;
        ASSERT_EQ(dispatch(effEditOpen, host), 1) << (shownErrors.empty() ? "" : shownErrors[0]);
        EXPECT_EQ(log.lines, std::vector<std::string>{});
    }
    ASSERT_NE(renderer(), nullptr);
    const WindowHandle window = renderer()->window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(renderer()->isChildWindow());
    EXPECT_EQ(renderer()->topLevelWindow(), host);
    // The user's setting of stored window positions reaches every root view
    // and is on until the user turns it off.
    EXPECT_TRUE(renderer()->rootView()->getAttrBool(CString("is-window-position-storing-enabled"), false));
    {
        std::lock_guard<std::mutex> locked(CStandInWindows::instance().lock);
        const CStandInWindows::Window& made = CStandInWindows::instance().windows.at(window);
        EXPECT_EQ(made.style, CVisibleWindows::kStyleChild | CVisibleWindows::kStyleClipSiblings);
        EXPECT_EQ(made.parent, host);
        EXPECT_TRUE(made.shown);
    }
    WindowRect placed;
    ASSERT_TRUE(CVisibleWindows::windowRect(window, placed));
    ERect* size = nullptr;
    ASSERT_EQ(effect->dispatcher(effect, effEditGetRect, 0, 0, &size, 0.0f), 1);
    EXPECT_EQ(placed.left, 100);
    EXPECT_EQ(placed.top, 50);
    EXPECT_EQ(placed.right - placed.left, size->right);
    EXPECT_EQ(placed.bottom - placed.top, size->bottom);
    // Opening drew the window twice, once for the size the window resizer
    // applies as the tree starts and once when the window was shown; the
    // host's idle calls do not draw while the render timer does.
    EXPECT_EQ(renderer()->renderPassCount(), 2);
    dispatch(effEditIdle);
    EXPECT_EQ(renderer()->renderPassCount(), 2);
    EXPECT_EQ(effect->dispatcher(effect, effVendorSpecific, 0x73744341, 0x57686565, nullptr, -1.0f), 1);
    // The host's wheel lands where the last mouse event left the pointer,
    // with the keys held now. On the way no view reads an attribute that
    // the UI description does not give it.
    static std::vector<std::string> logged;
    logged.clear();
    CLog::setObserver([](const CString& line, void*) { logged.push_back(narrowOf(line)); }, nullptr);
    CVisibleWindows::sendMessage(window, 0x0200, 0, (20 << 16) | 30);
    {
        std::lock_guard<std::mutex> locked(CStandInWindows::instance().lock);
        CStandInWindows::instance().keyStates[0x10] = int16_t(0x8000);
    }
    EXPECT_EQ(effect->dispatcher(effect, effVendorSpecific, 0x73744341, 0x57686565, nullptr, 1.0f), 1);
    auto* shared = dynamic_cast<CWindowSharedData*>(editor->uiRoot()->findObject(CString("ui.window-shared-data")));
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->pointer().x, placed.left + 30);
    EXPECT_EQ(shared->pointer().y, placed.top + 20);
    EXPECT_TRUE(shared->pointer().isShift);
    CLog::setObserver(nullptr, nullptr);
    EXPECT_EQ(logged, std::vector<std::string>{});

    dispatch(effEditClose);
    std::lock_guard<std::mutex> locked(CStandInWindows::instance().lock);
    EXPECT_EQ(CStandInWindows::instance().windows.count(window), 0u);
}

// As the window resizer sizes the plug-in's window: the root view takes the
// new size and the renderer is told it is a window size.
TEST_F(ProductEditorTest, AResizeThroughTheRootViewSizesAndDrawsTheWholeWindow)
{
    ASSERT_EQ(dispatch(effEditOpen, host), 1);
    CWindowRenderer* made = renderer();
    CView* root = made->rootView();
    ASSERT_EQ(firstLine(root->setAttrString(CString("width"), CString("900"), true)), "");
    ASSERT_EQ(firstLine(root->setAttrString(CString("height"), CString("700"), true)), "");
    {
        std::lock_guard<std::mutex> locked(CStandInWindows::instance().lock);
        CStandInWindows::instance().callLog.clear();
    }
    CAttrMap attrs;
    attrs.findOrInsert(CString("is-winsize"))->setBool(true);
    ASSERT_EQ(firstLine(made->runEvent(CString("update-window-bounds"), attrs)), "");
    WindowRect placed;
    ASSERT_TRUE(CVisibleWindows::windowRect(made->window(), placed));
    EXPECT_EQ(placed.left, 100);
    EXPECT_EQ(placed.top, 50);
    EXPECT_EQ(placed.right - placed.left, 900);
    EXPECT_EQ(placed.bottom - placed.top, 700);
    {
        std::lock_guard<std::mutex> locked(CStandInWindows::instance().lock);
        EXPECT_EQ(CStandInWindows::instance().callLog,
                  std::vector<std::string>{"SetWindowPos 0x716 " +
                                           std::to_string(reinterpret_cast<uintptr_t>(made->window()))});
    }
    // Every sector of the larger window has been drawn.
    CSectorMap& map = *made->sectorMap();
    EXPECT_EQ(map.columns(), 8);
    EXPECT_EQ(map.rows(), 6);
    for (int row = 0; row < map.rows(); ++row)
        for (int column = 0; column < map.columns(); ++column)
            EXPECT_NE(map.sector(column, row)->tile, nullptr) << column << ", " << row;
    EXPECT_EQ(map.dirtyCount(), 0);
}

TEST_F(ProductEditorTest, OpenCloseCyclesGiveBackWhatTheyTook)
{
    ASSERT_EQ(dispatch(effEditOpen, host), 1);
    dispatch(effEditClose);
    const Footprint before = footprint();
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(dispatch(effEditOpen, host), 1);
        dispatch(effEditIdle);
        dispatch(effEditClose);
    }
    const Footprint after = footprint();
    EXPECT_EQ(after.windows, before.windows);
    EXPECT_EQ(after.contexts, before.contexts);
    EXPECT_EQ(after.sections, before.sections);
    EXPECT_EQ(after.heap, before.heap);
}

// The description's opener makes its update timer by the timer's run-time
// template; a request still waiting when the editor closes is never made.
TEST_F(ProductEditorTest, TheEditorsWindowOpenerWaitsOnItsOwnTimer)
{
    ASSERT_EQ(dispatch(effEditOpen, host), 1);
    CWindowRenderer* made = renderer();
    auto* shared = dynamic_cast<CWindowSharedData*>(made->findObject(CString("ui.window-shared-data")));
    ASSERT_NE(shared, nullptr);
    {
        LogLines log;
        CAttrMap attrs;
        EXPECT_EQ(shared->openPopupWindow(made->rootView()->fullName(), CString("core:object"), CString("waiting"),
                                          attrs, made->fullName(), false),
                  nullptr);
        CObject* timer = made->findObject(CString("ui.window-shared-data.window-opener.update-timer"));
        ASSERT_NE(timer, nullptr);
        EXPECT_EQ(timer->getAttrInt(CString("fps"), 0), 15);
        EXPECT_EQ(log.lines, std::vector<std::string>{});
    }
    LogLines log;
    dispatch(effEditClose);
    EXPECT_EQ(log.lines, std::vector<std::string>{});
}

} // namespace
} // namespace zul::vst_test

#endif
