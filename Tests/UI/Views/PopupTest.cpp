/*
 * Checks the events by which a view opens, replaces and closes pop-up windows and passes on their
 * results. A toggle event on an opener view is turned into a request in the shared window opener;
 * the opener used here only stores requests, so the tests can inspect them without any window
 * being made. Creation is played by sending popup-created by hand, which records the pop-up on the
 * view and decides what the next toggle does. Close requests and results are followed through the
 * closer, the window's message list and the log.
 */
#include "Core/CAttrMap.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Views/CWindowOpener.h"
#include "WindowAccessSupport.h"

#include <algorithm>
#include <cmath>

namespace zul::views_test {

namespace {

// Builds the attributes of an event from texts. A name given twice ends with the later text, which
// toggle() uses to let callers replace its default tag.
CAttrMap eventOf(std::vector<std::pair<const char*, std::string>> values)
{
    CAttrMap attrs;
    for (const auto& [name, text] : values)
        attrs.findOrInsert(name)->setFromChars(text.c_str());
    return attrs;
}

// Gives NAN for a missing attribute and for one that holds no number. NAN equals nothing, so an
// EXPECT_EQ on the result fails in both cases and cannot mistake them for 0.
double numberIn(const CAttrMap& attrs, const char* name)
{
    double value = NAN;
    CAttrValue* slot = attrs.findValue(CString(name));
    return slot && slot->readDouble(value) ? value : NAN;
}

std::string textIn(const CAttrMap& attrs, const char* name)
{
    CAttrValue* slot = attrs.findValue(CString(name));
    const CString* text = slot ? slot->readString() : nullptr;
    return text ? textOf(*text) : "<none>";
}

// An opener that keeps the requests it is given and makes nothing.
class CHoldingOpener : public CWindowOpener {
public:
    // Replaces the pass that would work off the requests, so they stay in the list. The counter
    // shows whether a toggle triggered a pass at all.
    CError* onUpdateTimer() override
    {
        ++passes;
        return nullptr;
    }
    int passes = 0;
};

} // namespace

class PopupTest : public WindowAccessTest {
protected:
    void SetUp() override
    {
        WindowAccessTest::SetUp();
        // The class adds no attributes of its own, so the member declarations of its base serve
        // for it too.
        static const CCreatorRecord creators[] = {
            {"test:holding-opener", &createObjectOf<CHoldingOpener>, &CWindowOpener::declareMembers},
            ZUL_CREATOR_TABLE_END,
        };
        // SetUp runs before every test, but the creator table may be registered only once per
        // process. The flag is set before the registration, so a failure is reported by one test
        // and not tried again by the next.
        static bool registered = false;
        if (!registered) {
            registered = true;
            ASSERT_EQ(CCreatorRegistry::registerTable(creators), nullptr);
        }
        m_opener = dynamic_cast<CHoldingOpener*>(addObject(*m_sharedData, "test:holding-opener", "window-opener"));
        ASSERT_NE(m_opener, nullptr);
    }

    // An opener view 250 wide and 20 high below a spacer of spacerHeight,
    // in a window at (40, 50) on the screen.
    CView* opener(const char* spacerHeight, std::vector<std::pair<std::string, std::string>> extra = {})
    {
        // The fixed attributes are appended after the extra ones, so placement, width and height
        // cannot be changed through extra.
        extra.insert(extra.end(), {{"placement", "top"}, {"width", "250"}, {"height", "20"}});
        EXPECT_EQ(build(windowRoot({node("ui:view", "spacer", {{"placement", "top"}, {"height", spacerHeight}}),
                                    node("ui:view", "opener", extra)})),
                  "");
        m_window->setAttrDouble(CString("actual-x"), 40, true);
        m_window->setAttrDouble(CString("actual-y"), 50, true);
        return view("ui.root.opener");
    }

