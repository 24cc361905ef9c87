#pragma once

// Gestures on a scene of four windows, sent as the system's mouse messages
// through the window procedure: a main window with views for each routing
// rule, a secondary window, a helper window and a pop-up window. Views note
// the mouse events they get ("main.a mouse-press").

#include "RendererTestSupport.h"

#include <string>
#include <vector>

namespace zul::windows_test {

// A point of a gesture: the centre of a view (by its name below "ui", moved
// by dx, dy), or a screen point far from every window.
struct Point {
    std::string view;
    int dx = 0;
    int dy = 0;
};

struct Step {
    enum Kind { kPress, kRelease, kDoubleClick, kXButton, kMove, kWheel, kOpenPopup, kJump, kBlock, kCaptureLost };
    Kind kind = kMove;
    int32_t button = 'L';
    Point point;
    // The wheel's step, the system's extended button, or the jump's offset;
    // for kXButton also whether it goes down (1) or up (0) in isDown.
    int value = 0;
    bool isDown = false;
};

inline Point at(const char* view, int dx = 0, int dy = 0)
{
    return Point{view, dx, dy};
}
inline Point outside()
{
    return Point{};
}
inline Step press(int32_t button, Point point)
{
    return Step{Step::kPress, button, std::move(point)};
}
inline Step press(int32_t button, const char* view)
{
    return press(button, at(view));
}
inline Step release(int32_t button, Point point)
{
    return Step{Step::kRelease, button, std::move(point)};
}
inline Step doubleClick(int32_t button, const char* view)
{
    return Step{Step::kDoubleClick, button, at(view)};
}
inline Step xbutton(bool down, int systemButton, const char* view)
{
    return Step{Step::kXButton, 'X', at(view), systemButton, down};
}
inline Step move(Point point)
{
    return Step{Step::kMove, 0, std::move(point)};
}
inline Step wheel(int delta, const char* view)
{
    return Step{Step::kWheel, 0, at(view), delta};
}
// Records the pop-up window as the current pop-up, opened by the view.
inline Step openPopup(const char* opener)
{
    return Step{Step::kOpenPopup, 0, at(opener)};
}
// The view moves the system pointer by offset from its centre and asks for
// the next move to be ignored.
inline Step jump(const char* view, int offset)
{
    return Step{Step::kJump, 0, at(view), offset};
}
// Blocks the window of that root view (modal blocking's mark).
inline Step block(const char* rootView)
{
    return Step{Step::kBlock, 0, at(rootView)};
}

// A window of another program takes the capture (a host dialog, Alt+Tab).
inline Step captureLost()
{
    return Step{Step::kCaptureLost, 0, outside()};
}

// The colour of a probe view once pressed (the others are 0x4060A0 on
// windows of 0x303030).
constexpr uint32_t kPressedFill = 0xFFCC00;

// What the probe views heard since the last clear.
std::vector<std::string>& heard();
// The attributes of the last event a probe view heard that has them:
// "name=value" for x, y, button, delta and the flags, in that order, for
// those present.
std::string& lastAttrs();

class MouseRoutingTest : public RendererTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Clears the capture, the pop-up, the blocking, the key focus, the
    // hover view, the click window and what was heard.
    void resetGesture();
    void perform(const Step& step);
    // The screen point of a gesture point.
    void screenPoint(const Point& point, int32_t& x, int32_t& y);
    // A message as the system sends it: to the window with the capture,
    // else to the window under the point (none: nothing happens).
    void sendMouse(uint32_t message, uintptr_t wParam, int32_t x, int32_t y);
    std::string keyFocusName() const;
    // A second editor in a tree of its own: its main window "other" at
    // 1400, 100 with the view "v" at 10, 10 (60 x 40). Destroyed with the
    // test.
    void buildOtherEditor();
    static std::string shortName(const CObject* object);

    uintptr_t m_held = 0;
    // A window of no editor.
    WindowHandle m_stranger = nullptr;
    CObject* m_otherEditor = nullptr;
};

} // namespace zul::windows_test
