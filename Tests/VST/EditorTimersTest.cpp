// The product's editor on a real instance, in the stand-in window system:
// at rest only the timers of the frame, the meters and the spectrum run, and
// each gesture's timer runs from the gesture's start until its work is done.
#ifndef _WIN32

#include "EqFrameEditorSupport.h"

#include "Core/CTimer.h"
#include "Platform/CWindowSystem.h"
#include "Platform/Posix/CStandInTimerDriver.h"
#include "UI/Controls/CurveEditor/CControlSurface.h"
#include "UI/Views/CView.h"
#include "UI/Windows/CWindowRenderer.h"
#include "VST/CAudioWrapperVSTEditor.h"

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace zul::vst_test {
namespace {

const char* const kSurface = "c.eq-frame.eq-parametric.main-container.control-surface";
const char* const kGraph = "c.eq-frame.eq-parametric.main-container.graph";

void collectRunning(const CObject& object, std::vector<const CTimer*>& running)
{
    if (const auto* timer = dynamic_cast<const CTimer*>(&object); timer && timer->isRunning())
        running.push_back(timer);
    for (int i = 0; i < object.childCount(); ++i)
        collectRunning(*object.childAt(i), running);
}

class EditorTimers : public EqFrameEditor {
protected:
    void SetUp() override
    {
        EqFrameEditor::SetUp();
        ASSERT_TRUE(open());
        curveRect(left, top, width, height);
        ASSERT_GT(width, 100);
    }
    // The timers of the editor's tree whose system timer is set.
    std::set<std::string> running() const
    {
        std::set<std::string> names;
        for (const CTimer* timer : runningTimers())
            names.insert(test::text(timer->fullName()));
        return names;
    }
    std::vector<const CTimer*> runningTimers() const
    {
        std::vector<const CTimer*> timers;
        collectRunning(*editor->uiRoot(), timers);
        return timers;
    }
    bool isRunning(const std::string& path) const
    {
        const auto* timer = dynamic_cast<const CTimer*>(mainObject(path));
        return timer && timer->isRunning();
    }
    // Lets virtual time pass in render ticks, with a pass after each, until
    // the condition holds or a second went by.
    bool tickUntil(const std::function<bool()>& condition)
    {
        for (int tick = 0; tick < 40; ++tick) {
            if (condition())
                return true;
            CStandInTimerDriver::advance(25);
            CWindowSystem::pumpMessages();
        }
        return condition();
    }
    int xAt(double fraction) const { return left + int(std::lround(fraction * (width - 1))); }
    int yAt(double fraction) const { return top + int(std::lround(fraction * (height - 1))); }

    int left = 0, top = 0, width = 0, height = 0;
};

// The gestures' timers (the curve editor's auto-scroll and update timers,
// the graph's fade, the scroller bars' repeats, the window's auto-click and
// text cursor, the window resizer's) are idle; what runs draws, moves the
// meters and the spectrum, and keeps the window's place.
TEST_F(EditorTimers, AnIdleEditorRunsOnlyTheTimersOfItsDisplays)
{
    tickUntil([] { return false; });
    const std::set<std::string> names = running();
    for (const std::string& name : names)
        EXPECT_EQ(name.find("auto-scroll-timer"), std::string::npos) << name;
    const std::string surface = std::string(kSurface);
    EXPECT_FALSE(isRunning(surface + ".auto-scroll-timer"));
    EXPECT_FALSE(isRunning(surface + ".update-timer"));
    EXPECT_FALSE(isRunning(std::string(kGraph) + ".fade-timer"));
    EXPECT_FALSE(isRunning("window-renderer.auto-click-timer"));
    EXPECT_FALSE(isRunning("window-renderer.cursor-timer"));
    EXPECT_FALSE(isRunning("window-renderer.window-resizer.update-timer"));
    for (const std::string& name : names) {
        EXPECT_EQ(name.find("scroll-timer"), std::string::npos) << name;
        EXPECT_EQ(name.find("fade-timer"), std::string::npos) << name;
    }
    std::string all;
    for (const std::string& name : names)
        all += name + " ";
    RecordProperty("running", all);
    EXPECT_TRUE(isRunning("window-renderer.render-timer")) << all;
}

// What runs at rest shares one system timer, at the render timer's rate,
// and the frame still draws forty times a second.
TEST_F(EditorTimers, TheRunningTimersShareOneSystemTimerAtTheRenderRate)
{
    tickUntil([] { return false; });
    std::set<WindowHandle> windows;
    const std::vector<const CTimer*> timers = runningTimers();
    for (const CTimer* timer : timers)
        windows.insert(timer->window());
    ASSERT_GT(timers.size(), 2u);
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(CStandInTimerDriver::period(*windows.begin(), 0), 25u);
    const auto* renderer = dynamic_cast<const CWindowRenderer*>(mainObject("window-renderer"));
    ASSERT_NE(renderer, nullptr);
    const int32_t passes = renderer->renderPassCount();
    for (int tick = 0; tick < 40; ++tick) {
        CStandInTimerDriver::advance(25);
        CWindowSystem::pumpMessages();
    }
    EXPECT_EQ(renderer->renderPassCount() - passes, 40);
}

// A rubber band runs the curve editor's auto-scroll and update timers from
// the press; the band still selects what it encloses, and both timers stop
// once it is released.
TEST_F(EditorTimers, ARubberBandRunsTheCurveEditorsTimersUntilItsRelease)
{
    const std::string surface = std::string(kSurface);
    auto* editorView = dynamic_cast<CControlSurface*>(curveEditor());
    ASSERT_NE(editorView, nullptr);
    // The factory default's bands.
    ASSERT_TRUE(waitFor([&] { return editorView->markers.count() >= 2; }));
    move(xAt(0.01), yAt(0.01));
    press(xAt(0.01), yAt(0.01));
    EXPECT_TRUE(isRunning(surface + ".auto-scroll-timer"));
    EXPECT_TRUE(isRunning(surface + ".update-timer"));
    move(xAt(0.99), yAt(0.99), true);
    CStandInTimerDriver::advance(50);
    CWindowSystem::pumpMessages();
    EXPECT_TRUE(isRunning(surface + ".auto-scroll-timer"));
    release(xAt(0.99), yAt(0.99));
    EXPECT_EQ(editorView->selectionList.count(), editorView->markers.count());
    EXPECT_FALSE(isRunning(surface + ".update-timer"));
    EXPECT_TRUE(tickUntil([&] { return !isRunning(surface + ".auto-scroll-timer"); }));
}

} // namespace
} // namespace zul::vst_test

#endif
