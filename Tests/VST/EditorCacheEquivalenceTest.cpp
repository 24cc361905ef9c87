// The product's editor drawn through its caches, frame after frame, is the
// editor drawn from scratch: after every render pass of a session with
// audio playing, band edits, hovers, a palette change, a resize and a scale
// change, each tile the window shows holds exactly the pixels that drawing
// every view of its sector anew gives, and so does the window itself: what
// the passes (and the paints the system sends) put on the screen through the
// window's drawing context. The same holds for a pop-up list
// redrawn while it is open, and while time runs: looks fading, timers
// ticking, the pop-up's own render timer drawing it.
#ifndef _WIN32

#include "EqFrameEditorSupport.h"

#include "Core/CApplicationHolder.h"
#include "Core/CLocalData.h"
#include "Core/TestText.h"
#include "Platform/CVisibleWindows.h"
#include "Platform/Posix/CStandInGdi.h"
#include "Platform/Posix/CStandInTimerDriver.h"
#include "Platform/Posix/CStandInWindows.h"
#include "Support/PngWriter.h"
#include "UI/Controls/CurveEditor/CControlSurface.h"
#include "UI/Controls/Selectors/CSelector.h"
#include "UI/Controls/Spectrum/CSpectrum.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Views/CSectorMap.h"
#include "UI/Views/CView.h"
#include "UI/Views/CViewClip.h"
#include "UI/Windows/CWindowRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

namespace zul::vst_test {
namespace {

const char* const kLook = "c.top-bar.controls.look";
const char* const kBypass = "c.top-bar.controls.bypass-row.bypass";

class EditorCacheEquivalence : public EqFrameEditor {
protected:
    void SetUp() override
    {
        EqFrameEditor::SetUp();
        ASSERT_TRUE(open());
        resume();
    }
    void TearDown() override
    {
        EqFrameEditor::TearDown();
        CApplicationHolder::applyUIScale(CString("1.0"));
    }
    void resume()
    {
        effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, 44100.0f);
        effect->dispatcher(effect, effSetBlockSize, 0, 512, nullptr, 0.0f);
        effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
    }

    // Music-like audio for a render tick: noise swelling and a bass tone,
    // so that the spectrum and the meters move every frame.
    void playTick()
    {
        std::vector<float> in[2], out[2];
        for (int c = 0; c < 2; ++c) {
            in[c].resize(512);
            out[c].assign(512, 0.0f);
        }
        for (int block = 0; block < 2; ++block) {
            for (int t = 0; t < 512; ++t, ++m_frame) {
                m_seed = m_seed * 1664525u + 1013904223u;
                const double white = double(m_seed >> 8) / double(1u << 24) * 2.0 - 1.0;
                m_low = 0.95 * m_low + 0.05 * white;
                const double time = double(m_frame) / 44100.0;
                const double gain = 0.05 + 0.25 * (0.5 + 0.5 * std::sin(3.14159265358979 * 1.7 * time));
                const double tone = 0.3 * std::sin(2.0 * 3.14159265358979 * 55.0 * time);
                in[0][size_t(t)] = float(gain * (4.0 * m_low + 0.3 * white + tone));
                in[1][size_t(t)] = float(gain * (3.0 * m_low + 0.3 * white + tone));
            }
            float* ins[2] = {in[0].data(), in[1].data()};
            float* outs[2] = {out[0].data(), out[1].data()};
            effect->processReplacing(effect, ins, outs, 512);
        }
        ASSERT_EQ(firstLine(find("ui.viz-exchange")->runEvent(CString("on-timer"))), "");
    }

    // Render passes with audio between them, each checked against the
    // drawing from scratch, in the main window and in the open pop-up.
    // While the clock runs, a render tick's time passes before each pass
    // (the timers tick, the pop-up renders on its own timer).
    void frames(const char* step, int count)
    {
        for (int i = 0; i < count; ++i) {
            playTick();
            if (m_isClockRunning)
                CStandInTimerDriver::advance(25);
            CWindowSystem::pumpMessages();
            exposeAsTheSystemDoes(*renderer());
            ASSERT_EQ(firstLine(renderer()->render()), "");
            expectSameAsUncached(*renderer(), step, i);
            if (CWindowRenderer* popup = openPopup()) {
                exposeAsTheSystemDoes(*popup);
                ASSERT_EQ(firstLine(popup->render()), "");
                expectSameAsUncached(*popup, step, i);
                ++m_popupFramesChecked;
            }
        }
    }

