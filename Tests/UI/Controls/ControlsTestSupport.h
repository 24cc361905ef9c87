#pragma once

// Windows whose root view is a window drag frame (or the error window),
// opened on the window stand-in natively and as real windows under wine,
// with a recorder of the commands the frame's mouse events run. The editor
// has the window opener and closer and the error pop-up's template
// ("ui:win-error-message", its areas filled in colours).

#include "RendererTestSupport.h"

#include <string>
#include <vector>

namespace zul::controls_test {

using windows_test::Attrs;
using windows_test::node;

// Notes "pressed", "moved" and "released" when a view command runs them.
class CCommandRecorder : public CObject {
public:
    static void declareMembers(CClassInfo* info);
    CError* onPressed();
    CError* onMoved();
    CError* onReleased();
    std::vector<std::string> seen;
};

class ControlsTest : public windows_test::RendererTest {
protected:
    void SetUp() override;

    // The commands that note each of the three mouse events.
    static std::vector<CodeNode> recordingCommands();
    // A secondary window "name" of w x h at x, y over the main window
    // "ui.main", whose root view has the given tag and attributes. The main
    // window holds the view "owner", which shows errors.
    std::string openWindow(const char* name, const char* rootTag, Attrs rootAttrs, int x, int y, int width, int height,
                           std::vector<CodeNode> children = {});
    // The three mouse events as the window's routing sends them to a view,
    // the pointer at the screen point x, y.
    CError* press(CView& view, double x, double y);
    CError* move(CView& view, double x, double y);
    CError* release(CView& view, double x, double y);
    CError* cancel(CView& view);
    // The error pop-up that the main window's "owner" view opens through the
    // window opener for the error text (null when none opened).
    CView* showError(const std::string& text, const std::string& title, bool copyAllowed);
    // A mouse message as the system sends it to the renderer's window, the
    // screen point x, y in the window's client coordinates; held gives the
    // buttons down (1: the left one).
    static void sendMouse(CWindowRenderer& renderer, uint32_t message, uintptr_t held, int32_t x, int32_t y);
    // Through the window procedure: the pointer comes to the start point,
    // the left button goes down there and the pointer moves to the end
    // point, each step followed by a render pass (which hands drags the
    // pointer position). The window stays captured.
    void pressAndDrag(CWindowRenderer& renderer, int32_t fromX, int32_t fromY, int32_t toX, int32_t toY);

    CCommandRecorder* recorder = nullptr;

private:
    CError* mouseEvent(CView& view, const char* name, double x, double y);
};

} // namespace zul::controls_test