    CError* toggle(CView& view, std::vector<std::pair<const char*, std::string>> values)
    {
        // The default tag goes in first so that a popup-tag passed by the caller overwrites it in
        // eventOf.
        values.insert(values.begin(), {"popup-tag", "test-popup"});
        CAttrMap attrs = eventOf(values);
        return view.runEvent(CString("popup-toggle"), attrs);
    }

    // Returns null while nothing has been requested. After several toggles it is the newest
    // request, which the tests rely on when they loop over rows.
    const CWindowOpenRequest* lastRequest() const
    {
        const auto& requests = m_opener->requests();
        return requests.count() ? requests[requests.count() - 1] : nullptr;
    }

    CHoldingOpener* m_opener = nullptr;
};

TEST_F(PopupTest, APopupIsPlacedBelowItsOpener)
{
    struct Row {
        const char* spacer;
        bool manual;
        double windowX, windowY, constrainY;
    };
    // Shifts (2, 3) at scale 1; the window at (40, 50).
    const Row rows[] = {
        {"300", false, 42, 50 + 320 + 3, 50 + 300 - 2 * 3}, // lower half: constrain-y, the shift twice
        {"100", false, 42, 50 + 120 + 3, NAN},              // upper half: none
        {"300", true, 42, 53, NAN},                         // at the window's corner
    };
    for (const Row& row : rows) {
        CView* view = opener(row.spacer);
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(toggle(*view, {{"shift-x", "2"},
                                 {"shift-y", "3"},
                                 {"is-manual-coords", row.manual ? "1" : "0"},
                                 {"tag", "x"},
                                 {"extra", "kept"}}),
                  nullptr);
        const CWindowOpenRequest* request = lastRequest();
        ASSERT_NE(request, nullptr);
        // The view's own x within the window is added to the expected value, except for manual
        // coordinates, which do not depend on the view.
        const double x = row.manual ? 0 : view->area->total().x; // centred in the window
        EXPECT_EQ(numberIn(request->attributes, "window-x"), row.windowX + x) << row.spacer;
        EXPECT_EQ(numberIn(request->attributes, "window-y"), row.windowY) << row.spacer;
        if (std::isnan(row.constrainY))
            EXPECT_EQ(request->attributes.findValue(CString("constrain-y")), nullptr) << row.spacer << row.manual;
        else
            EXPECT_EQ(numberIn(request->attributes, "constrain-y"), row.constrainY);
        // Without is-same-width the pop-up sizes itself to its content.
        EXPECT_EQ(textIn(request->attributes, "popup-width"), "compact");
        EXPECT_EQ(textIn(request->attributes, "opener"), "ui.root.opener");
        EXPECT_EQ(textIn(request->attributes, "popup-tag"), "test-popup");
        EXPECT_EQ(textIn(request->attributes, "extra"), "kept");
        // Attributes that only steer the toggle are used up and must not reach the new window,
        // whereas unknown ones such as "extra" are passed through.
        for (const char* erased : {"shift-x", "shift-y", "is-manual-coords", "tag"})
            EXPECT_EQ(request->attributes.findValue(CString(erased)), nullptr) << erased;
        EXPECT_EQ(textOf(request->tag), "test-popup");
        EXPECT_EQ(textOf(request->opener), "ui.root.opener");
        // Removes the whole tree under the root, so the next row can build a new one with a
        // different spacer.
        view->parent()->destroyTree();
    }
}

TEST_F(PopupTest, ASameWidthPopupTakesTheOpenersWidthInUnscaledUnits)
{
    CView* view = opener("300");
    // The scale changes after the layout, so the opener keeps its 250 pixels. Divided by 1.25 that
    // is 200, and width-modif adds 10 unscaled units, which makes 210.
    setScale(1.25);
    ASSERT_EQ(toggle(*view, {{"is-same-width", "1"}, {"width-modif", "10"}, {"do-showerror", "1"}}), nullptr);
    const CWindowOpenRequest* request = lastRequest();
    ASSERT_NE(request, nullptr);
    EXPECT_DOUBLE_EQ(numberIn(request->attributes, "popup-width"), 210);
    // do-showerror turns into a field of the request and is taken out of the attributes.
    EXPECT_TRUE(request->showErrors);
    EXPECT_EQ(request->attributes.findValue(CString("do-showerror")), nullptr);
}

TEST_F(PopupTest, PopupsAreNumberedAcrossTheEditor)
{
    CView* first = opener("100");
    ASSERT_EQ(toggle(*first, {}), nullptr);
    // A second view continues the count of the first, so the names stay unique across openers and
    // do not start again at popup-1.
    ASSERT_EQ(toggle(*view("ui.root.spacer"), {}), nullptr);
    ASSERT_EQ(toggle(*first, {{"popup-tag", ""}}), nullptr); // an empty tag opens nothing
    const auto& requests = m_opener->requests();
    ASSERT_EQ(requests.count(), 2);
    EXPECT_EQ(textOf(requests[0]->name), "popup-1");
    EXPECT_EQ(textOf(requests[1]->name), "popup-2");
    EXPECT_EQ(textOf(requests[1]->opener), "ui.root.spacer");
}

TEST_F(PopupTest, WithoutSharedDataNothingIsRequested)
{
    CView* view = opener("100");
    m_sharedData->destroyTree();
    m_sharedData = nullptr;
    // The toggle reports no error to its caller here; the log entry is the only trace.
    EXPECT_EQ(toggle(*view, {}), nullptr);
    EXPECT_TRUE(logged("NULL pointer usage detected!"));
}

TEST_F(PopupTest, AToggleClosesOrReplacesTheRecordedPopup)
{
    // One row is a recorded pop-up and a toggle. closes says whether the pop-up receives a close
    // message, even if it refuses it; keptName and keptOpen are what the view must remember
    // afterwards.
    struct Row {
        const char* recorded;
        bool alwaysCreate;
        bool refusesClose;
        bool closes;
        const char* waitFor; // null: nothing requested
        const char* keptName;
        bool keptOpen;
    };
    // A plain toggle on an open pop-up just closes it. With always-create a new one is requested
    // as well, which waits for the old window to go, and the old name stays recorded meanwhile. If
    // the recorded window no longer exists, there is nothing to close or wait for, so the toggle
    // opens a new one at once.
    const Row rows[] = {
        {"ui.popup-window", false, false, true, nullptr, "", false},
        {"ui.popup-window", true, false, true, "ui.popup-window", "ui.popup-window", true},
        {"ui.vanished", false, false, false, "", "", false},
        // A pop-up that refuses its close (a file dialog of its views is
        // open) stays recorded, and nothing new is asked for.
        {"ui.popup-window", false, true, true, nullptr, "ui.popup-window", true},
        {"ui.popup-window", true, true, true, nullptr, "ui.popup-window", true},
    };
    auto* popup = dynamic_cast<CTestWindow*>(addObject(*m_ui, "test:window", "popup-window"));
    CView* view = opener("100");
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.recorded) + (row.alwaysCreate ? " always" : "") +
                     (row.refusesClose ? " refused" : ""));
        // The window is shared by the rows, so its messages and state are set back before each
        // one.
        popup->messages.clear();
        popup->created = true;
        popup->refusesClose = row.refusesClose;
        // The counter runs on over the rows, so a pass is judged by its difference from this
        // value.
        int before = m_opener->passes;
        CAttrMap created = eventOf({{"window", row.recorded}, {"is-popup", "1"}});
        // Stands for the message a new pop-up sends to its opener. It overwrites whatever the
        // previous row left recorded on the view.
        ASSERT_EQ(view->runEvent(CString("popup-created"), created), nullptr);
        EXPECT_TRUE(view->isPopupOpen);
        ASSERT_EQ(toggle(*view, {{"is-popup-toggle-always-create", row.alwaysCreate ? "1" : "0"}}), nullptr);
        EXPECT_EQ(popup->messages.size(), row.closes ? 1u : 0u);
        EXPECT_EQ(textOf(view->popupName), row.keptName);
        EXPECT_EQ(view->isPopupOpen, row.keptOpen);
        if (!row.waitFor) {
            // No request means no pass of the opener either, and lastRequest() would still return
            // the one from an earlier row.
            EXPECT_EQ(m_opener->passes, before);
            continue;
        }
        ASSERT_EQ(m_opener->passes, before + 1);
        EXPECT_EQ(textOf(lastRequest()->waitFor), row.waitFor);
    }
}