    // The renderer of the pop-up the curve editor opened, once its window
    // exists.
    CWindowRenderer* openPopup() const
    {
        CView* opener = curveEditor();
        if (!opener || opener->popupName.isEmpty())
            return nullptr;
        auto* window = dynamic_cast<CWindowRenderer*>(opener->findObject(opener->popupName));
        return window && window->isWindowCreated() ? window : nullptr;
    }

    // A right click on the band's marker nearest to a window point, as the
    // window system delivers it: the marker's list of filter types opens.
    void rightClickMarkerNear(int x, int y)
    {
        auto* surface = dynamic_cast<CControlSurface*>(curveEditor());
        ASSERT_NE(surface, nullptr);
        ASSERT_GT(surface->markers.count(), 0);
        const CRectD& total = surface->area->total();
        const CSPointMarker* nearest = nullptr;
        double best = 0;
        for (const CSPointMarker* marker : surface->markers) {
            const double dx = total.x + marker->centreX - x, dy = total.y + marker->centreY - y;
            if (!nearest || dx * dx + dy * dy < best) {
                nearest = marker;
                best = dx * dx + dy * dy;
            }
        }
        const int mx = int(total.x + nearest->centreX), my = int(total.y + nearest->centreY);
        move(mx, my);
        sendTo(renderer()->window(), kRightDown, 2, mx, my);
        sendTo(renderer()->window(), kRightUp, 0, mx, my);
    }
    static void sendTo(WindowHandle window, uint32_t message, uintptr_t buttons, int x, int y)
    {
        CVisibleWindows::sendMessage(window, message, buttons, intptr_t((uint32_t(uint16_t(y)) << 16) | uint16_t(x)));
    }

    // Pixels that differ from the drawing from scratch: how many, and where the first is.
    struct Mismatch {
        int count = 0;
        std::ostringstream first;

        void note(CSectorMap& map, int x, int y)
        {
            if (count++ > 0)
                return;
            first << " first at " << x << ", " << y;
            if (CView* at = map.getViewAt(x, y, false))
                first << " in " << narrowOf(at->fullName());
        }
    };

    // What reached the window: the stand-in screen where the window's own
    // context draws, and which of its pixels a window above it covers now (a
    // pop-up, a tip). The stand-in sends no paint where the system would: for
    // a window just shown or resized, and for what a window above leaves
    // uncovered; the test sends those paints itself, as the system does,
    // before it looks.
    struct Presented {
        int32_t width = 0, height = 0;
        std::vector<uint8_t> pixels;
        std::vector<bool> covered;

        const uint8_t* at(int x, int y) const { return &pixels[(size_t(y) * width + x) * 4]; }
        bool isCovered(int x, int y) const { return covered[size_t(y) * width + x]; }
    };

    // The paint the system sends for a rectangle of the window's client area (null: all of it).
    static void paintAsTheSystemDoes(WindowHandle window, const WindowRect* rect)
    {
        CVisibleWindows::invalidate(window, rect);
        CVisibleWindows::sendMessage(window, kPaint, 0, 0);
    }

    // The window's content size in pixels.
    static void contentSize(CWindowRenderer& window, int32_t& width, int32_t& height)
    {
        const CRectD& total = window.rootView()->area->total();
        width = int32_t(std::lround(total.width));
        height = int32_t(std::lround(total.height));
    }

    // Which pixels of the window's content the stand-in's clip hides: those
    // off the screen or its window, and those under the windows above it.
    static std::vector<bool> coveredPixels(WindowHandle window, int32_t width, int32_t height)
    {
        std::vector<bool> covered(size_t(width) * height, true);
        const CStandInGdi::WindowClip clip = CStandInGdi::clipOf(window);
        const WindowRect& own = clip.window;
        // Sets the content's pixels inside the screen rectangle r.
        auto fill = [&](const WindowRect& r, bool hidden) {
            const int32_t x0 = std::clamp(r.left - own.left, 0, width), x1 = std::clamp(r.right - own.left, 0, width);
            const int32_t y0 = std::clamp(r.top - own.top, 0, height), y1 = std::clamp(r.bottom - own.top, 0, height);
            for (int32_t y = y0; y < y1; ++y)
                std::fill(covered.begin() + ptrdiff_t(size_t(y) * width + x0),
                          covered.begin() + ptrdiff_t(size_t(y) * width + x1), hidden);
        };
        fill({std::max(own.left, 0), std::max(own.top, 0), std::min(own.right, CStandInGdi::kScreenWidth),
              std::min(own.bottom, CStandInGdi::kScreenHeight)},
             false);
        for (const WindowRect& r : clip.above)
            fill(r, true);
        return covered;
    }

