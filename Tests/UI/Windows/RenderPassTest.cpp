#include "RendererTestSupport.h"

#include "Platform/CGdiSurface.h"
#include "Support/PngWriter.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Views/CRenderClock.h"
#include "UI/Views/CSectorMap.h"
#include "UI/Windows/CLinearBitmapDC.h"
#include "UI/Windows/CRenderTime.h"

#include <cstring>
#include <thread>

#ifndef _WIN32
#include "Platform/Posix/CStandInGdi.h"
#include "Platform/Posix/CStandInTimerDriver.h"
#include "Platform/Posix/CStandInWindows.h"

#include <mutex>

namespace zul::windows_test {
namespace {

// Copies the four bytes out, which needs no alignment, and drops the top one, so that colours
// compare as 0xRRGGBB whatever that byte holds.
uint32_t pixel(const CLinearBitmap& bitmap, int x, int y)
{
    uint32_t value;
    std::memcpy(&value, bitmap.pixelAt(x, y), 4);
    return value & 0xFFFFFF;
}

// Fills without clipping, so the rectangle must lie inside the bitmap. The right and bottom edges
// are exclusive.
void paint(CLinearBitmap& bitmap, const CRectI& r, uint32_t value)
{
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x)
            std::memcpy(bitmap.pixelAt(x, y), &value, 4);
}

class RenderPass : public RendererTest {
protected:
    // A secondary-kind main window 300 x 200 (3 x 2 sectors) on a grey
    // background, with a static panel and a dynamic meter in sector (1, 0).
    void buildScene(Attrs rendererAttrs = {{"is-main-window", "true"}})
    {
        ASSERT_EQ(build(sceneWindow("w", std::move(rendererAttrs))), "");
        m_renderer = renderer("ui.w");
        m_map = m_renderer->sectorMap();
        // The first pass is done here, so a test starts with every sector drawn and sees only the
        // effects of its own changes.
        ASSERT_EQ(linesOf(m_renderer->render()), std::vector<std::string>{});
    }
    CFillView* fillView(const char* name) { return dynamic_cast<CFillView*>(view(std::string("ui.w.") + name)); }
    CView* rootOf() { return view("ui.w"); }

    // Set by buildScene and owned by the editor: null in a test that builds its own windows, and
    // stale once the editor is torn down.
    CWindowRenderer* m_renderer = nullptr;
    CSectorMap* m_map = nullptr;
};

TEST_F(RenderPass, AFirstPassDrawsEverySectorAndInvalidatesIt)
{
    buildScene();
    // Sectors are 128 pixels wide and high: 300 pixels need three columns and 200 need two rows,
    // the last of each only partly covered by the window.
    ASSERT_EQ(m_map->columns(), 3);
    ASSERT_EQ(m_map->rows(), 2);
    const CLinearBitmap& first = *m_map->sector(0, 0)->tile;
    EXPECT_EQ(pixel(first, 40, 40), 0xCC3333u);
    EXPECT_EQ(pixel(first, 10, 10), 0x808080u);
    // Tile pixels count from the sector's own corner, so window column 210 is column 82 of sector
    // (1, 0).
    EXPECT_EQ(pixel(*m_map->sector(1, 0)->tile, 210 - 128, 100), 0x33CC33u);
    EXPECT_TRUE(m_map->sectorsToPresent.isEmpty());
    EXPECT_EQ(m_map->dirtyCount(), 0);
    // Each view prepares once in the pass, whatever the sectors it covers.
    EXPECT_EQ(fillView("panel")->prepares, 1);
    EXPECT_EQ(dynamic_cast<CFillView*>(rootOf())->prepares, 1) << "the background covers all six sectors";
    // Forgets the calls made so far, so that the check below sees those of the second pass alone.
    clearCalls();
    ASSERT_EQ(linesOf(m_renderer->render()), std::vector<std::string>{});
    EXPECT_TRUE(calls("SetWindowPos").empty()) << "nothing changed, nothing moves";
}

// The background cache is marked, then a rectangle of the meter's sector
// made dirty: exactly the pixels the rectangle touches come from the cache.
TEST_F(RenderPass, ADirtyRectangleRestoresEveryPixelItTouches)
{
    struct Row {
        CRectD dirty;
        CRectI restored; // sector pixels
    };
    // The edges are rounded down and the last pixel touched is included. In the first row x runs
    // from 130.5 to 150.5, in the sector from 2.5 to 22.5, which touches columns 2 to 22: 21 of
    // them. From y 10 to 15 it is six rows, as an edge lying exactly on 15 still counts. The
    // second row ends at 23.2 and so gains a column; the third is cut to the sector.
    const Row rows[] = {
        {{130.5, 10, 20, 5}, {2, 10, 21, 6}},
        {{130.6, 10, 20.6, 5}, {2, 10, 22, 6}},
        {{100, -20, 200, 30}, {0, 0, 128, 11}},
    };
    buildScene();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.dirty.x);
        CSectorMap::Sector& sector = *m_map->sector(1, 0);
        ASSERT_TRUE(sector.isBackgroundValid);
        // Blue occurs nowhere in the scene, so a blue pixel in the tile can only have come from
        // the cache.
        paint(sector.backgroundCache, {0, 0, 128, 128}, 0x0000FF);
        // Invalidated on behalf of the dynamic meter, which leaves the background cache valid; the
        // pass therefore copies the blue instead of drawing the background again.
        m_map->invalidateRect(row.dirty, view("ui.w.meter"));
        ASSERT_EQ(linesOf(m_renderer->render()), std::vector<std::string>{});
        const CRectI& r = row.restored;
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) {
                const bool inside = x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
                // Fails both ways: for a blue pixel outside the rectangle and for one inside that
                // was not restored.
                if ((pixel(*sector.tile, x, y) == 0x0000FF) != inside)
                    FAIL() << x << "," << y << " " << std::hex << pixel(*sector.tile, x, y);
            }
        // Invalidating for the static root view has the background of the sector drawn afresh,
        // which removes the blue. Otherwise rows 10 to 15 restored by the first case would still
        // be blue when the third expects only rows 0 to 10.
        m_map->invalidateRect({128, 0, 128, 128}, rootOf());
        ASSERT_EQ(linesOf(m_renderer->render()), std::vector<std::string>{});
    }
}