TEST_F(PopupTest, CloseAnswersCarryTheQueueIdAndTheView)
{
    CView* view = opener("100");
    // The queue id and the closer's name come with the request, and the answer goes to that closer
    // with the same id, so it can be matched to the waiting close. By default the view confirms;
    // answerCloseRequest with false denies.
    CAttrMap request = eventOf({{"queue-id", "7"}, {"window-closer", "ui.closer"}});
    ASSERT_EQ(view->runEvent(CString("pre-close-window"), request), nullptr);
    ASSERT_EQ(view->answerCloseRequest(request, false), nullptr);
    EXPECT_EQ(m_closer->answers, (std::vector<std::string>{"confirm 7 ui.root.opener", "deny 7 ui.root.opener"}));

    // With no closer named there is nobody to answer, and the event returns an error instead of
    // dropping the request silently.
    CAttrMap noCloser = eventOf({{"queue-id", "8"}});
    std::vector<std::string> lines = linesOf(view->runEvent(CString("pre-close-window"), noCloser));
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find("Unable to find object"), std::string::npos) << lines[0];

    ASSERT_EQ(view->runEvent(CString("close-window")), nullptr);
    EXPECT_EQ(m_window->messages.back(), "close-window");
}

// The targets of a and b point at each other. The result visits a, then b, and is stopped when it
// comes back to a.
TEST_F(PopupTest, AResultTravelsTheTargetsOnceAndStopsAtACycle)
{
    // A command that leaves a mark on its view when a result arrives, which shows whether the
    // event was really handled there.
    auto seen = [] {
        return node("ui:view-command", "seen",
                    {{"on-event", "popup-result"}, {"set-attr", "seen"}, {"set-attr-value", "yes"}});
    };
    ASSERT_EQ(
        build(windowRoot({node("ui:view", "a", {{"placement", "top"}, {"popup-result-target", "ui.root.b"}}, {seen()}),
                          node("ui:view", "b", {{"placement", "top"}, {"popup-result-target", "ui.root.a"}}),
                          node("ui:view", "c", {{"placement", "top"}}, {seen()})})),
        "");
    CAttrMap result = eventOf({{"value", "3"}});
    ASSERT_EQ(view("ui.root.a")->runEvent(CString("popup-result"), result), nullptr);
    EXPECT_TRUE(logged("Infinite loop caused by popup-result-target // ui.root.a"));
    // Two messages, one for each view visited; a third would mean that the cycle was entered
    // again.
    EXPECT_EQ(std::count(m_window->messages.begin(), m_window->messages.end(), "popup-close"), 2);
    EXPECT_EQ(textOf(view("ui.root.a")->getAttrStringCopy(CString("seen"))), "yes");

    // Cleared so that the empty check below covers the second event alone.
    m_window->messages.clear();
    // The result names the receiving view as its own source. That already counts as a cycle,
    // although c has no target: no close is sent, the command does not run, and "seen" falls back
    // to the given default.
    CAttrMap fromItself = eventOf({{"source", "ui.root.c"}});
    ASSERT_EQ(view("ui.root.c")->runEvent(CString("popup-result"), fromItself), nullptr);
    EXPECT_TRUE(logged("Infinite loop caused by popup-result-target // ui.root.c"));
    EXPECT_TRUE(m_window->messages.empty());
    EXPECT_EQ(textOf(view("ui.root.c")->getAttrStringCopy(CString("seen"), CString("no"))), "no");
}

} // namespace zul::views_test
