#pragma once

// An editor with the window opener and closer under the shared data, the
// run-time templates the opener makes (a pop-up window "test-popup" and a
// plain object "test-plain") and a main window "ui.main" with the views
// "button", "other" and the focusable "field". What the views and the main
// renderer hear goes to popupHeard(), in order.

#include "RendererTestSupport.h"
#include "UI/Views/CWindowOpener.h"

#include <string>
#include <vector>

namespace zul::windows_test {

std::vector<std::string>& popupHeard();

// A view that fills itself with its "fill", notes its pop-up events,
// confirms or denies every close as told, and fails "popup-created" while
// told so.
class CNotingView : public CFillView {
public:
    static void declareMembers(CClassInfo* info) { CView::registerMembers(info); }
    CError* onPopupCreated(CAttrMap& attrs) override;
    CError* onPopupClosed() override;
    CError* onPreCloseWindow(CAttrMap& attrs) override;
    static bool deniesClose;
    static bool failsCreated;
};

// A renderer that notes "popup-changed" and "mouse-button-reset".
class CNotingRenderer : public CWindowRenderer {
public:
    CError* onPopupChanged(CAttrMap& attrs) override;
    CError* onMouseButtonReset() override;
};

class PopupWindows : public RendererTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Before the main window is built: a host window for it to sit in, or
    // none for a stand-alone main window.
    virtual WindowHandle makeHost() { return nullptr; }
    // A plain top-level window at (120, 90), 500 x 400, as a host's.
    static WindowHandle makeTopLevelHost();
    // The message loop for about that long: paints, activation and the
    // timers' ticks.
    static void pumpFor(int milliseconds);

    // Runs "popup-toggle" with that "popup-tag" on the view; the first error
    // line.
    std::string toggle(const std::string& viewPath, const char* tag, Attrs extra = {});
    // Asks the opener directly for a plain object under the view.
    std::string request(const std::string& viewPath, const char* tag, const char* name, const char* waitFor,
                        bool showErrors = false);
    // One tick of the opener's update timer (none: nothing happens).
    std::string tick();
    std::string run(const std::string& rootPath, const char* event);
    bool exists(const std::string& path) const { return m_root->findObject(CString(path.c_str())) != nullptr; }
    std::string popupWindow() const;
    // A window of the size of the pop-ups inside the view at parentPath.
    std::string secondaryWindow(const char* name, const char* parentPath);

    CWindowOpener* m_opener = nullptr;
    WindowHandle m_host = nullptr;
    double m_savedClock = 0;
};

} // namespace zul::windows_test
