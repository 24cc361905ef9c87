#include "TextViewInputSupport.h"

#include "Core/CCoreCreators.h"
#include "Core/CTimerClass.h"
#include "UI/CWindowClass.h"

namespace zul::test {

namespace {

// Notes the events it is subscribed to in the fixture's list.
class CEventNoter : public CObject {
public:
    static void declareMembers(CClassInfo* info)
    {
        CObject::declareMembers(info);
        // The name "note" has to match the procedure name that listenTo passes when it subscribes
        // this object.
        ZUL_MESSAGE_ATTRS_HANDLER(info, CEventNoter, "note", onNote);
    }
    CError* onNote(CAttrMap& attrs)
    {
        std::string line = text(attrs.textAt("event-name"));
        // The array fixes the order in the line, as in "editbox-text-changed text=Gainxy
        // is-cancelled=0"; an attribute the event does not carry leaves no trace.
        for (const char* name : {"text", "is-cancelled"}) {
            if (attrs.findValue(CString(name)))
                line += std::string(" ") + name + "=" + text(attrs.textAt(name));
        }
        if (heard)
            heard->push_back(line);
        return nullptr;
    }
    // Points at the fixture's list without owning it. While it is null, events are dropped.
    std::vector<std::string>* heard = nullptr;
};

// Destroys the text view "ui.root.text" when its message "destroy" runs.
class CViewDestroyer : public CObject {
public:
    static void declareMembers(CClassInfo* info)
    {
        CObject::declareMembers(info);
        ZUL_MESSAGE_HANDLER(info, CViewDestroyer, "destroy", onDestroy);
    }
    CError* onDestroy()
    {
        // Looked up when the message runs, so a message that comes after the view has gone does
        // nothing.
        if (CObject* view = findObject(CString("ui.root.text")))
            view->destroyTree();
        return nullptr;
    }
};

} // namespace

// Joins the attributes as key=value with single spaces, in the map's iteration order. The routing
// keys are skipped so that an expected string holds the payload alone.
std::string attrsText(const CAttrMap& attrs)
{
    std::string line;
    for (auto it = attrs.begin(); it != attrs.end(); ++it) {
        const std::string key = text(it.key());
        if (key == "sender" || key == "event-name" || key == "listener" || key == "listener-id" ||
            key == "listener-proc" || key == "source")
            continue;
        if (!line.empty())
            line += " ";
        line += key + "=" + text(attrs.textAt(key.c_str()));
    }
    return line;
}

void CInputRenderer::declareMembers(CClassInfo* info)
{
    CHeadlessRenderer::declareMembers(info);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CInputRenderer, "change-key-focus", onChangeKeyFocus);
    ZUL_MESSAGE_HANDLER(info, CInputRenderer, "focus-lost", onFocusLost);
    ZUL_MESSAGE_HANDLER(info, CInputRenderer, "reset-auto-click", onResetAutoClick);
    ZUL_MESSAGE_HANDLER(info, CInputRenderer, "close-window", onCloseWindow);
}

// Blurs the old view before the new one is focused. An error from the blur stops the move with no
// view focused, and an empty or unknown name ends it after the blur without an error.
CError* CInputRenderer::moveFocus(const CString& name, bool isTab)
{
    if (CObject* old = focusView.isEmpty() ? nullptr : findObject(focusView)) {
        // Cleared before the blur runs, so a handler that asks for another focus change meanwhile
        // does not blur the same view twice.
        focusView = CString();
        if (CError* error = old->runEvent(CString("blur")))
            return error;
    }
    CObject* next = name.isEmpty() ? nullptr : findObject(name);
    if (!next)
        return nullptr;
    // Set before the focus event, so its handlers already find the new view recorded here.
    focusView = name;
    CAttrMap attrs;
    attrs.findOrInsert("is-tab")->setInt(isTab ? 1 : 0);
    return next->runEvent(CString("focus"), attrs);
}

