// Portable logic on the stand-in's virtual clock and fake windows; under
// wine real windows would add their own activation changes, and the real
// pop-up road is PopupScreenTest's.
#ifndef _WIN32
#include "Platform/CKeyboardHook.h"
#include "Platform/CWindowSystem.h"
#include "Platform/Posix/CStandInFileDialogs.h"
#include "PopupWindowsSupport.h"
#include "UI/CFileDialog.h"
#include "UI/Views/CRenderClock.h"

namespace zul::windows_test {
namespace {

using Lines = std::vector<std::string>;

const char* const kPopup = "ui.main.button.popup-1";

class WindowActivation : public PopupWindows {
protected:
    void SetUp() override
    {
        PopupWindows::SetUp();
        ASSERT_EQ(toggle("ui.main.button", "test-popup"), "");
        ASSERT_EQ(popupWindow(), std::string(kPopup) + ".window");
        popupHeard().clear();
    }
    std::string mark() const
    {
        CWindowRenderer* popup = renderer(kPopup);
        return popup ? textOf(popup->getAttrStringCopy(CString("popup-deactivated"))) : "<closed>";
    }
    // One tick of the pop-up's own deactivate timer.
    std::string deactivateTick()
    {
        CWindowRenderer* popup = renderer(kPopup);
        if (!popup || !popup->deactivateTimer())
            return "no timer";
        std::vector<std::string> lines = linesOf(popup->deactivateTimer()->tick());
        return lines.empty() ? "" : lines[0];
    }
};

// The pop-up is marked when it loses the activation; only a window of its own
// view subtree takes the mark away again before the timer's next tick, which
// closes a marked pop-up.
TEST_F(WindowActivation, ADeactivatedPopupClosesAtTheNextTickUnlessItsSubtreeTookOver)
{
    ASSERT_EQ(secondaryWindow("inner", kPopup), "");
    const std::string inner = std::string(kPopup) + ".inner";
    struct Row {
        std::string activated;
        const char* markAfter;
        bool closes;
    };
    const Row rows[] = {
        {"ui.main", "1", true}, // the window that opened it
        {inner, "0", false},
        {kPopup, "0", false},
        {"", "1", true}, // no window of the editor
    };
    for (const Row& row : rows) {
        EXPECT_EQ(deactivateTick(), "") << "not marked: nothing happens";
        EXPECT_TRUE(popupHeard().empty());
        EXPECT_EQ(run(kPopup, "deactivate-window"), "");
        EXPECT_EQ(mark(), "1");
        if (!row.activated.empty()) {
            EXPECT_EQ(run(row.activated, "activate-window"), "");
        }
        EXPECT_EQ(mark(), row.markAfter) << row.activated;
        EXPECT_EQ(deactivateTick(), "");
        if (!row.closes) {
            EXPECT_TRUE(popupHeard().empty()) << row.activated;
            continue;
        }
        EXPECT_EQ(popupHeard(),
                  (Lines{"asked " + inner, "asked " + std::string(kPopup), "popup-closed ui.main.button"}))
            << row.activated;
        EXPECT_EQ(popupWindow(), "");
        EXPECT_FALSE(renderer(kPopup)->isWindowCreated());
        EXPECT_EQ(deactivateTick(), "") << "the closed window's timer no longer reaches it";
        CWindowSystem::pumpMessages();
        popupHeard().clear();
        // The next row's pop-up, with the same name and its inner window.
        view("ui.main.button")->popupName = CString();
        m_sharedData->popupCounter = 0;
        ASSERT_EQ(toggle("ui.main.button", "test-popup"), "");
        ASSERT_EQ(secondaryWindow("inner", kPopup), "");
        popupHeard().clear();
    }
}

// Only the current pop-up takes the mark: neither another window nor a
// pop-up that a newer one replaced as the current one.
TEST_F(WindowActivation, OnlyTheCurrentPopupIsMarked)
{
    EXPECT_EQ(run("ui.main", "deactivate-window"), "");
    EXPECT_EQ(textOf(renderer("ui.main")->getAttrStringCopy(CString("popup-deactivated"))), "false");
    ASSERT_EQ(toggle("ui.main.other", "test-popup"), "");
    ASSERT_EQ(popupWindow(), "ui.main.other.popup-2.window");
    EXPECT_EQ(run(kPopup, "deactivate-window"), "");
    EXPECT_FALSE(renderer(kPopup)->getAttrBool(CString("popup-deactivated"), true));
    EXPECT_EQ(deactivateTick(), "");
    EXPECT_TRUE(renderer(kPopup)->isWindowCreated());
}

// A denied close leaves the mark, so every tick asks again until the views
// let the pop-up go.
TEST_F(WindowActivation, ADeniedCloseIsAskedAgainAtEveryTick)
{
    EXPECT_EQ(run(kPopup, "deactivate-window"), "");
    CNotingView::deniesClose = true;
    EXPECT_EQ(deactivateTick(), "");
    EXPECT_EQ(deactivateTick(), "");
    EXPECT_EQ(popupHeard(), (Lines{"denied ui.main.button.popup-1", "denied ui.main.button.popup-1"}));
    EXPECT_TRUE(renderer(kPopup)->isWindowCreated());
    EXPECT_EQ(mark(), "1");
    CNotingView::deniesClose = false;
    popupHeard().clear();
    EXPECT_EQ(deactivateTick(), "");
    EXPECT_EQ(popupHeard(), (Lines{"asked ui.main.button.popup-1", "popup-closed ui.main.button"}));
    EXPECT_FALSE(renderer(kPopup)->isWindowCreated());
}

// A file dialog that a view of the pop-up asked for takes the activation
// while the user answers: that does not mark the pop-up, and no close
// (another application activated, a press outside, a close button) takes
// the pop-up away before the dialog's answer has come back to the view.
TEST_F(WindowActivation, APopupStaysWhileTheFileDialogOfItsViewIsOpen)
{
    ASSERT_EQ(linesOf(CFileDialog::instance().init(CString("Test Activation "))), Lines{});
    ASSERT_EQ(secondaryWindow("inner", kPopup), "");
    static decltype(this) test;
    static Lines duringDialog;
    test = this;
    duringDialog.clear();
    CStandInFileDialogs::instance().reset();
    CStandInFileDialogs::instance().duringRun = [](void*) {
        duringDialog.push_back(test->run(kPopup, "deactivate-window"));
        duringDialog.push_back(test->mark());
        duringDialog.push_back(test->deactivateTick());
        duringDialog.push_back(test->run(kPopup, "close-window"));
        CWindowSystem::pumpMessages();
        CWindowRenderer* popup = test->renderer(kPopup);
        duringDialog.push_back(popup && popup->isWindowCreated() ? "open" : "closed");
    };
    CFileDialogRequest request;
    request.resultEvent = CString("file-chosen");
    ASSERT_EQ(linesOf(view(std::string(kPopup) + ".inner")->openFileDialog(request)), Lines{});
    for (int round = 0; round < 100 && CFileDialog::instance().pendingCount() > 0; ++round)
        CWindowSystem::pumpMessages();
    ASSERT_EQ(CFileDialog::instance().pendingCount(), 0);
    CStandInFileDialogs::instance().reset();
    EXPECT_EQ(duringDialog, (Lines{"", "false", "", "", "open"}));
    EXPECT_EQ(popupHeard(), (Lines{"asked " + std::string(kPopup) + ".inner"}));
    ASSERT_NE(renderer(kPopup), nullptr);
    // Once it has answered, the pop-up closes as before.
    popupHeard().clear();
    EXPECT_EQ(run(kPopup, "close-window"), "");
    EXPECT_FALSE(renderer(kPopup)->isWindowCreated());
}

TEST_F(WindowActivation, AFailingListenerOfTheMarkIsReported)
{
    ASSERT_EQ(build(node("test:failing-mirror", "mirror", {})), "");
    m_root->findObject(CString("ui.mirror"))
        ->bindAttrReference(CString("mirrored"), CString("/ui.main.button.popup-1.window popup-deactivated"));
    std::vector<std::string> lines = linesOf(renderer(kPopup)->runEvent(CString("deactivate-window")));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "Mirror refuses mirrored");
    EXPECT_EQ(mark(), "1") << "the value stays stored";
}

// "focus-lost" drops the key focus once the render clock is past the guard,
// and resets the pointer buttons only without a pop-up and without the
// keyboard hook.
TEST_F(WindowActivation, FocusLostDropsTheKeyFocusOnceTheClockIsPastTheGuard)
{
    struct Row {
        double clock;
        double guard;
        bool popupOpen;
        bool dropped;
        bool reset;
    };
    const Row rows[] = {
        {0.0, 0.0, true, false, false}, // no pass yet: the focus and its hook stay
        {1.0, 0.0, true, true, false},   {1.0, 0.0, false, true, true},
        {1.2, 1.2, false, false, false}, {1.3, 1.2, false, true, true},
    };
    CWindowRenderer* main = renderer("ui.main");
    for (const Row& row : rows) {
        if (!row.popupOpen && !popupWindow().empty()) {
            ASSERT_EQ(run(kPopup, "close-window"), "");
            CWindowSystem::pumpMessages();
        }
        ASSERT_EQ(linesOf(m_sharedData->setKeyFocusView(main, view("ui.main.field"), false)), Lines{});
        ASSERT_TRUE(CKeyboardHook::isInstalled());
        popupHeard().clear();
        CRenderClock::set(row.clock);
        main->focusLostGuardTime = row.guard;
        EXPECT_EQ(run("ui.main", "focus-lost"), "");
        EXPECT_EQ(m_sharedData->keyFocusView() == nullptr, row.dropped) << row.clock << " " << row.guard;
        EXPECT_EQ(CKeyboardHook::isInstalled(), !row.dropped);
        EXPECT_EQ(popupHeard(), row.reset ? Lines{"mouse-button-reset ui.main.window"} : Lines{}) << row.clock;
    }
    EXPECT_EQ(CWindowRenderer().focusLostGuardTime, 0.0);
}

TEST_F(WindowActivation, WithoutSharedDataNothingChanges)
{
    m_sharedData->destroyTree();
    m_sharedData = nullptr;
    CRenderClock::set(5);
    for (const char* event : {"activate-window", "deactivate-window", "focus-lost"})
        EXPECT_EQ(run(kPopup, event), "") << event;
    EXPECT_FALSE(renderer(kPopup)->getAttrBool(CString("popup-deactivated"), true));
    EXPECT_TRUE(popupHeard().empty());
    EXPECT_TRUE(logged("NULL pointer usage detected!"));
    EXPECT_TRUE(logged("Owner: ui.main.button.popup-1.window"));
}

} // namespace
} // namespace zul::windows_test
#endif
