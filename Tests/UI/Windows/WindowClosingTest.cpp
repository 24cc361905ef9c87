/*
 * Exercises how windows of the view tree open, ask before closing, close, and keep the record of
 * the current pop-up. The tests build windows whose root views note every question in one shared
 * list and confirm at once, then run events on a renderer found by its root view's path and
 * compare the list. A close destroys the system window during the event, but its views leave the
 * tree when messages are pumped, so handles are checked before pumpMessages and tree lookups after
 * it. The window closer has to exist before a window is asked to close.
 */
#include "Platform/CVisibleWindows.h"
#include "Platform/CWindowSystem.h"
#include "RendererTestSupport.h"
#include "UI/Views/CWindowCloser.h"

namespace zul::windows_test {
namespace {

// The order in which root views were asked and openers were told.
std::vector<std::string>& closingsHeard()
{
    // The views are created from tags and cannot be handed a list by the test, so they share this
    // one; SetUp empties it, and a test with several steps clears it in between.
    static std::vector<std::string> entries;
    return entries;
}

// A root view that confirms every close at once and notes what it hears.
class CClosingView : public CView {
public:
    static void declareMembers(CClassInfo* info) { CView::registerMembers(info); }
    // Answers from inside the question: the reply repeats the queue id it was given, names this
    // view as the window, and goes to the closer whose path came with the attributes. The
    // confirmation therefore reaches the closer before this call has returned, and an error from
    // it is passed back to the asker.
    CError* onPreCloseWindow(CAttrMap& attrs) override
    {
        closingsHeard().push_back("asked " + textOf(fullName()));
        CAttrMap reply;
        reply.findOrInsert(CString("queue-id"))->setInt(attrs.findOrInsert("queue-id")->intForm());
        reply.findOrInsert(CString("window"))->setFromCString(fullName());
        CObject* closer = findObject(*attrs.findOrInsert("window-closer")->readString());
        return closer->runEvent(CString("confirm-close-window"), reply);
    }
    // Runs on the view that opened the pop-up, so the noted name is the opener's and not that of
    // the pop-up that closed.
    CError* onPopupClosed() override
    {
        closingsHeard().push_back("popup-closed " + textOf(fullName()));
        return nullptr;
    }
};

// A renderer that keeps the pointer maps it is given.
class CRecordingRenderer : public CWindowRenderer {
public:
    // Does not call the base class, so the move is recorded and goes no further.
    CError* onMouseMove(CAttrMap& attrs) override
    {
        moves.push_back({attrs.findOrInsert("x")->doubleForm(), attrs.findOrInsert("y")->doubleForm()});
        return nullptr;
    }
    CError* onMouseWheel(CAttrMap& attrs) override
    {
        wheelSteps.push_back(attrs.findOrInsert("delta")->intForm());
        // Tests that the two entries are present, not what they hold, and reflects the latest
        // wheel event alone.
        wheelFlags = attrs.findValue(CString("is-button-l")) && attrs.findValue(CString("is-shift"));
        return nullptr;
    }
    std::vector<std::pair<double, double>> moves;
    std::vector<int32_t> wheelSteps;
    bool wheelFlags = false;
};

class WindowClosing : public RendererTest {
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        // The creator registry outlives a single test, so the table is registered once per
        // process, by whichever test of this fixture runs first.
        static bool registered = false;
        if (!registered) {
            registered = true;
            static const CCreatorRecord creators[] = {
                ZUL_CREATOR("test:closing-view", CClosingView),
                {"test:recording-renderer", &createObjectOf<CRecordingRenderer>, &CWindowRenderer::declareMembers},
                ZUL_CREATOR_TABLE_END};
            ASSERT_EQ(CCreatorRegistry::registerTable(creators), nullptr);
        }
        closingsHeard().clear();
        ASSERT_EQ(build(node("ui:window-closer", "window-closer", {}), "ui.window-shared-data"), "");
    }
    // A window of 300 x 200 whose root view closes when asked.
    std::string window(const char* name, Attrs rootAttrs, Attrs rendererAttrs = {}, const char* parent = "ui")
    {
        // The size and alignment go after the attributes the caller passed; an empty result means
        // that the window was built without an error.
        rootAttrs.insert(rootAttrs.end(), {{"width", "300"}, {"height", "200"}, {"window-alignment", "bottom"}});
        return build(windowNode(name, std::move(rootAttrs), std::move(rendererAttrs), {}, "test:closing-view"), parent);
    }
    // Returns the first line of the error, or an empty string when there was none. The path must
    // name a root view that has a renderer, since the result of the lookup is used unchecked.
    std::string run(const std::string& rootPath, const char* event)
    {
        std::vector<std::string> lines = linesOf(renderer(rootPath)->runEvent(CString(event)));
        return lines.empty() ? "" : lines[0];
    }
    std::string popupChanged(const std::string& rendererRoot, const char* opener, const char* popup)
    {
        CAttrMap attrs;
        attrs.findOrInsert(CString("opener"))->setFromCString(CString(opener));
        attrs.findOrInsert(CString("popup"))->setFromCString(CString(popup));
        std::vector<std::string> lines = linesOf(renderer(rendererRoot)->runEvent(CString("popup-changed"), attrs));
        return lines.empty() ? "" : lines[0];
    }
    std::string popupWindow() const
    {
        CWindowRendererBase* popup = m_sharedData->getPopupWindow();
        return popup ? textOf(popup->fullName()) : "";
    }
    // Asks the system instead of the renderer, so it can show that a window is really gone after
    // the renderer has dropped its handle. A null handle counts as not existing.
    static bool exists(WindowHandle window)
    {
        WindowRect rect;
        return window && CVisibleWindows::windowRect(window, rect);
    }
};

TEST_F(WindowClosing, ContentReadyOpensAndDrawsOnlyAWindowThatCanBeMade)
{
    // A width of 0 keeps the window from being made, yet the build reports no error; the renderer
    // waits without having drawn a pass.
    ASSERT_EQ(build(windowNode("early", {{"width", "0"}, {"height", "200"}, {"window-alignment", "bottom"}},
                               {{"is-main-window", "true"}})),
              "");
    CWindowRenderer* early = renderer("ui.early");
    EXPECT_FALSE(early->isWindowCreated());
    EXPECT_EQ(early->renderPassCount(), 0);
    // With a usable size of 300 x 200, the same event that reports ready content now makes the
    // window and draws the first pass.
    resizeRoot("ui.early", 300, 200);
    EXPECT_EQ(run("ui.early", "content-ready"), "");
    EXPECT_TRUE(early->isWindowCreated());
    EXPECT_EQ(early->renderPassCount(), 1);
    EXPECT_EQ(run("ui.early", "content-ready"), "");
    EXPECT_EQ(early->renderPassCount(), 2) << "an open window is drawn again";
}

// The new window's views learn where the pointer is, as if it had moved; the
// host's wheel is a step of -1 below zero and +1 otherwise, with the stored
// pointer and the buttons and modifiers of now.
TEST_F(WindowClosing, OpeningReplaysThePointerAndTheHostsWheelIsAStep)
{
    // Has to be set before the build, because the replayed move is sent while the window opens.
    m_sharedData->pointer().x = 150;
    m_sharedData->pointer().y = 120;
    CodeNode recording = rendererNode({{"is-main-window", "true"}});
    recording.tag = "test:recording-renderer";
    ASSERT_EQ(build(node("ui:view", "main",
                         {{"is-root-view", "1"}, {"width", "300"}, {"height", "200"}, {"window-alignment", "bottom"}},
                         {recording})),
              "");
    auto* made = dynamic_cast<CRecordingRenderer*>(renderer("ui.main"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->moves, (std::vector<std::pair<double, double>>{{150, 120}}));
    EXPECT_EQ(made->onEditorWheel(true), 1);
    EXPECT_EQ(made->onEditorWheel(false), 1);
    EXPECT_EQ(made->wheelSteps, (std::vector<int32_t>{-1, 1}));
    EXPECT_TRUE(made->wheelFlags);
}

// The closing window and every window inside it are asked, modal windows
// first and each group newest first; the close destroys the window at once
// and its tree through the event bridge.
TEST_F(WindowClosing, CloseWindowAsksEveryWindowInsideAndThenCloses)
{
    ASSERT_EQ(window("main", {{"is-modal-window", "false"}}, {{"is-main-window", "true"}}), "");
    ASSERT_EQ(window("inner", {{"is-modal-window", "false"}}, {}, "ui.main"), "");
    ASSERT_EQ(window("dialog", {{"is-modal-window", "true"}}, {}, "ui.main"), "");
    ASSERT_EQ(window("other", {{"is-modal-window", "false"}}, {{"is-main-window", "true"}}), "");
    // Taken before the close, since the renderer gives up its handle when the window is destroyed.
    const WindowHandle mainWindow = renderer("ui.main")->window();
    EXPECT_EQ(run("ui.main", "close-window"), "");
    // "dialog" comes first as the modal one, then "inner", which is newer than "main". "other"
    // lies outside the closing window and is not asked.
    EXPECT_EQ(closingsHeard(),
              (std::vector<std::string>{"asked ui.main.dialog", "asked ui.main.inner", "asked ui.main"}));
    EXPECT_FALSE(renderer("ui.main")->isWindowCreated());
    EXPECT_FALSE(exists(mainWindow));
    // The views are still in the tree up to here, which is why renderer("ui.main") could be used
    // above; pumping delivers their destruction and leaves the renderer of "other" as the one
    // remaining.
    CWindowSystem::pumpMessages();
    EXPECT_EQ(m_root->findObject(CString("ui.main")), nullptr);
    EXPECT_NE(renderer("ui.other"), nullptr);
    EXPECT_EQ(m_sharedData->renderers().count(), 1);
}

TEST_F(WindowClosing, CloseAppClosesOnlyAStandAloneMainWindow)
{
    const WindowHandle host = CVisibleWindows::createWindow(
        u"Test Windows UIWindow", u"Host", CVisibleWindows::kStylePopup, WindowRect{0, 0, 800, 600}, nullptr);
    // Set before the build, so that the main window is made as a child of the host. In that state
    // "close-app" returns no error but asks nobody and leaves the window open.
    ASSERT_EQ(linesOf(m_root->setAttrPtr(CString("ParentWindow"), host, true)), std::vector<std::string>{});
    ASSERT_EQ(window("plugin", {{"is-modal-window", "false"}}, {{"is-main-window", "true"}}), "");
    ASSERT_TRUE(renderer("ui.plugin")->isChildWindow());
    EXPECT_EQ(run("ui.plugin", "close-app"), "");
    EXPECT_TRUE(closingsHeard().empty());
    EXPECT_TRUE(renderer("ui.plugin")->isWindowCreated());

    ASSERT_EQ(linesOf(m_root->setAttrPtr(CString("ParentWindow"), nullptr, true)), std::vector<std::string>{});
    m_root->findObject(CString("ui.plugin"))->destroyTree();
    ASSERT_EQ(window("alone", {{"is-modal-window", "false"}}, {{"is-main-window", "true"}}), "");
    ASSERT_EQ(window("popup", {{"is-modal-window", "false"}}, {}, "ui.alone"), "");
    // The event is run on the pop-up but closes the main window: the pop-up is asked first as a
    // window inside it, then "alone" itself.
    EXPECT_EQ(run("ui.alone.popup", "close-app"), "");
    EXPECT_EQ(closingsHeard(), (std::vector<std::string>{"asked ui.alone.popup", "asked ui.alone"}));
    EXPECT_FALSE(renderer("ui.alone")->isWindowCreated());
    CWindowSystem::destroyWindow(host);
}

// The current pop-up record, and what closing a pop-up does with it: only a
// pop-up's own opener hears of its close, and only the current pop-up clears
// the record.
TEST_F(WindowClosing, PopupsKeepTheirOwnOpenerAndRecord)
{
    ASSERT_EQ(window("main", {{"is-modal-window", "false"}}, {{"is-main-window", "true"}}), "");
    EXPECT_EQ(run("ui.main", "popup-close"), "") << "without a current pop-up nothing happens";
    EXPECT_TRUE(closingsHeard().empty());
    ASSERT_EQ(
        window("first", {{"is-popup-window", "1"}, {"opener", "ui.main"}, {"is-modal-window", "false"}}, {}, "ui.main"),
        "");
    ASSERT_EQ(window("second", {{"is-popup-window", "1"}, {"opener", "ui.main.first"}, {"is-modal-window", "false"}},
                     {}, "ui.main"),
              "");

    EXPECT_EQ(popupChanged("ui.main", "", "ui.main.first"), "");
    EXPECT_EQ(textOf(m_sharedData->popupOpenerView()), "");
    EXPECT_EQ(popupWindow(), "ui.main.first.window");
    // The named pop-up has no window attribute. That is logged and not returned as an error; the
    // new opener is stored all the same, and the current pop-up becomes none instead of staying
    // "first".
    EXPECT_EQ(popupChanged("ui.main", "ui.main", "ui.global-settings"), "");
    EXPECT_TRUE(logged("attr not found: window (string) // ui.global-settings"));
    EXPECT_EQ(textOf(m_sharedData->popupOpenerView()), "ui.main");
    EXPECT_EQ(popupWindow(), "");

    // The second pop-up replaces the first as the current one; closing the
    // first tells its own opener and keeps the second's record.
    EXPECT_EQ(popupChanged("ui.main", "ui.main.first", "ui.main.second"), "");
    EXPECT_EQ(run("ui.main.first", "close-window"), "");
    EXPECT_EQ(closingsHeard(), (std::vector<std::string>{"asked ui.main.first", "popup-closed ui.main"}));
    EXPECT_EQ(popupWindow(), "ui.main.second.window");
    // Pumping removes the views of "first", which is the opener of "second"; the next step depends
    // on that opener being gone.
    CWindowSystem::pumpMessages();
    ASSERT_EQ(m_root->findObject(CString("ui.main.first")), nullptr);

    // The current pop-up closes on "popup-close"; its opener is gone, so
    // nobody is told, and the record is cleared.
    closingsHeard().clear();
    const WindowHandle second = renderer("ui.main.second")->window();
    // Run on the main window's renderer, yet the window that closes is the current pop-up from the
    // shared record.
    EXPECT_EQ(run("ui.main", "popup-close"), "");
    EXPECT_EQ(closingsHeard(), std::vector<std::string>{"asked ui.main.second"});
    EXPECT_FALSE(exists(second));
    EXPECT_EQ(popupWindow(), "");
    EXPECT_EQ(textOf(m_sharedData->popupOpenerView()), "");
}

TEST_F(WindowClosing, DestroyingTheWindowTwiceDoesNothingTheSecondTime)
{
    ASSERT_EQ(window("main", {{"is-modal-window", "false"}}, {{"is-main-window", "true"}}), "");
    CWindowRenderer* made = renderer("ui.main");
    // Keeps a copy for the system check, because destroying sets the renderer's own handle to
    // null.
    const WindowHandle window = made->window();
    made->destroyWindow(true);
    EXPECT_FALSE(exists(window));
    EXPECT_FALSE(made->isWindowCreated());
    EXPECT_EQ(made->window(), nullptr);
    // With the handle already null, neither value of the flag may fail or change the state.
    made->destroyWindow(true);
    made->destroyWindow(false);
    EXPECT_FALSE(made->isWindowCreated());
}

} // namespace
} // namespace zul::windows_test