CError* CInputRenderer::onChangeKeyFocus(CAttrMap& attrs)
{
    // Recorded before the focus moves, so messages sent by the blur and focus handlers come later
    // in the list.
    messages.push_back("change-key-focus " + text(attrs.textAt("key-focus-view")) + " " + text(attrs.textAt("is-tab")));
    return moveFocus(attrs.textAt("key-focus-view"), attrs.boolAt("is-tab"));
}

CError* CInputRenderer::onFocusLost()
{
    messages.push_back("focus-lost");
    return moveFocus(CString(), false);
}

CError* CInputRenderer::onResetAutoClick()
{
    messages.push_back("reset-auto-click");
    return nullptr;
}

CError* CInputRenderer::onCloseWindow()
{
    messages.push_back("close-window");
    return nullptr;
}

// An open sub-list closes on the next toggle; a toggle with a tag opens one.
CError* CProbeTextView::onPopupToggle(CAttrMap& attrs)
{
    // Tested before the tag: a toggle that carries a tag while a sub-list is open just closes it,
    // and opening takes another toggle.
    if (!popupName.isEmpty()) {
        toggles.push_back("close " + text(popupName));
        popupName = CString();
        return nullptr;
    }
    if (attrs.textAt("popup-tag").isEmpty())
        return nullptr;
    toggles.push_back("open " + attrsText(attrs));
    popupName = CString("sub-list-");
    // The counter is not reset by a close, so the names run sub-list-1, sub-list-2 and so on.
    popupName.append(CString::fromInt(++opened));
    return nullptr;
}

CError* CProbeTextView::onKeyPress(CAttrMap& attrs)
{
    if (!noteKeys)
        return CTextView::onKeyPress(attrs);
    keys.push_back(attrs.intAt("keycode"));
    return nullptr;
}

void CResultProbe::declareMembers(CClassInfo* info)
{
    CObject::declareMembers(info);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CResultProbe, "popup-result", onPopupResult);
    ZUL_MESSAGE_HANDLER(info, CResultProbe, "close-window", onCloseWindow);
}

CError* CResultProbe::onCloseWindow()
{
    ++closes;
    return nullptr;
}

CError* CResultProbe::onPopupResult(CAttrMap& attrs)
{
    results.push_back(attrsText(attrs));
    return nullptr;
}

// Each wheel step down scrolls the text view (the bar's grandparent) by a
// tenth of its height.
CError* CWheelBar::onMouseWheel(CAttrMap& attrs)
{
    // The bar has to sit two levels below the view it scrolls, as in text, scroller-v, bar.
    auto* view = dynamic_cast<CView*>(parent()->parent());
    // With offset 0 and delta -1 this gives 0 + 0.1 = 0.1, so a step down raises the offset.
    const double offset = view->getAttrDouble(CString("offset-y"), 0) - 0.1 * attrs.doubleAt("delta");
    return view->setAttrDouble(CString("offset-y"), offset, true);
}

void TextViewInputTest::SetUp()
{
    static bool registered = false;
    if (!registered) {
        registered = true;
        static const CCreatorRecord creators[] = {
            ZUL_CREATOR("test:input-renderer", CInputRenderer),
            ZUL_CREATOR("test:probe-textview", CProbeTextView),
            ZUL_CREATOR("test:result-probe", CResultProbe),
            ZUL_CREATOR("test:wheel-bar", CWheelBar),
            ZUL_CREATOR("test:event-noter", CEventNoter),
            ZUL_CREATOR("test:view-destroyer", CViewDestroyer),
            ZUL_CREATOR_TABLE_END,
        };
        EXPECT_EQ(CCreatorRegistry::registerTable(creators), nullptr);
        delete CTimerClass::instance().init(CString("Test Text "));
        delete CWindowClass::instance().init(CString("Test Text "));
    }
    // The creators must be registered by now, because rendererTag names a class from the table
    // above.
    TextViewTest::SetUp();
    // Tests with several rows call SetUp again on the same fixture object, so the events of the
    // row before have to go.
    heard.clear();
}

