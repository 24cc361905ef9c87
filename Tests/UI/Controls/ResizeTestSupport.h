#pragma once

// The plug-in's main window in a host window of the stand-in, with a window
// resizer under its renderer, the resizer's size parameter on a bridge the
// test drives, and a resize handle at the bottom-right corner.

#include "RendererTestSupport.h"
#include "UI/Controls/CWinResizeHandle.h"
#include "UI/Controls/CWindowResizer.h"
#include "UI/Params/Base/TestBridges.h"

#include <utility>
#include <vector>

namespace zul::controls_test {

using windows_test::Attrs;
using windows_test::node;

// Two elements (width, height) of one component, range 10 to 3000 (linear)
// as the instance's window size; a write is recorded by element and, while
// echo is on, sent back at once as the audio side's answer would be.
class CSizeBridge : public uiparams_test::CTextBridge {
public:
    int getElementCount(int) override { return 2; }
    void getValues(int, int element, double* out) override { out[0] = values[element]; }
    double getMinValue(int) override { return 10.0; }
    double getMaxValue(int) override { return 3000.0; }
    double normToValue(double normalized, int) override { return 10.0 + normalized * 2990.0; }
    double valueToNorm(double value, int) override { return (value - 10.0) / 2990.0; }
    void setValue(int group, int element, CUIParamValue value) override;
    void setNormalizedValues(int group, int first, int count, const CUIParamValue* values, bool replace) override;
    // Tells the parameters that elements changed.
    void changed(int first, int count);

    double values[2] = {770.0, 630.0};
    std::vector<std::pair<int, double>> writes;
    bool echo = true;
};

class ResizeTest : public windows_test::RendererTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The main window "ui.main" (770 x 630 described, the product's limits
    // unless rootAttrs gives others) at UI scale scale; withParam adds the
    // parameter child. The first error line.
    std::string buildMain(Attrs rootAttrs = {}, bool withParam = true, double scale = 1.0, Attrs resizerAttrs = {});
    // One tick of the resizer's update timer.
    void tick();
    // The handle pressed with the pointer at x, y (screen pixels), moved to
    // another point, released.
    void press(double x, double y) { pointerEvent("mouse-press", x, y); }
    void moveTo(double x, double y) { pointerEvent("mouse-move", x, y); }
    void release();
    // The root view's laid-out size, rounded.
    std::pair<int, int> rootSize() const;
    // SetWindowPos calls on the plug-in window since the last clearCalls.
    int windowResizes() const;

    void pointerEvent(const char* name, double x, double y);

    CSizeBridge* m_bridge = nullptr;
    CWindowResizer* m_resizer = nullptr;
    CWinResizeHandle* m_handle = nullptr;
    CView* m_main = nullptr;
    WindowHandle m_host = nullptr;
};

} // namespace zul::controls_test