    // Before a pass, the paints the system would have sent the window since
    // the last: all of it when it is new or has a new size, else what the
    // windows above it left uncovered.
    void exposeAsTheSystemDoes(CWindowRenderer& window)
    {
        int32_t width = 0, height = 0;
        contentSize(window, width, height);
        const std::vector<bool> covered = coveredPixels(window.window(), width, height);
        std::vector<bool>& before = m_covered[window.window()];
        if (before.size() != covered.size()) {
            paintAsTheSystemDoes(window.window(), nullptr);
        } else {
            WindowRect uncovered{width, height, 0, 0};
            for (int32_t y = 0; y < height; ++y)
                for (int32_t x = 0; x < width; ++x)
                    if (before[size_t(y) * width + x] && !covered[size_t(y) * width + x])
                        uncovered = {std::min(uncovered.left, x), std::min(uncovered.top, y),
                                     std::max(uncovered.right, x + 1), std::max(uncovered.bottom, y + 1)};
            if (uncovered.right > uncovered.left)
                paintAsTheSystemDoes(window.window(), &uncovered);
        }
        before = covered;
    }

    static Presented presented(WindowHandle window, int32_t width, int32_t height)
    {
        Presented shown;
        WindowRect own;
        if (!CVisibleWindows::windowRect(window, own))
            return shown;
        shown.width = width;
        shown.height = height;
        shown.covered = coveredPixels(window, width, height);
        shown.pixels.assign(size_t(width) * height * 4, 0);
        CStandInGdi& gdi = CStandInGdi::instance();
        std::lock_guard<std::mutex> locked(gdi.lock);
        const CStandInGdi::Section& screen = gdi.screenSection();
        // The rows as far as the screen holds them; what lies beyond is covered.
        const int32_t first = std::max(0, -own.left), last = std::min(width, screen.width - own.left);
        for (int32_t y = 0; y < height && last > first; ++y)
            if (own.top + y >= 0 && own.top + y < screen.height)
                std::memcpy(&shown.pixels[(size_t(y) * width + first) * 4],
                            &screen.pixels[(size_t(own.top + y) * screen.width + own.left + first) * 4],
                            size_t(last - first) * 4);
        return shown;
    }

    // Both what the tiles hold and what the pass presented to the window are
    // what drawing each sector from scratch gives.
    void expectSameAsUncached(CWindowRenderer& window, const char* step, int frame)
    {
        CSectorMap& map = *window.sectorMap();
        const CRectD& total = window.rootView()->area->total();
        const int width = int(std::lround(total.width)), height = int(std::lround(total.height));
        const int side = CViewClip::kSectorSize;
        CLinearBitmap fresh;
        ASSERT_EQ(firstLine(fresh.resize(side, side)), "");
        const Presented shown = presented(window.window(), width, height);
        ASSERT_EQ(shown.width, width) << narrowOf(window.fullName()) << " has no window";
        Mismatch tiles, screen;
        int uncovered = 0;
        for (int row = 0; row < map.rows(); ++row) {
            for (int column = 0; column < map.columns(); ++column) {
                const CLinearBitmap* tile = map.sector(column, row)->tile;
                ASSERT_NE(tile, nullptr);
                window.paintSectorUncached(column + row * map.columns(), fresh);
                for (int y = 0; y < side && row * side + y < height; ++y) {
                    for (int x = 0; x < side && column * side + x < width; ++x) {
                        const int wx = column * side + x, wy = row * side + y;
                        if (std::memcmp(tile->pixelAt(x, y), fresh.pixelAt(x, y), 4) != 0)
                            tiles.note(map, wx, wy);
                        if (shown.isCovered(wx, wy))
                            continue;
                        ++uncovered;
                        if (std::memcmp(shown.at(wx, wy), fresh.pixelAt(x, y), 4) != 0)
                            screen.note(map, wx, wy);
                    }
                }
            }
        }
        const int differing = tiles.count + screen.count;
        EXPECT_EQ(tiles.count, 0) << narrowOf(window.fullName()) << ", " << step << ", frame " << frame << ":"
                                  << tiles.first.str();
        EXPECT_EQ(screen.count, 0) << narrowOf(window.fullName()) << " as presented, " << step << ", frame " << frame
                                   << ":" << screen.first.str();
        EXPECT_GT(uncovered, 0) << narrowOf(window.fullName()) << ": nothing of it to see";
        if (differing > 0 && !m_saved) {
            m_saved = true;
            CLinearBitmap shot;
            if (capture(window, shot))
                test::PngWriter::write(shot, "editor-cache-mismatch.png");
        }
    }

