/*
 * Builds the window tree that the drag frame and error window tests share, and feeds mouse input
 * into it by two routes. SetUp makes the recorder, the window opener and closer, the templates and
 * then the main window, whose "owner" view opens the error pop-up. One route runs a named event on
 * a view directly, after setting the shared pointer record; the other sends window messages to a
 * renderer's window. On either route, view commands from recordingCommands report to the recorder,
 * which keeps the order in which they ran.
 */
#include "ControlsTestSupport.h"

#include "Core/CClassInfo.h"
#include "Platform/CVisibleWindows.h"
#include "UI/Controls/ControlsCreators.h"
#include "UI/WindowMessages.h"

namespace zul::controls_test {

// The names declared here have to match the run-event texts in recordingCommands, since a command
// reaches its handler by name.
void CCommandRecorder::declareMembers(CClassInfo* info)
{
    CObject::declareMembers(info);
    ZUL_MESSAGE_HANDLER(info, CCommandRecorder, "pressed", onPressed);
    ZUL_MESSAGE_HANDLER(info, CCommandRecorder, "moved", onMoved);
    ZUL_MESSAGE_HANDLER(info, CCommandRecorder, "released", onReleased);
}

// The three handlers append and never clear, so a test that wants only later events must empty the
// list itself. Null means no error, so recording does not make the event fail.
CError* CCommandRecorder::onPressed()
{
    seen.push_back("pressed");
    return nullptr;
}

CError* CCommandRecorder::onMoved()
{
    seen.push_back("moved");
    return nullptr;
}

CError* CCommandRecorder::onReleased()
{
    seen.push_back("released");
    return nullptr;
}

namespace {

void registerControls()
{
    static bool registered = false;
    if (registered)
        return;
    // Set before the tables are registered, so a failure is reported once and the next test does
    // not try the same tags again.
    registered = true;
    static const CCreatorRecord testCreators[] = {
        ZUL_CREATOR("test:command-recorder", CCommandRecorder),
        ZUL_CREATOR_TABLE_END,
    };
    // Other fixtures need the controls' table too, so it goes through the shared once-only helper.
    // The recorder's table belongs to this file, and the flag above is enough for it.
    windows_test::registerCreatorsOnce(kControlsCreators);
    EXPECT_EQ(CCreatorRegistry::registerTable(testCreators), nullptr);
}

// A view of fixed size, placed by its left and top border and filled with one colour given as six
// hex digits. The extra attributes come last; the pop-up's copy area uses them to bind its hidden
// state.
CodeNode area(const char* name, const char* border, int width, int height, const char* rgb,
              std::vector<CodeNode> children = {}, Attrs extra = {})
{
    Attrs attrs = {{"placement", "overlay"},
                   {"alignment-h", "left"},
                   {"alignment-v", "top"},
                   {"outer-border", border},
                   {"width", std::to_string(width)},
                   {"height", std::to_string(height)},
                   {"fill", rgb}};
    attrs.insert(attrs.end(), extra.begin(), extra.end());
    return node("test:fill-view", name, std::move(attrs), std::move(children));
}

// The product's error pop-up, with its areas filled so that a picture shows
// them.
CodeNode errorPopupNode()
{
    CodeNode copyCommand =
        node("ui:view-command", "copy",
             {{"on-event", "mouse-release"}, {"run-event", "copy-to-clipboard"}, {"run-event-target", "^"}});
    CodeNode closeCommand =
        node("ui:view-command", "close",
             {{"on-event", "mouse-release"}, {"run-event", "close-window"}, {"run-event-target", "^"}});
    // Tag and name stay empty because SetUp registers this node as the content of a template. The
    // areas fit the 360 x 160 window: the message spans columns 10 to 349 and rows 10 to 109, and
    // below it copy starts at column 10 and close at 190, both on rows 120 to 149.
    return node("", "",
                {{"is-root-view", "1"},
                 {"title", "Error occured"},
                 {"title-message", "..."},
                 {"is-title-message-encoded", "false"},
                 {"is-copy-to-clipboard-hidden", "false"},
                 {"is-window-draggable", "true"},
                 {"is-intercepting", "true"},
                 {"has-borders", "false"},
                 {"is-fixed-frame", "false"},
                 {"message-view", ".message"},
                 {"width", "360"},
                 {"height", "160"},
                 {"window-alignment", "bottom"},
                 {"constrain-y", "-1"},
                 {"is-popup-window", "1"},
                 {"is-modal-window", "false"}},
                {windows_test::rendererNode({{"popup-deactivated", "false"}, {"deactivate-fps", "30"}}, true),
                 area("message", "L10 T10", 340, 100, "E8E8E0"),
                 area("copy", "L10 T120", 160, 30, "3366CC", {copyCommand},
                      {{"is-hidden", "{*/^ is-copy-to-clipboard-hidden}"}}),
                 area("close", "L190 T120", 160, 30, "CC3333", {closeCommand})});
}

// The target is the recorder's full path, so the same command can be put under a view in any
// window.
CodeNode command(const char* name, const char* onEvent, const char* runEvent)
{
    return node("ui:view-command", name,
                {{"on-event", onEvent}, {"run-event", runEvent}, {"run-event-target", "/ui.recorder"}});
}

} // namespace

void ControlsTest::SetUp()
{
    RendererTest::SetUp();
    // Creators must be known before the first build below, which already uses the recorder's tag.
    registerControls();
    ASSERT_EQ(build(node("test:command-recorder", "recorder", {})), "");
    recorder = dynamic_cast<CCommandRecorder*>(m_root->findObject(CString("ui.recorder")));
    ASSERT_NE(recorder, nullptr);
    ASSERT_EQ(build(node("ui:window-closer", "window-closer", {}), "ui.window-shared-data"), "");
    ASSERT_EQ(build(node("ui:window-opener", "window-opener",
                         {{"timer-tag", "core:timer"}, {"update-fps", "15"}, {"wait-timeout", "5"}}),
                    "ui.window-shared-data"),
              "");
    // The opener's timer-tag names this template, just as the owner view's win-error-message-tag
    // names the one after it. The texts have to stay the same in both places.
    addCodeTemplate(*m_ui, "core:timer", "core:timer", {});
    addCodeTemplate(*m_ui, "ui:win-error-message", "ui:win-error-message", errorPopupNode());
    ASSERT_EQ(
        build(windows_test::windowNode(
            "main", {{"width", "400"}, {"height", "300"}, {"window-alignment", "bottom"}}, {{"is-main-window", "true"}},
            {node("ui:view", "owner", {{"placement", "overlay"}, {"win-error-message-tag", "ui:win-error-message"}})})),
        "");
}

std::vector<CodeNode> ControlsTest::recordingCommands()
{
    return {command("on-press", "mouse-press", "pressed"), command("on-move", "mouse-move", "moved"),
            command("on-release", "mouse-release", "released")};
}

// Returns build's error text, empty on success. The size, position and frame attributes are added
// after the caller's, so rootAttrs should hold only what is special to the test, such as
// "is-window-draggable".
std::string ControlsTest::openWindow(const char* name, const char* rootTag, Attrs rootAttrs, int x, int y, int width,
                                     int height, std::vector<CodeNode> children)
{
    rootAttrs.insert(rootAttrs.end(), {{"width", std::to_string(width)},
                                       {"height", std::to_string(height)},
                                       {"window-alignment", "bottom"},
                                       {"window-x", std::to_string(x)},
                                       {"window-y", std::to_string(y)},
                                       {"is-intercepting", "true"},
                                       {"has-borders", "false"},
                                       {"is-fixed-frame", "false"}});
    return build(windows_test::windowNode(name, std::move(rootAttrs), {{"is-main-window", "false"}},
                                          std::move(children), rootTag),
                 "ui.main");
}

CView* ControlsTest::showError(const std::string& text, const std::string& title, bool copyAllowed)
{
    CView* owner = view("ui.main.owner");
    owner->showErrorText(CString(text.c_str()), CString(title.c_str()), copyAllowed);
    // The view remembers the pop-up by its renderer.
    CObject* renderer = owner->popupName.isEmpty() ? nullptr : m_root->findObject(owner->popupName);
    // The renderer is a child of the pop-up's root view, so its parent is the view wanted. An
    // empty name or a renderer that is no longer found gives null.
    return renderer ? dynamic_cast<CView*>(renderer->parent()) : nullptr;
}

// The point goes both into the shared pointer record and into the event's attributes, and the drag
// position is set equal to the pointer, so a handler finds the same point wherever it looks.
CError* ControlsTest::mouseEvent(CView& view, const char* name, double x, double y)
{
    CWindowSharedData::PointerRecord& pointer = m_sharedData->pointer();
    pointer.x = pointer.dragX = x;
    pointer.y = pointer.dragY = y;
    CAttrMap attrs;
    attrs.findOrInsert("x")->setDouble(x);
    attrs.findOrInsert("y")->setDouble(y);
    return view.runEvent(CString(name), attrs);
}

CError* ControlsTest::press(CView& view, double x, double y)
{
    return mouseEvent(view, "mouse-press", x, y);
}

CError* ControlsTest::move(CView& view, double x, double y)
{
    return mouseEvent(view, "mouse-move", x, y);
}

CError* ControlsTest::release(CView& view, double x, double y)
{
    return mouseEvent(view, "mouse-release", x, y);
}

// Carries no coordinates and leaves the pointer record at the last event's point.
CError* ControlsTest::cancel(CView& view)
{
    return view.runEvent(CString("mouse-cancel"));
}

// The window's rectangle is read anew for each message, because a drag moves it. Its corner is
// taken as the client origin, which fits windows without borders, as openWindow makes them.
void ControlsTest::sendMouse(CWindowRenderer& renderer, uint32_t message, uintptr_t held, int32_t x, int32_t y)
{
    WindowRect rect;
    ASSERT_TRUE(CVisibleWindows::windowRect(renderer.window(), rect));
    const int32_t cx = x - rect.left, cy = y - rect.top;
    // The low 16 bits hold x and the next 16 hold y, each in two's complement so that points left
    // of or above the window survive. For a window at 200, 150 the screen point -200, -200 becomes
    // -400, -350, packed as FE70 and FEA2.
    const intptr_t lParam = intptr_t((uint32_t(uint16_t(cy)) << 16) | uint16_t(cx));
    CVisibleWindows::sendMessage(renderer.window(), message, held, lParam);
}

void ControlsTest::pressAndDrag(CWindowRenderer& renderer, int32_t fromX, int32_t fromY, int32_t toX, int32_t toY)
{
    sendMouse(renderer, WindowMessage::kMouseMove, 0, fromX, fromY);
    ASSERT_EQ(linesOf(renderer.render()), std::vector<std::string>{});
    sendMouse(renderer, WindowMessage::kLeftDown, 1, fromX, fromY);
    sendMouse(renderer, WindowMessage::kMouseMove, 1, toX, toY);
    ASSERT_EQ(linesOf(renderer.render()), std::vector<std::string>{});
    // Repeats the end point after the render pass. If the window has followed the pointer, the
    // client coordinates are new: at -300, -250 the screen point -200, -200 is now 100, 50, the
    // spot first grabbed. The button is still down, so the caller has to send the release.
    sendMouse(renderer, WindowMessage::kMouseMove, 1, toX, toY);
}

} // namespace zul::controls_test
