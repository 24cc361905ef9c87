/*
 * Drives the plug-in editor's windows for tests by sending pointer messages to the window that
 * holds a view. SetUp must have opened the editor before the helpers can look anything up, since
 * they search the editor's object tree. A click goes from a view to its window's renderer, and
 * openFrom then polls until the opener's popupName leads to a window that is on screen. Windows
 * can vanish during a click, so closing is checked by full name in the tree. The spectrum helpers
 * find one live view and run audio until its curve is drawn.
 */
#ifndef _WIN32

#include "EditorPanelsSupport.h"
#include "PointerMessages.h"

#include "Core/CString.h"
#include "Platform/CVisibleWindows.h"
#include "Platform/CWindowSystem.h"
#include "Platform/Posix/CStandInFileDialogs.h"
#include "Platform/Posix/CStandInWindows.h"
#include "Support/PngWriter.h"
#include "UI/CFileDialog.h"
#include "UI/Controls/Spectrum/CSpectrum.h"
#include "UI/Controls/Spectrum/CSpectrumContainer.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Views/CView.h"
#include "UI/Windows/CWindowRenderer.h"

#include <mutex>

namespace zul::vst_test {

namespace {

const char* const kOwnSpectrumSource = "plugin.modMain.modSpectrumHolder.modSpectrum";

} // namespace

void EditorPanels::SetUp()
{
    EqFrameEditor::SetUp();
    // The plug-in library registers the dialogs' window class as it
    // starts; the test program does it once.
    static bool registered = false;
    // Set only after init succeeds, so a failed registration is tried again by the next test
    // instead of being skipped.
    if (!registered) {
        ASSERT_EQ(firstLine(CFileDialog::instance().init(CString("Test Editor Panels "))), "");
        registered = true;
    }
    CStandInFileDialogs::instance().reset();
    ASSERT_TRUE(open());
}

void EditorPanels::TearDown()
{
    CStandInFileDialogs::instance().reset();
    EqFrameEditor::TearDown();
}

CView* EditorPanels::mainView(const std::string& path) const
{
    return dynamic_cast<CView*>(mainObject(path));
}

CView* EditorPanels::viewIn(CWindowRenderer& window, const char* path)
{
    return window.rootView() ? dynamic_cast<CView*>(window.rootView()->findObject(CString(path))) : nullptr;
}

CWindowRenderer* EditorPanels::windowOf(CView& view)
{
    // A view with no rootView is taken to be the root itself, so a window's own root view can be
    // passed too.
    CView* root = view.rootView ? view.rootView : &view;
    return dynamic_cast<CWindowRenderer*>(root->findObject(CString(".window-renderer")));
}

void EditorPanels::clickOn(CView& view, bool right)
{
    CWindowRenderer* window = windowOf(view);
    ASSERT_NE(window, nullptr) << test::text(view.fullName());
    ASSERT_NE(view.area, nullptr);
    // A window that opened a moment ago is laid out by its first pass.
    ASSERT_EQ(firstLine(window->render()), "");
    const CRectD& total = view.area->total();
    // The fraction is cut off: x 10 with width 25 gives 22.5, sent as 22.
    const int x = int(total.x + total.width / 2), y = int(total.y + total.height / 2);
    // Copied before any message is sent, because the name is needed after the window may be gone.
    // The check below only compares the pointer and never follows it.
    const CString name = window->fullName();
    sendTo(*window, kMouseMove, 0, x, y);
    waitFor([] { return true; });
    // A click may close the window it lands in (a chosen row, Close).
    auto alive = [&] { return editor->uiRoot()->findObject(name) == window; };
    if (!alive())
        return;
    sendTo(*window, right ? kRightDown : kLeftDown, right ? kRightButtonFlag : kLeftButtonFlag, x, y);
    if (alive())
        sendTo(*window, right ? kRightUp : kLeftUp, 0, x, y);
    waitFor([] { return true; });
}

CWindowRenderer* EditorPanels::shownPopupOf(CView& opener)
{
    if (opener.popupName.isEmpty())
        return nullptr;
    auto* popup = dynamic_cast<CWindowRenderer*>(opener.findObject(opener.popupName));
    WindowRect rect;
    // The order matters: the window handle is read only once the window is created, and a
    // rectangle of zero width counts as not shown.
    return popup && popup->isWindowCreated() && CVisibleWindows::windowRect(popup->window(), rect) &&
                   rect.right > rect.left
               ? popup
               : nullptr;
}

CWindowRenderer* EditorPanels::openFrom(CView& opener, bool right)
{
    clickOn(opener, right);
    CWindowRenderer* popup = nullptr;
    // Each poll overwrites popup, so after a wait that fails it is null, and that is what the
    // caller gets.
    waitFor([&] { return (popup = shownPopupOf(opener)) != nullptr; });
    if (popup)
        firstLine(popup->render());
    return popup;
}

bool EditorPanels::waitUntilGone(const CString& fullName)
{
    return waitFor([&] { return editor->uiRoot()->findObject(fullName) == nullptr; });
}

CSpectrumContainer* EditorPanels::spectrumContainer() const
{
    return dynamic_cast<CSpectrumContainer*>(
        mainObject("c.eq-frame.eq-parametric.main-container.spectrum-container.switched-view"));
}

CSpectrum* EditorPanels::ownSpectrum() const
{
    CSpectrumContainer* container = spectrumContainer();
    for (int i = 0; container && i < container->childCount(); ++i) {
        auto* view = dynamic_cast<CSpectrum*>(container->childAt(i));
        // The default of 0 rejects a view without an export-slot, as only an explicit -1 passes.
        if (view && !view->isStatic() && view->getAttrInt(CString("export-slot"), 0) == -1 &&
            view->getAttrStringCopy(CString("viz-name")) == kOwnSpectrumSource &&
            view->getAttrStringCopy(CString("group-selector")) == "ui.groupsel")
            return view;
    }
    return nullptr;
}

bool EditorPanels::playUntilSpectrumDrawn()
{
    CSpectrum* view = ownSpectrum();
    CObject* exchange = find("ui.viz-exchange");
    return view && exchange && runAudioUntil([&] {
               // Every poll runs the timer event first, so the state read below is the one after
               // that event.
               firstLine(exchange->runEvent(CString("on-timer")));
               bool held = false;
               for (int32_t k = 0; k < view->heldCount(); ++k)
                   held = held || view->isHeldPresent(k);
               // One present held entry is enough, but the curve must be up to date and have at
               // least 11 points.
               return held && !view->isCurveDirty() && view->curve().count() > 10;
           });
}

void EditorPanels::writePicture(CWindowRenderer& window, const std::string& file)
{
    CLinearBitmap shot;
    ASSERT_TRUE(capture(window, shot));
    EXPECT_TRUE(test::PngWriter::write(shot, file));
}

} // namespace zul::vst_test

#endif