    // The window as its tiles hold it after the passes, for a person to
    // look at: the spectrum moving over the cached background.
    void saveCachedFrame(const char* file)
    {
        CLinearBitmap shot;
        ASSERT_TRUE(capture(*renderer(), shot));
        EXPECT_TRUE(test::PngWriter::write(shot, file));
    }

    CView* view(const std::string& path) const { return dynamic_cast<CView*>(mainObject(path)); }
    void centreOf(const std::string& path, int& x, int& y) const
    {
        const CRectD& total = view(path)->area->total();
        x = int(total.x + total.width / 2);
        y = int(total.y + total.height / 2);
    }
    void clickSelector(const char* selector, int index)
    {
        auto* row = dynamic_cast<CSelector*>(mainObject(std::string(kLook) + "." + selector));
        ASSERT_NE(row, nullptr) << selector;
        ASSERT_LT(index, row->buttons.count());
        auto* button = dynamic_cast<CView*>(row->buttons[index]);
        ASSERT_NE(button, nullptr);
        const CRectD& total = button->area->total();
        const int x = int(total.x + total.width / 2), y = int(total.y + total.height / 2);
        move(x, y);
        press(x, y);
        release(x, y);
    }
    // Adds a band at the fractions of the curve editor and drags it, with
    // audio playing between the gestures.
    void editBand(double fx, double fy)
    {
        int left = 0, top = 0, width = 0, height = 0;
        curveRect(left, top, width, height);
        const int x = left + int(fx * width), y = top + int(fy * height);
        const double bands = bandValue("band-count", 0);
        doubleClick(x, y);
        frames("band added", 4);
        EXPECT_EQ(bandValue("band-count", 0), bands + 1);
        press(x, y);
        for (int step = 1; step <= 4; ++step) {
            move(x + 12 * step, y - 8 * step, true);
            frames("band dragged", 1);
        }
        release(x + 48, y - 32);
        frames("band released", 3);
        // Hovers: over the band's marker, off it, over a button.
        move(x + 48, y - 32);
        frames("marker hovered", 2);
        move(x + 48, y + 40);
        frames("marker left", 2);
        int bx = 0, by = 0;
        centreOf(kBypass, bx, by);
        move(bx, by);
        frames("button hovered", 2);
        move(x, y + 40);
        frames("button left", 2);
    }

    // Sectors whose cache holds a static view drawn after a dynamic one
    // (the grid and the graph after the output meter).
    int sectorsCachingAboveADynamicView() const
    {
        CSectorMap& map = *renderer()->sectorMap();
        int found = 0;
        for (int index = 0; index < map.columns() * map.rows(); ++index) {
            const CSectorMap::Sector& sector = *map.sectorAt(index);
            bool pastDynamic = false, cachedAbove = false;
            for (CView* listed : sector.views) {
                if (!listed->isShownInWindow())
                    continue;
                pastDynamic = pastDynamic || listed->isDynamic;
                if (pastDynamic && !listed->isDynamic && sector.isBackgroundValid)
                    cachedAbove = cachedAbove || std::count(sector.cachedBackground.begin(),
                                                            sector.cachedBackground.end(), listed) > 0;
            }
            found += cachedAbove ? 1 : 0;
        }
        return found;
    }
    // The spectra the main window shows, each filled or not.
    std::vector<bool> spectraFilled() const
    {
        std::vector<bool> filled;
        CSectorMap& map = *renderer()->sectorMap();
        std::vector<const CSpectrum*> seen;
        for (int index = 0; index < map.columns() * map.rows(); ++index)
            for (CView* listed : map.sectorAt(index)->views) {
                const auto* spectrum = dynamic_cast<const CSpectrum*>(listed);
                if (!spectrum || !spectrum->isShownInWindow() ||
                    std::find(seen.begin(), seen.end(), spectrum) != seen.end())
                    continue;
                seen.push_back(spectrum);
                filled.push_back(spectrum->isFilled());
            }
        return filled;
    }

