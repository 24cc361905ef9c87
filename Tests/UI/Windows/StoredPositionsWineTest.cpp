// A secondary window that the user moved reopens in place the next time the
// program runs. Two runs of this program share one fresh wine prefix, so the
// position travels through the application-data folder of a user who had
// none: the first run ("move") finds nothing stored, opens the window at its
// aligned place and moves it; the second ("reopen") finds it where it was
// left. The ctest TestsUIWindowsStoredPositions makes the prefix and names the
// step in ZUL_STORED_POSITION_STEP; other runs skip these tests.
#ifdef _WIN32
#include "Core/CLocalData.h"
#include "Platform/CVisibleWindows.h"
#include "RendererTestSupport.h"
#include "UI/CWindowClass.h"

#include <cstdio>
#include <cstdlib>

namespace zul::windows_test {
namespace {

std::string step()
{
    const char* named = std::getenv("ZUL_STORED_POSITION_STEP");
    return named ? named : "";
}

// The plug-in window "plugin" in a plain parent window at 100, 100, and the
// secondary window "routing" opened from it, aligned at 400, 300.
class StoredPositions : public RendererTest {
protected:
    static constexpr int kHostX = 100, kHostY = 100, kAlignedX = 400, kAlignedY = 300;
    static constexpr int kMovedDx = 137, kMovedDy = 64;
    static std::string movedText() { return std::to_string(kMovedDx) + " " + std::to_string(kMovedDy); }

    void SetUp() override
    {
        RendererTest::SetUp();
        if (step().empty())
            GTEST_SKIP() << "runs in a fresh wine prefix of its own (ctest TestsUIWindowsStoredPositions)";
        m_host = CVisibleWindows::createWindow(CWindowClass::instance().uiWindowClassName().chars16(), u"host",
                                               CVisibleWindows::kStylePopup | CVisibleWindows::kStyleVisible,
                                               {kHostX, kHostY, kHostX + 700, kHostY + 500}, nullptr);
        ASSERT_NE(m_host, nullptr);
        m_root->setAttrPtr(CString("ParentWindow"), m_host, false);
        ASSERT_EQ(
            build(windowNode(
                "main",
                {{"width", "600"}, {"height", "400"}, {"window-alignment", "bottom"}, {"window-position-id", "plugin"}},
                {{"is-main-window", "true"}}, {placed("opener", 40, 30, 100, 20, "3366CC", false)}, "test:fill-view")),
            "");
        const Attrs attrs{{"is-root-view", "1"},
                          {"width", "200"},
                          {"height", "100"},
                          {"fill", "33CC33"},
                          {"window-alignment", "bottom"},
                          {"constrain-y", "-1"},
                          {"window-x", std::to_string(kAlignedX)},
                          {"window-y", std::to_string(kAlignedY)},
                          {"is-popup-window", "0"},
                          {"is-window-position-stored", "1"},
                          {"is-window-position-stored-globally", "0"},
                          {"is-window-position-storing-enabled", "1"},
                          {"window-position-id", "routing"}};
        ASSERT_EQ(
            build(node("test:fill-view", "routing", attrs, {rendererNode({{"is-main-window", "false"}}, false, true)}),
                  "ui.main.opener"),
            "");
        m_routing = renderer("ui.main.opener.routing");
        ASSERT_TRUE(m_routing->isWindowCreated());
    }
    void TearDown() override
    {
        RendererTest::TearDown();
        if (m_host)
            CWindowSystem::destroyWindow(m_host);
    }
    // Runs the message loop until the stored text is the one wanted or two
    // seconds have passed; the stored text.
    static std::string waitForStored(const std::string& wanted)
    {
        std::string text;
        for (int i = 0; i < 200 && (text = stored()) != wanted; ++i) {
            CWindowSystem::pumpMessages();
            CWindowSystem::waitForMessages(10);
        }
        return text;
    }
    static std::string stored()
    {
        return textOf(CLocalData::instance().readStringItem(CString("winpos-plugin-routing"), CString("<none>")));
    }
    WindowRect screenRect() const
    {
        WindowRect rect;
        EXPECT_TRUE(CVisibleWindows::windowRect(m_routing->window(), rect));
        return rect;
    }

    WindowHandle m_host = nullptr;
    CWindowRenderer* m_routing = nullptr;
};

TEST_F(StoredPositions, AWindowTheUserMovesIsStored)
{
    if (step() != "move")
        GTEST_SKIP() << "the first run";
    EXPECT_EQ(stored(), "<none>") << "the fresh prefix holds no position";
    EXPECT_EQ(screenRect().left, kAlignedX);
    EXPECT_EQ(screenRect().top, kAlignedY);
    // As the window's drag frame moves it.
    ASSERT_EQ(linesOf(m_routing->setAttrDouble(CString("x"), kHostX + kMovedDx, true)), std::vector<std::string>{});
    ASSERT_EQ(linesOf(m_routing->setAttrDouble(CString("y"), kHostY + kMovedDy, true)), std::vector<std::string>{});
    EXPECT_EQ(screenRect().left, kHostX + kMovedDx);
    EXPECT_EQ(waitForStored(movedText()), movedText());
    std::printf("stored in %s\n", textOf(CLocalData::instance().userFolder()).c_str());
}

TEST_F(StoredPositions, TheMovedWindowReopensInPlace)
{
    if (step() != "reopen")
        GTEST_SKIP() << "the second run";
    EXPECT_EQ(stored(), movedText());
    EXPECT_EQ(screenRect().left, kHostX + kMovedDx);
    EXPECT_EQ(screenRect().top, kHostY + kMovedDy);
    EXPECT_EQ(m_routing->getAttrDouble(CString("actual-x"), 0), kHostX + kMovedDx);
}

} // namespace
} // namespace zul::windows_test
#endif