// The pass puts on the screen exactly what it drew: the part of the meter's
// sector the dirty rectangle touches, not the whole tile, and leaves the
// window nothing to paint. A window whose context cannot be had is told to
// paint that part instead.
TEST_F(RenderPass, APassShowsOnlyThePartOfTheTileItDrew)
{
    struct Row {
        CRectD dirty;
        WindowRect shown; // client pixels
    };
    // The right and bottom edges are exclusive here: x from 200 to 210 touches pixel 210 as well,
    // so the edge is 211.
    const Row rows[] = {
        {{130.5, 10, 20, 5}, {130, 10, 151, 16}},
        {{200, 100, 10, 10}, {200, 100, 211, 111}},
    };
    buildScene();
    CLinearBitmapDC marker;
    ASSERT_EQ(marker.resize(300, 200), nullptr);
    // The whole window is covered with blue before each pass, so every pixel the pass shows stands
    // out against it.
    paint(marker, {0, 0, 300, 200}, 0x0000FF);
    for (const bool contextFails : {false, true}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.dirty.x);
            SCOPED_TRACE(contextFails);
            DeviceContext context = CGdiSurface::windowContext(m_renderer->window());
            marker.blit(context, 0, 0);
            CGdiSurface::releaseContext(m_renderer->window(), context);
            {
                // The braces give the lock back before render() runs; a std::mutex cannot be
                // locked twice by one thread. Clearing the flag drops any update left from an
                // earlier row, so the check below speaks of this pass alone.
                std::lock_guard<std::mutex> locked(CStandInWindows::instance().lock);
                CStandInWindows::instance().windows[m_renderer->window()].updatePending = false;
            }
            // Ordered only now, since putting the marker on the window needs a context too.
            if (contextFails)
                CStandInGdi::instance().failNext(CStandInGdi::Call::WindowContext, 8);
            m_map->invalidateRect(row.dirty, view("ui.w.meter"));
            ASSERT_EQ(linesOf(m_renderer->render()), std::vector<std::string>{});
            CLinearBitmap composed, shot;
            ASSERT_TRUE(composeTiles(*m_renderer, composed));
            ASSERT_TRUE(captureWindow(*m_renderer, shot));
            const WindowRect& r = row.shown;
            for (int y = 0; y < 200; ++y)
                for (int x = 0; x < 300; ++x) {
                    // With a failing context nothing reaches the screen during the pass, so the
                    // whole window must still be blue.
                    const bool inside = !contextFails && x >= r.left && x < r.right && y >= r.top && y < r.bottom;
                    const uint32_t expected = inside ? pixel(composed, x, y) : 0x0000FFu;
                    if (pixel(shot, x, y) != expected)
                        FAIL() << x << "," << y << " " << std::hex << pixel(shot, x, y);
                }
            // Held to the end of the round, because the reference below points into the windows
            // the lock guards.
            std::lock_guard<std::mutex> locked(CStandInWindows::instance().lock);
            const CStandInWindows::Window& window = CStandInWindows::instance().windows[m_renderer->window()];
            // An update is pending only where the pass could not draw by itself; it then has to
            // cover exactly the part that would have been shown.
            ASSERT_EQ(window.updatePending, contextFails);
            if (!contextFails)
                continue;
            EXPECT_EQ(window.update.left, r.left);
            EXPECT_EQ(window.update.top, r.top);
            EXPECT_EQ(window.update.right, r.right);
            EXPECT_EQ(window.update.bottom, r.bottom);
        }
    }
}

