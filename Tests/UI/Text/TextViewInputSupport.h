#pragma once

// Text views answering input in an editor tree without a window: the
// renderer at "ui.window" notes what the views ask of it and routes the key
// focus as a window does (blur to the old view, focus to the new one); a
// probe text view notes its pop-up toggles in place of opening windows; a
// probe object receives pop-up results; a probe bar scrolls its text view
// on the wheel. The root view has the renderer's caret timer at
// ".window-renderer.cursor-timer" (3 ticks per second) and the run-time
// template "timer" of core timers.

#include "TextViewTestSupport.h"
#include "UI/KeyCodes.h"
#include "UI/Text/CTextWrapper.h"

#include <string>
#include <vector>

namespace zul::test {

std::string attrsText(const CAttrMap& attrs);

class CInputRenderer : public CHeadlessRenderer {
public:
    static void declareMembers(CClassInfo* info);
    CError* onChangeKeyFocus(CAttrMap& attrs);
    CError* onFocusLost();
    CError* onResetAutoClick();
    CError* onCloseWindow();
    CError* moveFocus(const CString& name, bool isTab);
    CString focusView;
};

class CProbeTextView : public CTextView {
public:
    CError* onPopupToggle(CAttrMap& attrs) override;
    // Notes the key codes instead of acting on them while noteKeys is set.
    CError* onKeyPress(CAttrMap& attrs) override;
    bool noteKeys = false;
    std::vector<int32_t> keys;
    std::vector<std::string> toggles;
    int opened = 0;
};

class CResultProbe : public CObject {
public:
    static void declareMembers(CClassInfo* info);
    CError* onPopupResult(CAttrMap& attrs);
    CError* onCloseWindow();
    int closes = 0;
    std::vector<std::string> results;
};

class CWheelBar : public CView {
public:
    static void declareMembers(CClassInfo* info) { CView::registerMembers(info); }
    CError* onMouseWheel(CAttrMap& attrs) override;
};

class TextViewInputTest : public TextViewTest {
protected:
    void SetUp() override;
    const char* rendererTag() const override { return "test:input-renderer"; }

    CInputRenderer& renderer() const { return *static_cast<CInputRenderer*>(m_renderer); }
    // A text view "text" with solid fonts and the paragraphs as children.
    CTextView* buildView(Attrs attrs, std::vector<std::string> texts, const char* tag = "ui:textview",
                         double scale = 1.0);
    // The y of the middle of paragraph index.
    static double paragraphY(CTextView& view, int32_t index);
    std::string send(CObject& view, const char* event, Attrs attrs = {});
    std::string key(CTextView& view, int32_t code, bool shift = false, bool ctrl = false);
    std::string typeText(CTextView& view, const char* text);
    // The key focus as a click gives it, the caret at the end of paragraph 0.
    std::string focusByClick(CTextView& view);
    std::string click(CTextView& view, double y, bool isDouble = false);
    // Events the view raised, in order (names only).
    std::vector<std::string> heard;
    void listenTo(CObject& view, const char* event);
};

} // namespace zul::test
