// Auto-click on the stand-in's virtual clock: a pointer resting over a text
// view of a window with a timeout clicks it about every timeout, moves push
// the next click back, and views that may not be clicked only re-arm.
#ifndef _WIN32
#include "Platform/CVisibleWindows.h"
#include "Platform/Posix/CStandInTimerDriver.h"
#include "RendererTestSupport.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Views/CRenderClock.h"
#include "UI/Views/CTextViewBase.h"
#include "UI/Windows/CRenderTime.h"

namespace zul::windows_test {
namespace {

struct Click {
    std::string view;
    double clock;
    double x;
    double y;
};

std::vector<Click>& clicks()
{
    static std::vector<Click> entries;
    return entries;
}

// A text view that notes each automatic click with the render clock.
class CClickTextView : public CTextViewBase {
public:
    static void declareMembers(CClassInfo* info)
    {
        CView::registerMembers(info);
        ZUL_MESSAGE_ATTRS_HANDLER(info, CClickTextView, "auto-click", onAutoClick);
    }
    CError* onAutoClick(CAttrMap& attrs)
    {
        const std::string full = textOf(fullName());
        clicks().push_back({full.substr(full.rfind('.') + 1), CRenderClock::now(),
                            attrs.findOrInsert("x")->doubleForm(), attrs.findOrInsert("y")->doubleForm()});
        return nullptr;
    }
};

CodeNode placedAt(const char* tag, const char* name, int x, int y, Attrs more = {}, std::vector<CodeNode> children = {})
{
    CodeNode made = placed(name, x, y, 100, 30, "FFFFFF", false);
    made.tag = tag;
    made.attrs.insert(made.attrs.end(), more.begin(), more.end());
    made.children = std::move(children);
    return made;
}

constexpr const char* kText = "test:click-text";

class AutoClick : public RendererTest {
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        static const CCreatorRecord creators[] = {ZUL_CREATOR("test:click-text", CClickTextView),
                                                  ZUL_CREATOR_TABLE_END};
        registerCreatorsOnce(creators);
        CRenderTime::restart();
        CRenderClock::set(0);
        clicks().clear();
        const std::vector<CodeNode> views{
            placedAt(kText, "item", 20, 20, {}, {placedAt(kText, "through", 0, 0, {{"is-click-through", "1"}})}),
            placedAt("ui:view", "plain", 20, 60),
            placedAt(kText, "off", 20, 100, {{"is-disabled", "1"}}),
        };
        ASSERT_EQ(
            build(windowNode(
                "list",
                {{"width", "300"}, {"height", "200"}, {"auto-click-timeout", "0.1"}, {"window-alignment", "bottom"}},
                {{"is-main-window", "true"}}, views)),
            "");
        ASSERT_EQ(
            build(
                windowNode(
                    "other",
                    {{"width", "200"}, {"height", "100"}, {"auto-click-timeout", "-1"}, {"window-alignment", "right"}},
                    {}, {placedAt(kText, "far", 0, 0)}),
                "ui.list"),
            "");
        list = renderer("ui.list");
        ASSERT_TRUE(list->isWindowCreated());
        ASSERT_TRUE(renderer("ui.list.other")->isWindowCreated());
    }
    // Rests the pointer at x, y of the named view.
    void pointAt(const char* path, double x, double y)
    {
        CView* target = view(path);
        ASSERT_NE(target, nullptr);
        auto* window =
            dynamic_cast<CWindowRenderer*>(findObject(target->rootView->getAttrStringCopy(CString("window"))));
        WindowRect rect;
        ASSERT_TRUE(CVisibleWindows::windowRect(window->window(), rect));
        m_sharedData->pointer().x = rect.left + target->area->total().x + x;
        m_sharedData->pointer().y = rect.top + target->area->total().y + y;
    }
    CObject* findObject(const CString& name) const { return m_root->findObject(name); }
    // Lets the time pass up to the render clock's value.
    void runUntil(double clock)
    {
        while (CRenderClock::now() < clock)
            CStandInTimerDriver::advance(5);
    }
    CWindowRenderer* list = nullptr;
};

// The clock's first second counts as not armed: the resting pointer clicks
// only from then on, about every timeout at the timer's 30 ticks a second.
TEST_F(AutoClick, ARestingPointerClicksAboutEveryTimeoutAfterTheClocksFirstSecond)
{
    pointAt("ui.list.item", 5, 7);
    runUntil(2.0);
    ASSERT_GE(clicks().size(), 7u);
    EXPECT_LE(clicks().size(), 10u);
    EXPECT_GE(clicks()[0].clock, 1.0);
    EXPECT_LT(clicks()[0].clock, 1.0 + 0.1 + 0.07);
    for (size_t i = 1; i < clicks().size(); ++i) {
        const double period = clicks()[i].clock - clicks()[i - 1].clock;
        EXPECT_GE(period, 0.1) << i;
        EXPECT_LE(period, 0.1 + 2.0 / 30 + 0.026) << i;
    }
    EXPECT_EQ(clicks()[0].view, "item");
    EXPECT_DOUBLE_EQ(clicks()[0].x, 5);
    EXPECT_DOUBLE_EQ(clicks()[0].y, 7);
}

// A text view's mouse move resets the time: the next click waits a whole
// timeout from the move.
TEST_F(AutoClick, AMoveDelaysTheNextClickByAWholeTimeout)
{
    pointAt("ui.list.item", 5, 7);
    runUntil(1.3);
    ASSERT_FALSE(clicks().empty());
    for (int move = 0; move < 6; ++move) {
        clicks().clear();
        const double movedAt = CRenderClock::now();
        ASSERT_EQ(linesOf(list->runEvent(CString("reset-auto-click"))), std::vector<std::string>{});
        runUntil(movedAt + 0.05 + 0.01 * move);
        EXPECT_TRUE(clicks().empty()) << move;
    }
    runUntil(CRenderClock::now() + 0.2);
    ASSERT_FALSE(clicks().empty());
}

// Views that may not be clicked only move the time on, so that a click
// never waits on a time long past; back over the item, the clicks resume.
TEST_F(AutoClick, OnlyEnabledTextViewsOfTheWindowAreClicked)
{
    const struct {
        const char* what;
        const char* path; // null: outside every window
        bool blocked;
        const char* clicked; // "" for none
    } cases[] = {
        {"a plain view", "ui.list.plain", false, ""},
        {"a disabled text view", "ui.list.off", false, ""},
        {"a text view of another window", "ui.list.other.far", false, ""},
        {"no window", nullptr, false, ""},
        {"a blocked window", "ui.list.item", true, ""},
        {"a click-through child", "ui.list.item.through", false, "item"},
    };
    runUntil(1.2);
    for (const auto& row : cases) {
        clicks().clear();
        if (row.path)
            pointAt(row.path, 50, 15);
        else
            m_sharedData->pointer().x = m_sharedData->pointer().y = -5000;
        ASSERT_EQ(linesOf(list->setAttrString(CString("is-blocked"), CString(row.blocked ? "1" : "0"), true)),
                  std::vector<std::string>{});
        runUntil(CRenderClock::now() + 0.5);
        const std::string first = clicks().empty() ? "" : clicks()[0].view;
        EXPECT_EQ(first, row.clicked) << row.what;
        EXPECT_GT(list->autoClickTime(), CRenderClock::now() - 0.05) << row.what << ": not re-armed";
        clicks().clear();
        pointAt("ui.list.item", 5, 7);
        ASSERT_EQ(linesOf(list->setAttrString(CString("is-blocked"), CString("0"), true)), std::vector<std::string>{});
        runUntil(CRenderClock::now() + 0.25);
        ASSERT_FALSE(clicks().empty()) << row.what;
    }
}

} // namespace
} // namespace zul::windows_test
#endif