// A sector in which nothing draws any more does not keep what was drawn.
TEST_F(RenderPass, ASectorNothingDrawsInIsCleared)
{
    buildScene();
    ASSERT_EQ(pixel(*m_map->sector(0, 0)->tile, 40, 40), 0xCC3333u);
    // With the root view silent as well, not even the background covers the old pixels: only
    // clearing the tile can remove them.
    for (CFillView* v : {fillView("panel"), fillView("meter"), dynamic_cast<CFillView*>(rootOf())})
        if (v)
            v->drawsNothing = true;
    // These calls make the sectors dirty, so that the next pass visits them although no view draws
    // there any more.
    rootOf()->invalidate();
    view("ui.w.panel")->invalidate();
    clearCalls();
    ASSERT_EQ(linesOf(m_renderer->render()), std::vector<std::string>{});
    // Zero rather than the panel's old colour shows that the tile was emptied.
    EXPECT_EQ(pixel(*m_map->sector(0, 0)->tile, 40, 40), 0u);
    EXPECT_EQ(m_map->dirtyCount(), 0);
}

// Windows without a window, so that no timer renders meanwhile.
// Paint copies whole tiles of the sectors that exist; the window's pixels
// on the fake screen are then the tiles put together.
TEST_F(RenderPass, PaintCopiesTheExistingTilesToTheWindow)
{
    buildScene();
    CAttrMap attrs;
    // The rectangle reaches from -200 to 800 both ways, far beyond the 300 x 200 window, so the
    // paint has to keep to the sectors that exist.
    attrs.findOrInsert("x")->setDouble(-200);
    attrs.findOrInsert("y")->setDouble(-200);
    attrs.findOrInsert("width")->setDouble(1000);
    attrs.findOrInsert("height")->setDouble(1000);
    DeviceContext context = CGdiSurface::windowContext(m_renderer->window());
    m_renderer->setPaintContext(context);
    EXPECT_EQ(linesOf(m_renderer->runEvent(CString("paint"), attrs)), std::vector<std::string>{});
    // Taken back before the context is released, so the renderer does not hold on to a context
    // that is no longer valid.
    m_renderer->setPaintContext(nullptr);
    CGdiSurface::releaseContext(m_renderer->window(), context);
    CLinearBitmap composed, shot;
    ASSERT_TRUE(composeTiles(*m_renderer, composed));
    ASSERT_TRUE(captureWindow(*m_renderer, shot));
    EXPECT_TRUE(test::PngWriter::write(composed, "windows-scene-native.png"));
    EXPECT_EQ(firstDifference(composed, shot), "");
    // Two fixed colours as well, since two empty pictures would also be equal to each other.
    EXPECT_EQ(pixel(shot, 40, 40), 0xCC3333u);
    EXPECT_EQ(pixel(shot, 210, 100), 0x33CC33u);
}

TEST_F(RenderPass, TheClockAdvancesAfterRenderFromZeroAndIsShared)
{
    CRenderTime::restart();
    // A value no pass produces, so that a clock of 0 below proves that the first pass set it.
    CRenderClock::set(-1);
    ASSERT_EQ(build(windowNode("first", {{"width", "0"}, {"height", "0"}}, {})), "");
    ASSERT_EQ(build(windowNode("second", {{"width", "0"}, {"height", "0"}}, {})), "");
    ASSERT_EQ(build(node("test:render-probe", "probe", {})), "");
    auto* probe = dynamic_cast<CRenderProbe*>(m_root->findObject(CString("ui.probe")));
    CWindowRenderer* first = renderer("ui.first");
    // The probe listens to the first window only; a pass of the second adds nothing to what it has
    // seen.
    probe->listenObject(first->fullName(), CString("render"), CString("render-seen"));
    ASSERT_EQ(linesOf(first->render()), std::vector<std::string>{});
    EXPECT_EQ(CRenderClock::now(), 0) << "the first pass of the process starts the clock";
    CStandInTimerDriver::advance(250);
    ASSERT_EQ(linesOf(first->render()), std::vector<std::string>{});
    // The listeners run before the clock moves on: the first pass shows them the -1 set above, the
    // second the 0 of the first pass, while the clock itself already stands at 0.25.
    EXPECT_EQ(probe->seen, (std::vector<double>{-1, 0})) << "render listeners see the previous pass's clock";
    EXPECT_EQ(CRenderClock::now(), 0.25);
    CStandInTimerDriver::advance(100);
    ASSERT_EQ(linesOf(renderer("ui.second")->render()), std::vector<std::string>{});
    EXPECT_EQ(CRenderClock::now(), 0.35) << "one clock for every window";
    // The pass of the second window moved the shared clock by 0.1 but does not count here.
    EXPECT_EQ(first->renderPassCount(), 2);
}

