#include "Core/CTimer.h"
#include "Platform/CWindowSystem.h"
#include "PopupWindowsSupport.h"
#include "UI/Views/CRenderClock.h"

namespace zul::windows_test {
namespace {

using Lines = std::vector<std::string>;

class WindowOpener : public PopupWindows {
protected:
    int pending() const { return m_opener->requests().count(); }
    std::string blocker() { return exists("ui.blocker") ? "" : build(node("core:object", "blocker", {})); }
    void removeBlocker()
    {
        if (CObject* old = m_root->findObject(CString("ui.blocker")))
            old->destroyTree();
    }
};

// A pop-up window is recorded by the renderer of the asking view's window
// before the view hears of it; a plain object is announced to the view only,
// with an empty window and one line for the missing attribute. Nothing had
// to wait, so no timer was made.
TEST_F(WindowOpener, ARequestWithNothingToWaitForIsServedAtOnce)
{
    struct Row {
        const char* view;
        const char* tag;
        Lines heard;
        const char* popupWindow;
        int missingWindowLines;
    };
    const Row rows[] = {
        {"ui.main.button",
         "test-popup",
         {"popup-changed ui.main.button ui.main.button.popup-1",
          "popup-created ui.main.button 1 ui.main.button.popup-1.window"},
         "ui.main.button.popup-1.window",
         0},
        {"ui.main.other", "test-plain", {"popup-created ui.main.other 0 "}, "ui.main.button.popup-1.window", 1},
    };
    for (const Row& row : rows) {
        heard().clear();
        EXPECT_EQ(toggle(row.view, row.tag), "") << row.tag;
        EXPECT_EQ(heard(), row.heard) << row.tag;
        EXPECT_EQ(popupWindow(), row.popupWindow) << row.tag;
        EXPECT_EQ(pending(), 0) << row.tag;
        EXPECT_EQ(m_opener->timer(), nullptr) << row.tag;
        EXPECT_EQ(loggedCount("attr not found: window (string)"), row.missingWindowLines) << row.tag;
    }
    EXPECT_TRUE(renderer("ui.main.button.popup-1")->isWindowCreated());
    EXPECT_EQ(loggedCount("attr not found: is-popup-window (bool) // ui.main.other.popup-2"), 1);
}

// The view replaces its pop-up: the old window is told to close and goes
// only when the event bridge runs, so the new one waits, on the 15 Hz timer,
// and follows on the first tick after the old one is gone; the timer goes
// with the last request and a later wait makes a new one.
TEST_F(WindowOpener, AReplacementWaitsForTheOldPopupOnTheUpdateTimer)
{
    ASSERT_EQ(toggle("ui.main.button", "test-popup"), "");
    heard().clear();
    ASSERT_EQ(toggle("ui.main.button", "test-popup", {{"is-popup-toggle-always-create", "1"}}), "");
    EXPECT_EQ(heard(), (Lines{"asked ui.main.button.popup-1", "popup-closed ui.main.button"}));
    ASSERT_EQ(pending(), 1);
    EXPECT_EQ(textOf(m_opener->requests()[0]->waitFor), "ui.main.button.popup-1.window");
    CTimer* timer = m_opener->timer();
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(textOf(timer->fullName()), "ui.window-shared-data.window-opener.update-timer");
    EXPECT_NEAR(timer->period(), 1.0 / 15, 1e-12);

    heard().clear();
    EXPECT_EQ(tick(), "");
    EXPECT_EQ(pending(), 1) << "the old window's tree is still there";
    CWindowSystem::pumpMessages();
    EXPECT_FALSE(exists("ui.main.button.popup-1"));
    EXPECT_FALSE(exists("ui.main.button.popup-2")) << "the pop-up follows on a tick";
    EXPECT_EQ(tick(), "");
    EXPECT_EQ(heard(), (Lines{"popup-changed ui.main.button ui.main.button.popup-2",
                              "popup-created ui.main.button 1 ui.main.button.popup-2.window"}));
    EXPECT_EQ(pending(), 0);
    EXPECT_EQ(m_opener->timer(), nullptr);
    EXPECT_TRUE(exists("ui.window-shared-data.window-opener.update-timer")) << "released through the bridge";
    CWindowSystem::pumpMessages();
    EXPECT_FALSE(exists("ui.window-shared-data.window-opener.update-timer"));

    ASSERT_EQ(blocker(), "");
    EXPECT_EQ(request("ui.main.other", "test-plain", "later", "ui.blocker"), "");
    ASSERT_NE(m_opener->timer(), nullptr);
    EXPECT_EQ(textOf(m_opener->timer()->fullName()), "ui.window-shared-data.window-opener.update-timer");
}

// Requested at clock 10 with "wait-timeout" 5: the wait ends only beyond
// 15; a clock that stands still never ends it; an object that is gone by the
// tick lets the pop-up come however late.
TEST_F(WindowOpener, AWaitTimesOutOnlyAfterMoreThanItsTimeout)
{
    struct Row {
        double clock;
        bool blockerGone;
        bool stillPending;
        bool made;
    };
    const Row rows[] = {
        {15.0, false, true, false},  {15.001, false, false, false}, {10.0, false, true, false},
        {1000.0, true, false, true}, {14.0, true, false, true},
    };
    for (const Row& row : rows) {
        ASSERT_EQ(blocker(), "");
        heard().clear();
        CRenderClock::set(10.0);
        ASSERT_EQ(request("ui.main.other", "test-plain", "late", "ui.blocker"), "");
        ASSERT_EQ(pending(), 1);
        CRenderClock::set(row.clock);
        if (row.blockerGone)
            removeBlocker();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(tick(), "");
        EXPECT_EQ(pending(), row.stillPending ? 1 : 0) << row.clock;
        EXPECT_EQ(heard().size(), row.made ? 1u : 0u) << row.clock;
        EXPECT_EQ(m_opener->timer() != nullptr, row.stillPending) << row.clock;
        removeBlocker();
        EXPECT_EQ(tick(), "");
    }
}

// One request per view and template: asking again replaces the pending one
// in place (its name, attributes, wait and time); every other pair stays a
// request of its own, served in the order of arrival.
TEST_F(WindowOpener, TheSameViewAndTemplateReplaceOtherRequestsKeepTheirOrder)
{
    ASSERT_EQ(blocker(), "");
    ASSERT_EQ(build(node("core:object", "second-blocker", {})), "");
    CRenderClock::set(1.0);
    EXPECT_EQ(request("ui.main.button", "test-plain", "first", "ui.blocker"), "");
    EXPECT_EQ(request("ui.main.other", "test-plain", "theirs", "ui.second-blocker"), "");
    EXPECT_EQ(request("ui.main.button", "test-popup", "window", "ui.blocker"), "");
    CRenderClock::set(2.0);
    CAttrMap attrs;
    attrs.findOrInsert(CString("colour"))->setFromChars("red");
    ASSERT_EQ(m_sharedData->openPopupWindow(CString("ui.main.button"), CString("test-plain"), CString("second"), attrs,
                                            CString("ui.second-blocker"), false),
              nullptr);
    ASSERT_EQ(pending(), 3);
    const CWindowOpenRequest& replaced = *m_opener->requests()[0];
    EXPECT_EQ(textOf(replaced.name), "second");
    EXPECT_EQ(textOf(replaced.waitFor), "ui.second-blocker");
    EXPECT_EQ(replaced.requestTime, 2.0);
    EXPECT_EQ(replaced.waitTimeout, 5.0);
    EXPECT_EQ(textOf(m_opener->requests()[1]->opener), "ui.main.other");

    m_root->findObject(CString("ui.second-blocker"))->destroyTree();
    EXPECT_EQ(tick(), "");
    EXPECT_EQ(heard(), (Lines{"popup-created ui.main.button 0 ", "popup-created ui.main.other 0 "}));
    EXPECT_TRUE(exists("ui.main.button.second"));
    EXPECT_FALSE(exists("ui.main.button.first"));
    EXPECT_EQ(textOf(view("ui.main.button")->findObject(CString(".second"))->getAttrStringCopy(CString("colour"))),
              "red");
    EXPECT_EQ(pending(), 1);
    removeBlocker();
    EXPECT_EQ(tick(), "");
    EXPECT_TRUE(exists("ui.main.button.window"));
    EXPECT_EQ(pending(), 0);
}

TEST_F(WindowOpener, DestroyingTheOpenerMakesNoneOfItsPendingPopups)
{
    ASSERT_EQ(blocker(), "");
    EXPECT_EQ(request("ui.main.button", "test-plain", "never", "ui.blocker"), "");
    EXPECT_EQ(request("ui.main.other", "test-popup", "never", "ui.blocker"), "");
    removeBlocker();
    m_opener->destroyTree();
    m_opener = nullptr;
    CWindowSystem::pumpMessages();
    EXPECT_TRUE(heard().empty());
    EXPECT_FALSE(exists("ui.main.button.never"));
    EXPECT_FALSE(exists("ui.main.other.never"));
    EXPECT_EQ(request("ui.main.button", "test-plain", "none", ""), "");
    EXPECT_TRUE(logged("NULL pointer usage detected!"));
}

// A request that fails goes with one log line and holds up nothing after it;
// one whose pop-up exists is not made again when its announcement fails.
TEST_F(WindowOpener, AFailingRequestIsDroppedOnceAndBlocksNoOther)
{
    ASSERT_EQ(blocker(), "");
    EXPECT_EQ(request("ui.main.button", "no-such-popup", "broken", "ui.blocker"), "");
    EXPECT_EQ(request("ui.main.other", "test-plain", "fine", "ui.blocker"), "");
    removeBlocker();
    EXPECT_EQ(tick(), "");
    EXPECT_TRUE(exists("ui.main.other.fine"));
    EXPECT_EQ(pending(), 0);
    EXPECT_EQ(m_opener->timer(), nullptr);
    EXPECT_EQ(loggedCount("Run-time template 'no-such-popup' does not exist."), 1);

    CNotingView::failsCreated = true;
    EXPECT_EQ(toggle("ui.main.button", "test-popup"), "");
    EXPECT_EQ(loggedCount("The view refuses its pop-up"), 1);
    EXPECT_EQ(pending(), 0);
    CNotingView::failsCreated = false;
    ASSERT_EQ(blocker(), "");
    EXPECT_EQ(request("ui.main.other", "test-plain", "next", "ui.blocker"), "");
    removeBlocker();
    EXPECT_EQ(tick(), "");
    EXPECT_TRUE(exists("ui.main.button.popup-1"));
    EXPECT_FALSE(exists("ui.main.button.popup-1#1")) << "made once";
    EXPECT_TRUE(exists("ui.main.other.next"));
}

// With showErrors the failure opens the view's error pop-up, asked for from
// inside the pass and served by it; the failing request is gone.
TEST_F(WindowOpener, AShownFailureOpensTheErrorPopupInTheSamePass)
{
    EXPECT_EQ(request("ui.main.button", "no-such-popup", "broken", "", true), "");
    EXPECT_EQ(pending(), 0);
    ASSERT_TRUE(exists("ui.main.button.popup-1"));
    CObject* shown = m_root->findObject(CString("ui.main.button.popup-1"));
    EXPECT_EQ(textOf(shown->getAttrStringCopy(CString("title-message"))),
              "Run-time template 'no-such-popup' does not exist.");
    EXPECT_EQ(textOf(shown->getAttrStringCopy(CString("is-copy-to-clipboard-hidden"))), "false");
    EXPECT_EQ(popupWindow(), "ui.main.button.popup-1.window");
    EXPECT_EQ(loggedCount("does not exist"), 0);
}

} // namespace
} // namespace zul::windows_test
