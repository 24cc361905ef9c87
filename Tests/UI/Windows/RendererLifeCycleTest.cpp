/*
 * Checks a window renderer from its registered handlers, through the lookups it makes at start-up,
 * to its destruction. Apart from the handler check, the tests describe small trees in code, build
 * them through the fixture and compare the first error line, where an empty string means success.
 * They then fetch the renderer by its path and ask what it found. The fixture's set-up has to
 * register the creators and build "ui" first.
 */
#include "RendererTestSupport.h"

#include "Core/CCreatorRegistry.h"

#include <thread>

namespace zul::windows_test {
namespace {

// The order matters: the first two names are attribute handlers and the rest are message handlers,
// so the handler test starts its message loop at index 2.
const char* const kMemberNames[] = {"x",
                                    "y",
                                    "activate-window",
                                    "auto-click-timer",
                                    "change-key-focus",
                                    "close-app",
                                    "close-window",
                                    "constrain-window",
                                    "content-ready",
                                    "deactivate-timer",
                                    "deactivate-window",
                                    "focus-lost",
                                    "key-press",
                                    "key-release",
                                    "mouse-button",
                                    "mouse-button-reset",
                                    "mouse-exit",
                                    "mouse-move",
                                    "mouse-wheel",
                                    "mouse-xbutton",
                                    "paint",
                                    "perform-close-window",
                                    "popup-changed",
                                    "popup-close",
                                    "popup-position-timer",
                                    "render-timer",
                                    "reset-auto-click",
                                    "update-window-bounds",
                                    "update-window-origin",
                                    "winpos-store-timer"};

// The fixed attributes go in front of the caller's. With the root named "w", a renderer from
// rendererNode is found at "ui.w.window" under the default parent.
CodeNode rootWith(CodeNode renderer, Attrs attrs = {})
{
    attrs.insert(attrs.begin(), {{"is-root-view", "1"}, {"width", "0"}, {"height", "0"}});
    return node("ui:view", "w", std::move(attrs), {std::move(renderer)});
}

TEST_F(RendererTest, TheTableHasTheBaseEntryThenTheTwentyNineNames)
{
    const CClassInfo* info = CCreatorRegistry::find(CString("ui:window-renderer"))->classInfo;
    EXPECT_NE(info->findMessageHandler(CString("release-child-bridged")), nullptr);
    EXPECT_NE(info->findAttrHandler(CString("x")), nullptr);
    EXPECT_NE(info->findAttrHandler(CString("y")), nullptr);
    for (size_t i = 2; i < sizeof(kMemberNames) / sizeof(*kMemberNames); ++i)
        EXPECT_NE(info->findMessageHandler(CString(kMemberNames[i])), nullptr) << kMemberNames[i];
    // The 30 listed names and "release-child-bridged" make 31: 2 attributes and 29 messages. The
    // lookups above only prove that names exist; this total also fails when a handler is added
    // without being listed.
    EXPECT_EQ(info->messageHandlers().count() + info->attrHandlers().count(), 31);
}

TEST_F(RendererTest, InitFindsItsRootViewSectorMapAndBridge)
{
    ASSERT_EQ(build(rootWith(rendererNode({}), {{"constrain-y", "-1"}})), "");
    CWindowRenderer* made = renderer("ui.w");
    EXPECT_EQ(textOf(view("ui.w")->getAttrStringCopy(CString("window"))), "ui.w.window");
    EXPECT_EQ(made->rootView(), view("ui.w"));
    EXPECT_EQ(made->sectorMap(), view("ui.w")->sectorMap);
    EXPECT_EQ(made->constrainY(), -1);
    for (const char* name : {"mouse-button-reset", "popup-position-timer"})
        EXPECT_EQ(made->runEvent(CString(name)), nullptr) << name;

    EXPECT_EQ(build(node("core:object", "plain", {}, {rendererNode({})})), "Unable to find root view.");
    // A root view exists here, but the renderer hangs under "inner", which is not marked as one,
    // so the expected complaint is about the sector map instead.
    EXPECT_EQ(build(node("ui:view", "r", {{"is-root-view", "1"}}, {node("ui:view", "inner", {}, {rendererNode({})})})),
              "Unable to find sector map.");
    // The bridge "ui" was made on the test's own thread, and a build from another thread is
    // refused. The join comes before the string is read, so the two threads never touch it at
    // once.
    std::string fromOtherThread;
    std::thread other([&] { fromOtherThread = build(rootWith(rendererNode({})), "ui"); });
    other.join();
    EXPECT_EQ(fromOtherThread, "Unable to locate a suitable event bridge.");
}

// Which timer children a renderer looks up, and what a missing or mistyped
// one does.
TEST_F(RendererTest, TimersAreFoundAsTheWindowNeedsThem)
{
    // The two flags are compared only when error is empty; in rows that expect an error they have
    // no effect.
    struct Row {
        const char* what;
        Attrs rootAttrs;
        std::vector<CodeNode> timers;
        std::string error;
        bool autoClick;
        bool deactivate;
    };
    const CodeNode render = node("core:timer", "render-timer", {});
    const CodeNode autoClick = node("core:timer", "auto-click-timer", {});
    const CodeNode deactivate = node("core:timer", "deactivate-timer", {});
    // Having the timer child is not enough. With auto-click-timer in the tree, a missing timeout
    // or "0" still leaves autoClickTimer() null, while "0.1" gets it found. A deactivate-timer
    // counts only for a pop-up, where its absence is an error.
    const Row rows[] = {
        {"no auto-click timeout", {}, {render, autoClick}, "", false, false},
        {"auto-click timeout 0", {{"auto-click-timeout", "0"}}, {render, autoClick}, "", false, false},
        {"auto-click timeout 0.1", {{"auto-click-timeout", "0.1"}}, {render, autoClick}, "", true, false},
        {"a secondary window with a deactivate timer", {}, {render, deactivate}, "", false, false},
        {"a pop-up", {{"is-popup-window", "1"}}, {render, deactivate}, "", false, true},
        {"a pop-up without deactivate timer",
         {{"is-popup-window", "1"}},
         {render},
         "Unable to find object '.deactivate-timer' ('ui.w.window.deactivate-timer')",
         false,
         false},
        {"no render timer",
         {},
         {autoClick},
         "Unable to find object '.render-timer' ('ui.w.window.render-timer')",
         false,
         false},
        {"a render timer of another class",
         {},
         {node("core:object", "render-timer", {})},
         "Incompatible type of object '.render-timer' ('ui.w.window.render-timer')",
         false,
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_EQ(build(rootWith(node("ui:window-renderer", "window", {}, row.timers), row.rootAttrs)), row.error);
        CWindowRenderer* made = renderer("ui.w");
        if (row.error.empty()) {
            EXPECT_NE(made->renderTimer(), nullptr);
            EXPECT_EQ(made->autoClickTimer() != nullptr, row.autoClick);
            EXPECT_EQ(made->deactivateTimer() != nullptr, row.deactivate);
        }
        // The rows share the name "w", so the tree must go before the next build. Failing rows
        // come here too, which relies on the root view staying in the tree after a failed build.
        view("ui.w")->destroyTree();
    }
}

TEST_F(RendererTest, RemovalUnregistersAndDestroysTheWindow)
{
    ASSERT_EQ(build(windowNode("w", {{"width", "300"}, {"height", "200"}, {"window-alignment", "bottom"}},
                               {{"is-main-window", "true"}})),
              "");
    CWindowRenderer* made = renderer("ui.w");
    ASSERT_TRUE(made->isWindowCreated());
    // The handle is copied out first, because made dangles once the tree is destroyed.
    const WindowHandle window = made->window();
    EXPECT_EQ(m_sharedData->renderers().count(), 1);
    view("ui.w")->destroyTree();
    EXPECT_EQ(m_sharedData->renderers().count(), 0);
    EXPECT_EQ(CWindowSystem::userData(window), nullptr) << "the window is gone";
}

} // namespace
} // namespace zul::windows_test
