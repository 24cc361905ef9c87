/*
 * Builds the scene that the scroller tests share and drives it by hand. SetUp registers the
 * creators and adds the settings, the timer template and the bar's images; buildBar then lays out
 * a scrolled view with a bar tied to it and renders once. From there a test sends messages with
 * send and advances scrolling with tick, so nothing waits on real time. TearDown closes the scene
 * and checks the pointer's display count.
 */
#include "ScrollersTestSupport.h"

#include "Core/CAttrMap.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CTimer.h"
#include "Core/CTimerClass.h"
#include "Core/Object/ObjectTestSupport.h"
#ifndef _WIN32
#include "Platform/Posix/CStandInPointer.h"
#endif
#include "UI/Controls/Scrollers/ScrollersCreators.h"

namespace zul::scrollers_test {

void ScrollerTest::SetUp()
{
    ControlsViewTest::SetUp();
    // SetUp runs before every test, but the creators and the timer class are registered once per
    // process. The flag is set first, so a failed registration is reported by one test and not
    // repeated by the rest.
    static bool registered = false;
    if (!registered) {
        registered = true;
        EXPECT_EQ(CCreatorRegistry::registerTable(kScrollersCreators), nullptr);
        if (!CTimerClass::instance().isRegistered()) {
            EXPECT_EQ(CTimerClass::instance().init(CString("Test Scrollers ")), nullptr);
        }
    }
#ifndef _WIN32
    CStandInPointer::instance().reset();
#endif
    // Without settings a drag counts as in tablet mode and leaves the
    // pointer where it is.
    views_test::addObject(*m_ui, "ui:global-settings", "global-settings");
    // The scroll timer's template.
    addCodeTemplate(*m_ui, "core:timer", "core:timer", {});
    // The vertical set swaps each width and height: the 10 x 20 body becomes 20 x 10.
    addImageSet("bar", {{0, 10, 20, 200}, {1, 4, 20, 210}, {2, 4, 20, 220}, {3, 6, 20, 230}, {4, 6, 20, 240}});
    addImageSet("vbar", {{0, 20, 10, 200}, {1, 20, 4, 210}, {2, 20, 4, 220}, {3, 20, 6, 230}, {4, 20, 6, 240}});
}

void ScrollerTest::TearDown()
{
    // The views go first, because a bar destroyed in mid-drag shows the pointer again only then;
    // checked earlier, the count would still be -1.
    ControlsViewTest::TearDown();
#ifndef _WIN32
    EXPECT_EQ(CStandInPointer::instance().displayCount, 0) << "the pointer was left hidden";
#endif
}

CScrollerBar* ScrollerTest::buildBar(int length, Attrs more, bool vertical)
{
    const std::string along = std::to_string(length);
    Attrs bar{{"placement", "top"},
              {"width", "full"},
              {"height", "full"},
              {"timer-tag", "core:timer"},
              {"image-set", vertical ? "shared::vbar" : "shared::bar"}};
    if (vertical)
        bar.push_back({"is-vertical", "1"});
    bar.insert(bar.end(), more.begin(), more.end());
    Attrs container{{"placement", "overlay"},
                    {"alignment-h", "left"},
                    {"alignment-v", "top"},
                    {"width", vertical ? "20" : along},
                    {"height", vertical ? along : "20"},
                    {"scrolled-view", "^.s"}};
    // The view starts at 450, clear of a 400-pixel bar that begins at 0. It is a sibling of the
    // container, which is what "^.s" resolves to.
    EXPECT_EQ(buildRoot({node("ui:view", "s",
                              {{"placement", "overlay"},
                               {"is-scrollable", "1"},
                               {"width", "100"},
                               {"height", "100"},
                               {"outer-border", "L450 T10"}}),
                         node("ui:view", "c", container, {node("ui:scroller-bar", "bar", bar)})},
                        512, 512),
              "");
    render();
    return dynamic_cast<CScrollerBar*>(view("ui.root.c.bar"));
}

CError* ScrollerTest::send(CObject& to, const char* name, std::vector<std::pair<const char*, double>> attrs)
{
    CAttrMap map;
    for (const auto& [attr, value] : attrs)
        map.findOrInsert(attr)->setDouble(value);
    return to.runEvent(CString(name), map);
}

void ScrollerTest::tick(CScrollerBar& bar)
{
    // A fatal assertion in a helper leaves only the helper: the calling test goes on after a
    // failed tick.
    ASSERT_NE(bar.scrollTimer, nullptr);
    ASSERT_EQ(bar.scrollTimer->tick(), nullptr);
}

} // namespace zul::scrollers_test
