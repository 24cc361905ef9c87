/*
 * Builds a host window and a fresh instance for each test and simulates a drag of the editor's
 * resize grip. SetUp leaves the editor unopened, so a test has to open it in the host window
 * itself before dragging.
 */
#include "ProductEditorHostTest.h"

#ifndef _WIN32

#include "Core/TestText.h"
#include "Platform/CWindowSystem.h"
#include "UI/CWindowClass.h"
#include "UI/Controls/CWinResizeHandle.h"
#include "UI/Controls/CWindowResizer.h"
#include "UI/Views/CWindowSharedData.h"

namespace zul::vst_test {

void ProductEditorHostTest::SetUp()
{
    VSTTest::SetUp();
    startApplication(m_uiScale, m_withFactoryBank);
    // The window class has to be initialised first, since the host window is created under its
    // name.
    ASSERT_EQ(firstLine(CWindowClass::instance().init(CString("Test Editor "))), "");
    host = CVisibleWindows::createWindow(CWindowClass::instance().uiWindowClassName().chars16(), u"Host",
                                         CVisibleWindows::kStylePopup, m_hostRect, nullptr);
    ASSERT_NE(host, nullptr);
    effect = create();
    ASSERT_NE(effect, nullptr);
    editor = static_cast<CAudioWrapperVSTEditor*>(effectObject(effect)->editor());
}

void ProductEditorHostTest::dragResizeGrip(double dx, double dy, int ticks)
{
    CObject* root = editor->uiRoot();
    auto* grip = dynamic_cast<CWinResizeHandle*>(
        root->findObject(CString("ui.main-window.window-overlay.window-bottom-row.window-resize-handle-ctl")));
    auto* resizer =
        dynamic_cast<CWindowResizer*>(root->findObject(CString("ui.main-window.window-renderer.window-resizer")));
    ASSERT_NE(grip, nullptr);
    ASSERT_NE(resizer, nullptr);
    CWindowSharedData::PointerRecord* record = grip->getWindowPointerRecord();
    ASSERT_NE(record, nullptr);
    CAttrMap attrs;
    // The pointer record is written directly, without mouse messages: with dx = 100 the press sees
    // x = 860 and the move sees 960.
    record->dragX = 860, record->dragY = 670;
    ASSERT_EQ(firstLine(grip->runEvent(CString("mouse-press"), attrs)), "");
    record->dragX += dx, record->dragY += dy;
    ASSERT_EQ(firstLine(grip->runEvent(CString("mouse-move"), attrs)), "");
    ASSERT_EQ(firstLine(grip->runEvent(CString("mouse-release"), attrs)), "");
    // Runs the timer event by hand, so the result doesn't depend on real time.
    for (int i = 0; i < ticks; ++i) {
        ASSERT_EQ(firstLine(resizer->runEvent(CString("update-timer"))), "");
        CWindowSystem::pumpMessages();
    }
}

void ProductEditorHostTest::TearDown()
{
    // Null when SetUp stopped at an earlier assertion, as TearDown still runs then.
    if (effect)
        closeEffect(effect);
    CWindowSystem::destroyWindow(host);
    VSTTest::TearDown();
}

} // namespace zul::vst_test

#endif
