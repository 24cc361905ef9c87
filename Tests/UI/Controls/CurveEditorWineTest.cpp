// The curve editor in a real window, with the system's own input: a point
// dragged with the left button moves its band, the pointer is hidden while
// dragging, shown again at the release and put back on the dragged point.
#ifdef _WIN32
#include "ControlsTestSupport.h"
#include "Graphics/CImage.h"
#include "Graphics/CImageLayer.h"
#include "Graphics/CImageSet.h"
#include "Platform/CVisibleWindows.h"
#include "UI/Controls/CurveEditor/CControlSurface.h"
#include "UI/Controls/CurveEditor/CCurveTestBridge.h"
#include "UI/Controls/CurveEditor/CurveEditorCreators.h"
#include "UI/Params/UIParamsCreators.h"
#include "UI/Resources/CImageSetObject.h"
#include "UI/Resources/ResourcesCreators.h"
#include "WineInputSupport.h"

#include <cmath>
#include <memory>

#include <windows.h>

namespace zul::controls_test {
namespace {

CImage* markerImage(int32_t slot)
{
    // Four bytes for each of 10 by 10 pixels, all 255. The source only points into this vector,
    // which goes at the return, so encode has to run inside this function.
    const std::vector<uint8_t> opaque(size_t(4 * 10 * 10), 255);
    CImageLayer::Source source;
    source.pixels = opaque.data();
    source.width = 10;
    source.rows = 10;
    auto* image = new CImage;
    auto* layer = new CImageLayer;
    EXPECT_TRUE(layer->encode(1.0, slot, source, 1, false));
    image->layers.add(layer);
    return image;
}

// The system's display counter of the pointer: shown at 0 and above.
int cursorCounter()
{
    // ShowCursor returns the counter after its change, so one less is the value before the call.
    // The second call takes the increase back: from 0 the first returns 1, the result is 0 and the
    // counter ends at 0 again.
    const int counter = ShowCursor(TRUE) - 1;
    ShowCursor(FALSE);
    return counter;
}

// Fixture that prepares what the editor looks up by name when the window opens: creators,
// settings, marker images and three bridges. Its static helpers send real input and keep the
// message loop running, because the window sees a move or a button only when its messages are
// pumped.
class RealCurveEditor : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        static const CCreatorRecord creators[] = {
            ZUL_CREATOR("test:curve-bridge", curve_test::CCurveTestBridge),
            ZUL_CREATOR_TABLE_END,
        };
        windows_test::registerCreatorsOnce(kCurveEditorCreators);
        windows_test::registerCreatorsOnce(kUIParamsCreators);
        windows_test::registerCreatorsOnce(kResourcesCreators);
        windows_test::registerCreatorsOnce(creators);
        // The editor reads the drag settings from the settings object of
        // its own class.
        ASSERT_NE(m_settings, nullptr);
        m_settings->destroyTree();
        ASSERT_EQ(build(node("ui:global-settings", "global-settings", {{"builtin-refresh", "0"}})), "");
        auto images = std::make_unique<CImageSet>(1.0);
        for (int32_t index : {0, 1, 2, 3, 10, 11, 12, 13})
            ASSERT_TRUE(images->setImage(index, markerImage(index)));
        CObject* imageSet = nullptr;
        ASSERT_EQ(m_shared->addChild(imageSet, CString("imageset"), CString("wine-curve-images"), false), nullptr);
        ASSERT_EQ(imageSet->init(), nullptr);
        auto* imageSetObject = dynamic_cast<CImageSetObject*>(imageSet);
        ASSERT_NE(imageSetObject, nullptr);
        // Ownership of the set passes to the object here; images is empty afterwards.
        imageSetObject->adoptDataSet(std::move(images));
        for (const char* name : {"freq", "gain", "count"})
            ASSERT_EQ(build(node("test:curve-bridge", name, {})), "");
        // The set-up below uses the bridges without checking them, so a missing one or one of
        // another type has to stop the test here.
        for (const char* name : {"freq", "gain", "count"})
            ASSERT_NE(bridge(name), nullptr) << name;
        freq = bridge("freq");
        // A logarithmic range of three decades. 1000 Hz lies at log10(1000 / 20) / 3, about 0.566
        // of the width, which leaves room for a drag to the right.
        freq->setComponents({curve_test::CCurveTestBridge::Range{20, 20000, true}});
        freq->setValues(0, {100, 1000, 5000});
        bridge("gain")->setComponents({curve_test::CCurveTestBridge::Range{-24, 24, false}});
        bridge("gain")->setValues(0, {0, 0, 0});
        bridge("count")->setComponents({curve_test::CCurveTestBridge::Range{0, 32, false}});
        bridge("count")->setValues(0, {3});
    }
    // Gives null both for a name that is not found and for an object of another class.
    curve_test::CCurveTestBridge* bridge(const char* name) const
    {
        return dynamic_cast<curve_test::CCurveTestBridge*>(m_root->findObject(CString("ui.").append(name)));
    }
    static void pumpOnce()
    {
        CWindowSystem::pumpMessages();
        CWindowSystem::waitForMessages(5);
    }
    // The pointer to a screen point through the system's input, then the
    // window's render pass that hands the drags its position.
    static void movePointerTo(CWindowRenderer& renderer, int32_t x, int32_t y)
    {
        test::movePointerAndPump(x, y, &pumpOnce);
        // The pass must report no error lines. The rounds after it let the window take messages
        // that the move or the pass has caused.
        EXPECT_EQ(linesOf(renderer.render()), std::vector<std::string>{});
        for (int round = 0; round < 4; ++round)
            pumpOnce();
    }
    // A button through the system's input, pumped until the window has
    // taken it (bounded, so that only a real fault reaches the bound).
    template <typename Done> static void buttonAndPump(DWORD flags, Done done)
    {
        test::sendMouseInput(flags);
        // The unsigned difference stays right even when the tick counter wraps to 0. Running into
        // the bound reports nothing here; the caller's later checks have to show it.
        const DWORD started = GetTickCount();
        while (!done() && GetTickCount() - started < 20000)
            pumpOnce();
    }