// Editors of two instances render on two threads: one origin, and the
// views' clock follows the shared time.
TEST_F(RenderPass, EditorsOnTwoThreadsShareOneClock)
{
    CRenderTime::restart();
    // These 40 ms pass before the first advance() and must not count: the origin is taken at the
    // first pass, not at the restart, so the time below is 0 and not 0.04.
    CStandInTimerDriver::advance(40);
    auto passes = [] {
        for (int i = 0; i < 2000; ++i)
            CRenderTime::advance();
    };
    std::thread other(passes);
    passes();
    other.join();
    EXPECT_EQ(CRenderTime::seconds(), 0);
    EXPECT_EQ(CRenderClock::now(), 0);
    CStandInTimerDriver::advance(20);
    EXPECT_EQ(CRenderTime::advance(), 0.02);
    EXPECT_EQ(CRenderClock::now(), 0.02);
}

// An editor rendering on another thread keeps its clock to itself: the
// views of this thread's editor go on seeing the time of their own last pass.
TEST_F(RenderPass, AnotherThreadsPassLeavesThisThreadsClock)
{
    CRenderTime::restart();
    // Sets the origin on this thread and leaves its clock at 0.
    EXPECT_EQ(CRenderTime::advance(), 0);
    CStandInTimerDriver::advance(500);
    double seenThere = -1;
    std::thread other([&seenThere] {
        CRenderTime::advance();
        seenThere = CRenderClock::now();
    });
    other.join();
    // Half a second shows that the other thread counts from the shared origin; with one of its own
    // it would have seen 0. The value is read after join(), when the thread can no longer write
    // it.
    EXPECT_EQ(seenThere, 0.5);
    EXPECT_EQ(CRenderClock::now(), 0);
}

// A top-level window takes a new size at the next pass; the plug-in window
// only when the resizer says so, at once and without moving.
TEST_F(RenderPass, BoundsMoveTopLevelWindowsAtTheNextPass)
{
    buildScene();
    clearCalls();
    resizeRoot("ui.w", 320, 200);
    EXPECT_TRUE(m_renderer->isBoundsPending());
    EXPECT_TRUE(calls("SetWindowPos").empty());
    ASSERT_EQ(linesOf(m_renderer->render()), std::vector<std::string>{});
    // Comparing the whole list also proves that there was just one call. The window handle is
    // written as a decimal number.
    EXPECT_EQ(calls("SetWindowPos"),
              std::vector<std::string>{"SetWindowPos 0x714 " +
                                       std::to_string(reinterpret_cast<uintptr_t>(m_renderer->window()))});
    EXPECT_FALSE(m_renderer->isBoundsPending());
}

TEST_F(RenderPass, TheHostsIdleCallRendersThePluginWindowWithBuiltinRefresh)
{
    // The numbers are passes for each event. Two timer events and one idle call follow, so {"1",
    // true, 0, 1} expects no pass from the timer and one from the idle call, while {"0", true, 1,
    // 0} expects two and then none.
    struct Row {
        const char* refresh; // "" removes the settings object
        bool pluginWindow;
        int timerPasses;
        int idlePasses;
    };
    const Row rows[] = {{"0", true, 1, 0}, {"1", true, 0, 1}, {"1", false, 1, 0}, {"", true, 1, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.refresh) + (row.pluginWindow ? " plug-in" : " stand-alone"));
        // Each row gets a new editor, with its settings object back in place. The calls stay
        // paired with the fixture's own: its SetUp ran before the loop, and its TearDown follows
        // the last row.
        TearDown();
        SetUp();
        if (*row.refresh)
            m_settings->setAttrString(CString("builtin-refresh"), CString(row.refresh), true);
        else
            m_settings->destroyTree();
        buildScene({{"is-main-window", "true"}, {"is-plugin-vst", row.pluginWindow ? "true" : "false"}});
        // Counted after buildScene, which renders once itself.
        const int before = m_renderer->renderPassCount();
        EXPECT_EQ(linesOf(m_renderer->runEvent(CString("render-timer"))), std::vector<std::string>{});
        EXPECT_EQ(linesOf(m_renderer->runEvent(CString("render-timer"))), std::vector<std::string>{});
        EXPECT_EQ(m_renderer->renderPassCount(), before + 2 * row.timerPasses);
        m_renderer->onEditorIdle();
        EXPECT_EQ(m_renderer->renderPassCount(), before + 2 * row.timerPasses + row.idlePasses);
        // Without the settings object the timer renders as if the refresh were off, and the log
        // gets one line in all, not one for each event.
        if (!*row.refresh) {
            EXPECT_EQ(loggedCount("NULL pointer usage detected!"), 1);
        }
    }
}

} // namespace
} // namespace zul::windows_test
#endif
