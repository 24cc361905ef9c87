#pragma once

// A window as pop-ups, the pointer and drags see it: a renderer at
// "ui.test-window" that records the window messages views send it and
// takes the ignored pointer move, a recording window closer at "ui.closer"
// and the global settings at "ui.global-settings".

#include "UI/Views/CGlobalSettings.h"
#include "ViewsTestSupport.h"

#include <string>
#include <vector>

namespace zul::views_test {

class CTestWindow : public CHeadlessRenderer {
public:
    static void declareMembers(CClassInfo* info);
    WindowHandle windowHandle() const override { return created ? reinterpret_cast<WindowHandle>(0x4711) : nullptr; }
    CError* publishWindowPosition() override;
    CError* onCloseWindow();
    CError* onPopupClose();
    CError* onUpdateWindowOrigin();
    CError* onMouseMove();

    bool created = true;
    // A close of its window that one of its views refuses: the window stays.
    bool refusesClose = false;
    int handledMoves = 0;
    int publishes = 0;
};

// Records the answers to its close requests: event, queue-id, window.
class CRecordingCloser : public CObject {
public:
    static void declareMembers(CClassInfo* info);
    CError* onConfirm(CAttrMap& attrs);
    CError* onDeny(CAttrMap& attrs);
    std::vector<std::string> answers;
};

class WindowAccessTest : public ViewsTest {
protected:
    void SetUp() override;
    // A root view of the test window, 800 x height.
    CodeNode windowRoot(std::vector<CodeNode> children, const char* height = "400");
    // Resets the stand-in pointer; false where the pointer is the system's.
    static bool resetStandInPointer();

    CTestWindow* m_window = nullptr;
    CRecordingCloser* m_closer = nullptr;
    CGlobalSettings* m_settings = nullptr;
};

} // namespace zul::views_test