    curve_test::CCurveTestBridge* freq = nullptr;
};

TEST_F(RealCurveEditor, ADraggedPointMovesItsBandAndThePointerComesBackOnIt)
{
    // The layer has to be editable for the drag, and each parameter is tied to a bridge of the
    // fixture by its path.
    const CodeNode layer =
        node("ui:control-surface-layer", "eq", {{"name", "eq"}, {"is-editable", "1"}},
             {node("ui:ui-param", "ui-param-count", {{"name", "ui-param-count"}, {"bridge", "ui.count"}}),
              node("ui:ui-param", "ui-param-x", {{"name", "ui-param-x"}, {"bridge", "ui.freq"}}),
              node("ui:ui-param", "ui-param-y", {{"name", "ui-param-y"}, {"bridge", "ui.gain"}})});
    std::vector<CodeNode> colors;
    for (int i = 0; i < 2; ++i)
        colors.push_back(
            node("core:object", ("c" + std::to_string(i)).c_str(),
                 {{"is-color", "true"}, {"index", std::to_string(i)}, {"color", i ? "CSPoint" : "CSPointOff"}}));
    ASSERT_EQ(openWindow("eq", "ui:view", {}, 200, 150, 400, 200,
                         {node("ui:color-swatch", "swatch", {}, std::move(colors)),
                          node("ui:control-surface", "curve",
                               {{"placement", "overlay"},
                                {"width", "full"},
                                {"height", "full"},
                                {"timer-tag", "core:timer"},
                                {"temp-point-filter-mode", "-1"},
                                {"image-set", "shared::wine-curve-images"},
                                {"color-swatch", "ui.main.eq.swatch"}},
                               {layer})}),
              "");
    CWindowRenderer* made = renderer("ui.main.eq");
    ASSERT_TRUE(made->isWindowCreated());
    ASSERT_EQ(linesOf(made->render()), std::vector<std::string>{});
    auto* editor = dynamic_cast<CControlSurface*>(view("ui.main.eq.curve"));
    ASSERT_NE(editor, nullptr);
    // One marker per band. They are read after the render pass above, and the marker centres below
    // serve as the place to press.
    ASSERT_EQ(editor->markers.count(), 3);
    WindowRect window;
    ASSERT_TRUE(CVisibleWindows::windowRect(made->window(), window));
    const CSPointMarker& marker = *editor->markers[1];
    // Adds the marker's centre to the window's corner to get a screen position. Rounding to whole
    // pixels can put the pointer up to half a pixel off the centre, which the last checks take
    // into account.
    const int32_t x = window.left + int32_t(std::lround(marker.centreX));
    const int32_t y = window.top + int32_t(std::lround(marker.centreY));
    const int counterBefore = cursorCounter();
    movePointerTo(*made, x, y);
    const HWND handle = static_cast<HWND>(made->window());
    // Captured mouse input shows that the window has handled the press. Moving earlier could send
    // the first steps before the drag has begun.
    buttonAndPump(MOUSEEVENTF_LEFTDOWN, [&] { return GetCapture() == handle; });
    // Four steps of 10 pixels to the right at the same height. The band should go from 1000 Hz to
    // 1000 * 10^0.3, about 1995 Hz.
    for (int step = 1; step <= 4; ++step)
        movePointerTo(*made, x + 10 * step, y);
    EXPECT_LT(cursorCounter(), counterBefore) << "hidden while dragging";
    // The counter coming back to its old value shows that the release was handled, so the
    // frequency and the pointer are read after the drag has ended.
    buttonAndPump(MOUSEEVENTF_LEFTUP, [&] { return cursorCounter() == counterBefore; });
    // 40 pixels of 400: a tenth of the three decades.
    EXPECT_NEAR(std::log10(freq->plain(0, 1) / 1000.0), 0.3, 0.02);
    EXPECT_EQ(cursorCounter(), counterBefore) << "shown again";
    // The pointer is on the moved point, at the offset it had from it.
    const double pointX = window.left + 400 * editor->layerAt(0)->getPoint(1).x;
    POINT at = {};
    ASSERT_TRUE(GetCursorPos(&at));
    // The bracket is the rounding offset from the press. It is added to the new centre because the
    // pointer returns to the same spot relative to the point, not to its exact middle.
    EXPECT_NEAR(at.x, pointX + (x - (window.left + marker.centreX)), 1.0);
    EXPECT_NEAR(at.y, y, 1.0);
}

} // namespace
} // namespace zul::controls_test
#endif