    double rootWidth() const { return renderer()->rootView()->area->total().width; }

    static constexpr uint32_t kRightDown = 0x0204;
    static constexpr uint32_t kPaint = 0x000F;
    static constexpr uint32_t kActivate = 0x0006;
    static constexpr uint32_t kRightUp = 0x0205;

    bool m_isClockRunning = false;
    bool m_saved = false;
    int m_popupFramesChecked = 0;
    // Per window, the pixels that the windows above it covered before the last pass (exposeAsTheSystemDoes).
    std::map<WindowHandle, std::vector<bool>> m_covered;
    uint32_t m_seed = 22222;
    double m_low = 0;
    int64_t m_frame = 0;
};

TEST_F(EditorCacheEquivalence, CachedFramesAreTheFramesDrawnFromScratch)
{
    frames("audio", 12);
    // The spectrum as a new instance shows it, filled; the sectors where
    // the output meter is the first dynamic view cache what lies above it.
    const std::vector<bool> filled = spectraFilled();
    EXPECT_FALSE(filled.empty());
    EXPECT_EQ(std::count(filled.begin(), filled.end(), false), 0);
    EXPECT_GE(sectorsCachingAboveADynamicView(), 4);
    saveCachedFrame("editor-cache-audio.png");
    editBand(0.3, 0.4);
    editBand(0.7, 0.6);
    // The schemes in the skin's order: Military, Default, Red, Blue, Green.
    clickSelector("palette-selector", 3);
    frames("palette", 6);
    const double widthBefore = rootWidth();
    dragResizeGrip(60, 40);
    frames("resized", 6);
    EXPECT_GT(rootWidth(), widthBefore + 30);
    editBand(0.5, 0.3);
    // The scale the next editor opens with.
    clickSelector("scale-selector", 2);
    frames("scale chosen", 2);
    closeEditor();
    // As the next load of the library reads it.
    CApplicationHolder::applyUIScale(CLocalData::instance().readStringItem(CString("ui-scale"), CString("1.0")));
    ASSERT_TRUE(open());
    frames("reopened", 12);
    EXPECT_GT(rootWidth(), 1.2 * widthBefore);
    saveCachedFrame("editor-cache-reopened.png");
    editBand(0.2, 0.7);
    clickSelector("palette-selector", 1);
    frames("palette again", 6);
}

// A list opened on a band is drawn again at every hover of its rows while
// the looks fade with time; its translucent corners come out as a fresh
// drawing gives them however often it is redrawn.
TEST_F(EditorCacheEquivalence, PopupListsAndFadesOverTimeAreTheFramesDrawnFromScratch)
{
    m_isClockRunning = true;
    frames("audio with the clock running", 8);
    editBand(0.4, 0.5);
    int left = 0, top = 0, width = 0, height = 0;
    curveRect(left, top, width, height);
    rightClickMarkerNear(left + int(0.4 * width) + 48, top + int(0.5 * height) - 32);
    ASSERT_TRUE(waitFor([&] { return openPopup() != nullptr; }));
    CWindowRenderer& list = *openPopup();
    // The system activates a pop-up it shows; the stand-in leaves that to the
    // test. Without it the list closes at its deactivation timer's first tick,
    // and the hovers below would meet no list.
    sendTo(list.window(), kActivate, 1, 0, 0);
    const CRectD& area = list.rootView()->area->total();
    frames("list opened", 4);
    // Down the rows and back, a fade's worth of passes on each.
    for (int step = 0; step < 12; ++step) {
        const int row = step < 6 ? step : 11 - step;
        const int x = int(area.width / 2), y = int(12 + row * area.height / 8);
        sendTo(list.window(), 0x0200, 0, x, y);
        frames("list row hovered", 3);
    }
    sendTo(list.window(), 0x02A3, 0, 0, 0);
    frames("list left", 6);
    EXPECT_EQ(m_popupFramesChecked, 4 + 12 * 3 + 6) << "the list closed before its frames were checked";
}

} // namespace
} // namespace zul::vst_test

#endif