CTextView* TextViewInputTest::buildView(Attrs attrs, std::vector<std::string> texts, const char* tag, double scale)
{
    Attrs all{{"placement", "overlay"}, {"alignment-h", "left"},    {"alignment-v", "top"},     {"width", "200"},
              {"height", "200"},        {"text-alignment", "left"}, {"text-alignment-v", "top"}};
    // The caller's attributes follow the defaults, and for a repeated name the later value counts:
    // a height of 20 replaces the 200 above.
    all.insert(all.end(), attrs.begin(), attrs.end());
    std::vector<CodeNode> children;
    for (const std::string& t : texts)
        children.push_back(textNode("ui:textview-p", "p", {{"content", t}}));
    addCodeTemplate(*m_ui, "timer", "core:timer", textNode("core:timer", "", {}));
    const std::string built = buildRoot(
        {textNode("core:object", "window-renderer", {}, {textNode("core:timer", "cursor-timer", {{"fps", "3"}})}),
         textNode(tag, "text", all, std::move(children))},
        256, 256, scale);
    // ASSERT cannot be used in a function that returns a value, so a failed build is reported here
    // and the null check below keeps the rest from running on it.
    EXPECT_EQ(built, "");
    CTextView* view = text();
    if (view)
        useSolidFonts(*view, scale);
    return view;
}

double TextViewInputTest::paragraphY(CTextView& view, int32_t index)
{
    const CTextParagraph& paragraph = view.wrapper->getParagraph(index);
    return paragraph.top + paragraph.height / 2;
}

std::string TextViewInputTest::send(CObject& view, const char* event, Attrs attrs)
{
    CAttrMap map;
    for (const auto& [name, value] : attrs)
        map.findOrInsert(CString(name.c_str()))->setFromCString(CString(value.c_str()));
    return firstLine(view.runEvent(CString(event), map));
}

std::string TextViewInputTest::key(CTextView& view, int32_t code, bool shift, bool ctrl)
{
    return send(view, "key-press",
                {{"keycode", std::to_string(code)}, {"is-shift", shift ? "1" : "0"}, {"is-ctrl", ctrl ? "1" : "0"}});
}

// Sends one key press per byte, so the text should be ASCII. The cast keeps bytes above 127 from
// turning into negative key codes.
std::string TextViewInputTest::typeText(CTextView& view, const char* typed)
{
    for (const char* c = typed; *c; ++c) {
        const std::string line = key(view, static_cast<unsigned char>(*c));
        if (!line.empty())
            return line;
    }
    return "";
}

// Sends move, press and release at x 5. With isDouble it sends just the second click of the pair,
// so the caller makes the first one.
std::string TextViewInputTest::click(CTextView& view, double y, bool isDouble)
{
    const std::string x = "5";
    const std::string yText = number(y);
    std::string line = send(view, "mouse-move", {{"x", x}, {"y", yText}, {"is-button-l", "0"}});
    if (line.empty())
        line = send(view, "mouse-press", {{"x", x}, {"y", yText}, {"is-double-click", isDouble ? "1" : "0"}});
    if (line.empty())
        line = send(view, "mouse-release", {{"x", x}, {"y", yText}});
    return line;
}

std::string TextViewInputTest::focusByClick(CTextView& view)
{
    std::string line = firstLine(view.requestKeyFocus(view.fullName(), false));
    if (line.empty())
        line = click(view, paragraphY(view, 0));
    // The click at x 5 lands near the start of the line, so End is needed to bring the caret
    // behind the text.
    if (line.empty())
        line = key(view, KeyCode::kEnd);
    return line;
}

// One noter serves the whole tree and is made on first use, so events of several views end up in
// one list without the view's name.
void TextViewInputTest::listenTo(CObject& view, const char* event)
{
    auto* noter = dynamic_cast<CEventNoter*>(m_root->findObject(CString("ui.noter")));
    if (!noter) {
        noter = dynamic_cast<CEventNoter*>(addObject(*m_ui, "test:event-noter", "noter"));
        noter->heard = &heard;
    }
    noter->listenObject(view.fullName(), CString(event), CString("note"));
}

} // namespace zul::test
