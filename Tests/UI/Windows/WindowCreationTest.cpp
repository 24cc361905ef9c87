#include "RendererTestSupport.h"

#include "Platform/CVisibleWindows.h"
#include "UI/CWindowClass.h"

#ifndef _WIN32
#include "Platform/Posix/CStandInWindows.h"

namespace zul::windows_test {
namespace {

// Returns a copy taken under the lock, so a caller can compare fields without holding the mutex.
// An unknown handle makes at() throw, which fails the test instead of handing back an empty
// record.
CStandInWindows::Window windowRecord(WindowHandle handle)
{
    auto& state = CStandInWindows::instance();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.windows.at(handle);
}

// The call log names a window by its address in decimal, so the handle has to be written the same
// way to find its lines.
std::string handleText(WindowHandle handle)
{
    return std::to_string(reinterpret_cast<uintptr_t>(handle));
}

class WindowCreation : public RendererTest {
protected:
    WindowHandle m_host = nullptr;

    void SetUp() override
    {
        RendererTest::SetUp();
        // The host is 800 x 600 with its corner at 200, 100. That corner is where the plug-in row
        // of the table expects its window.
        m_host = CVisibleWindows::createWindow(CWindowClass::instance().uiWindowClassName().chars16(), u"host",
                                               CVisibleWindows::kStylePopup, {200, 100, 1000, 700}, nullptr);
        ASSERT_NE(m_host, nullptr);
    }
    void TearDown() override
    {
        // The base goes first, so the host still exists while the tree under test is taken down.
        RendererTest::TearDown();
        CWindowSystem::destroyWindow(m_host);
    }
    // The main window (stand-alone unless a host window is given) holding a
    // panel, and inside the panel the root view of a second window.
    // The inner window is built once the main window is open, as the
    // window opener does.
    std::string buildMainWith(const CodeNode& inner, bool hosted, std::vector<CodeNode> panelChildren = {})
    {
        // When the main window fails, its error is returned and the inner window is not tried: its
        // parent path "ui.main.panel" may not exist.
        const std::string error = buildMain(std::move(panelChildren), hosted);
        return error.empty() ? build(inner, "ui.main.panel") : error;
    }
    std::string buildMain(std::vector<CodeNode> panelChildren, bool hosted)
    {
        // The attribute has to be on the root before build() runs, because the windows are created
        // during the build.
        if (hosted)
            m_root->setAttrPtr(CString("ParentWindow"), m_host, false);
        return build(windowNode(
            "main", {{"width", "640"}, {"height", "480"}, {"window-alignment", "bottom"}},
            {{"is-main-window", "true"}, {"is-taskbar", "true"}},
            {fill("panel", {{"width", "200"}, {"height", "100"}, {"fill", "336699"}}, std::move(panelChildren))}));
    }
};

CodeNode innerWindow(Attrs rootAttrs)
{
    // No "is-popup-window" is set here, so the result is a secondary window unless the caller asks
    // for a pop-up. A constrain-y of -1 sets no bottom limit, which leaves the window at 70, 80,
    // and 300 x 200 then ends at 370, 280.
    rootAttrs.insert(rootAttrs.end(), {{"width", "300"},
                                       {"height", "200"},
                                       {"window-alignment", "bottom"},
                                       {"window-x", "70"},
                                       {"window-y", "80"},
                                       {"constrain-y", "-1"}});
    return windowNode("inner", std::move(rootAttrs), {{"is-main-window", "false"}, {"is-taskbar", "true"}});
}

// One row per kind: style, extended style, parent, where the window lands,
// how it is shown.
TEST_F(WindowCreation, EachKindGetsItsStyleParentPositionAndShowCommand)
{
    struct Row {
        const char* kind;
        bool hosted;
        bool inner;
        bool popup;
        uint32_t style;
        uint32_t exStyle;
        WindowRect rect;
        int showCommand;
    };
    // The plug-in window takes the host's corner: 200 + 640 = 840 and 100 + 480 = 580. The
    // stand-alone one is centred on a desktop of 1920 x 1080: (1920 - 640) / 2 = 640 and (1080 -
    // 480) / 2 = 300.
    const Row rows[] = {
        {"plug-in", true, false, false, 0x44000000, 0x80, {200, 100, 840, 580}, 4},
        {"stand-alone", false, false, false, 0x84000000, 0, {640, 300, 1280, 780}, 5},
        {"pop-up", true, true, true, 0x84000000, 0, {70, 80, 370, 280}, 5},
        {"secondary", true, true, false, 0x84000000, 0, {70, 80, 370, 280}, 4},
        {"secondary of a stand-alone window", false, true, false, 0x84000000, 0, {70, 80, 370, 280}, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        // Each row starts from a new tree and host. The framework has already run SetUp once and
        // runs TearDown after the last row, so the calls stay paired.
        TearDown();
        SetUp();
        Attrs innerAttrs;
        if (row.popup)
            innerAttrs.push_back({"is-popup-window", "1"});
        ASSERT_EQ(buildMainWith(innerWindow(innerAttrs), row.hosted), "");
        CWindowRenderer* main = renderer("ui.main");
        CWindowRenderer* made = row.inner ? renderer("ui.main.panel.inner") : main;
        ASSERT_TRUE(made->isWindowCreated());
        const CStandInWindows::Window record = windowRecord(made->window());
        EXPECT_EQ(record.style, row.style);
        EXPECT_EQ(record.exStyle, row.exStyle);
        // With a host, the inner windows belong to the host too and not to the main window.
        // Without one, the inner window belongs to the main window, and the main window has no
        // parent.
        EXPECT_EQ(record.parent, row.hosted ? m_host : row.inner ? main->window() : nullptr);
        EXPECT_EQ(record.rect.left, row.rect.left);
        EXPECT_EQ(record.rect.top, row.rect.top);
        EXPECT_EQ(record.rect.right, row.rect.right);
        EXPECT_EQ(record.rect.bottom, row.rect.bottom);
        EXPECT_EQ(made->isChildWindow(), row.hosted && !row.inner);
        // The plug-in window is the one child window here, so its top-level window is the host;
        // the other kinds are their own.
        EXPECT_EQ(made->topLevelWindow(), row.hosted && !row.inner ? m_host : made->window());
        EXPECT_EQ(calls("ShowWindow " + std::to_string(row.showCommand) + " " + handleText(made->window())).size(), 1u);
        EXPECT_EQ(record.title, u"Untitled");
        // The stored pointer is that of the event target base, whose address can differ from the
        // renderer's own, hence the cast before comparing.
        EXPECT_EQ(CWindowSystem::userData(made->window()), static_cast<CWindowEventTarget*>(made));
    }
}

TEST_F(WindowCreation, ATopLevelWindowOffTheTaskbarIsAToolWindow)
{
    // "is-taskbar" is left out here, unlike in the table above, where the stand-alone window has
    // it and gets an extended style of 0.
    ASSERT_EQ(build(windowNode("main", {{"width", "300"}, {"height", "200"}, {"window-alignment", "bottom"}},
                               {{"is-main-window", "true"}, {"title", "R\xC3\xA9glages"}})),
              "");
    CWindowRenderer* made = renderer("ui.main");
    ASSERT_TRUE(made->isWindowCreated());
    EXPECT_EQ(windowRecord(made->window()).exStyle, 0x80u);
}

// A root view narrower than a pixel gets no window until it measures one;
// after that, content-ready only re-applies the bounds.
TEST_F(WindowCreation, NoWindowBelowOnePixelAndNeverASecondOne)
{
    // The layout gives whole pixels: 0.4 wide is 0 wide.
    ASSERT_EQ(build(windowNode("main", {{"width", "0.4"}, {"height", "300"}, {"window-alignment", "bottom"}},
                               {{"is-main-window", "true"},
                                {"title", "\xDC"
                                          "bersicht"}})),
              "");
    CWindowRenderer* made = renderer("ui.main");
    EXPECT_EQ(linesOf(made->runEvent(CString("content-ready"))), std::vector<std::string>{});
    EXPECT_FALSE(made->isWindowCreated());
    EXPECT_TRUE(calls("CreateWindowExW").empty());
    // One pixel is the smallest width that gets a window.
    resizeRoot("ui.main", 1, 300);
    EXPECT_EQ(linesOf(made->runEvent(CString("content-ready"))), std::vector<std::string>{});
    ASSERT_TRUE(made->isWindowCreated());
    const WindowHandle first = made->window();
    // The title was given as the single byte DC, which is not valid UTF-8 in front of a "b", and
    // has to arrive as U+00DC. The literal is split in the description because "b" would otherwise
    // be read as part of the hex escape.
    char16_t title[32] = {};
    CVisibleWindows::title(first, title, 32);
    EXPECT_EQ(std::u16string(title), u"\u00DCbersicht");
    EXPECT_EQ(linesOf(made->runEvent(CString("content-ready"))), std::vector<std::string>{});
    EXPECT_EQ(made->window(), first);
    EXPECT_EQ(calls("CreateWindowExW").size(), 1u);
    EXPECT_FALSE(made->isBoundsPending()) << "content-ready draws at once, and the pass makes the move";
}

// x 10.5 comes from centring on an opener one pixel wider than the window,
// y -10.5 from a bottom edge at 190 under a window 200.5 high.
TEST_F(WindowCreation, HalfPixelsRoundAwayFromZero)
{
    const CodeNode popup = windowNode("inner",
                                      {{"is-popup-window", "1"},
                                       {"width", "100"},
                                       {"height", "200.5"},
                                       {"window-alignment", "bottom-local-center"},
                                       {"opener", "ui.main.panel.opener"},
                                       {"window-x", "10"},
                                       {"constrain-y", "190"}},
                                      {{"is-main-window", "false"}});
    ASSERT_EQ(buildMainWith(popup, true, {fill("opener", {{"width", "101"}, {"height", "20"}})}), "");
    CWindowRenderer* made = renderer("ui.main.panel.inner");
    ASSERT_TRUE(made->isWindowCreated());
    // These are the main window and the pop-up. The host from SetUp does not appear in this log.
    EXPECT_EQ(calls("CreateWindowExW").size(), 2u);
    // 10 + (101 - 100) / 2 = 10.5 has to become 11, and 190 - 200.5 = -10.5 has to become -11.
    // Truncating would give 10 and -10, and rounding halves up would give -10 for the top.
    const WindowRect rect = windowRecord(made->window()).rect;
    EXPECT_EQ(rect.left, 11);
    EXPECT_EQ(rect.top, -11);
    EXPECT_EQ(rect.bottom - rect.top, 201);
}

TEST_F(WindowCreation, APopupWithoutAnEnclosingWindowIsNotCreated)
{
    // The outer view is a root view but has no renderer, so the search for an enclosing window
    // finds no "window" attribute and the build reports the error.
    ASSERT_EQ(build(node("ui:view", "plain", {{"is-root-view", "1"}, {"width", "400"}, {"height", "300"}},
                         {innerWindow({{"is-popup-window", "1"}})})),
              "Unable to locate parent window.");
    EXPECT_TRUE(logged("attr not found: window (string)"));
    EXPECT_TRUE(calls("CreateWindowExW").empty());
}

// A listener refusing the published position after the window exists: the
// window goes again, so the next content-ready makes one window, not two.
TEST_F(WindowCreation, AFailureAfterCreationLeavesNoWindowBehind)
{
    // A width of 0 keeps the window from being made during the build, which leaves time to bind
    // the mirror before the first position is published.
    ASSERT_EQ(build(windowNode("main", {{"width", "0"}, {"height", "300"}, {"window-alignment", "bottom"}},
                               {{"is-main-window", "true"}})),
              "");
    ASSERT_EQ(build(node("test:failing-mirror", "mirror", {})), "");
    CObject* mirror = m_root->findObject(CString("ui.mirror"));
    mirror->bindAttrReference(CString("seen"), CString("/ui.main.window actual-x"));
    // From here content-ready can create the window; publishing actual-x then reaches the mirror,
    // whose refusal comes back as the first error line.
    resizeRoot("ui.main", 300, 300);
    CWindowRenderer* made = renderer("ui.main");
    EXPECT_EQ(linesOf(made->runEvent(CString("content-ready"))).at(0), "Mirror refuses seen");
    EXPECT_FALSE(made->isWindowCreated());
    EXPECT_EQ(made->window(), nullptr);
    auto& state = CStandInWindows::instance();
    // The guard is released at the end of the test body, before TearDown destroys the host.
    std::lock_guard<std::mutex> guard(state.lock);
    EXPECT_EQ(state.zOrder.size(), 1u) << "only the host window is left";
}

} // namespace
} // namespace zul::windows_test
#endif
