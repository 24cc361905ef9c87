#pragma once

// The curve editor under the hand: an equalizer editor over the whole
// window with markers to pick, the global settings the drags read, and
// mouse events as the window's routing sends them.

#include "UI/Controls/CurveEditor/CurveEditorTestSupport.h"

namespace zul {
class CGlobalSettings;
}

namespace zul::curve_test {

class CurveMouseTest : public CurveEditorTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The equalizer layer (attributes layerAttrs) with bands bands on an
    // editor after the sibling views given,
    // over the whole window: the plot is 400 x 200 at the origin,
    // so that view and screen pixels agree, and the markers are 10 x 10.
    // The first error line, "" on success.
    std::string buildEq(int bands, Attrs attrs = {}, Attrs layerAttrs = {}, std::vector<CodeNode> siblings = {});
    // A mouse event at a view pixel, the pointer there; the first error
    // line, "" on success.
    std::string mouse(const char* name, double x, double y, Attrs attrs = {});
    // A left-button drag step: the move with the button held, the
    // modifiers given.
    std::string drag(double x, double y, Attrs attrs = {});
    // Press, moves through the points, release.
    std::string pressDragRelease(CPointD from, std::vector<CPointD> path, Attrs modifiers = {});
    // The centre of the marker of point {0, point}.
    CPointD centreOf(int32_t point) const;
    CSPoint& pointAt(int32_t point) const;
    void select(std::vector<int32_t> points);
    std::vector<int32_t> selectedPoints() const;
    // The pointer's warps and hides since the last call are these; only
    // natively, where the stand-in logs them (the wine64 test sees the real
    // pointer).
    void expectWarps(const std::vector<std::string>& expected, int line);
    // "SetCursorPos x,y" of a view point (rounded, as the system takes it).
    static std::string warpTo(double x, double y);

    CGlobalSettings* settings = nullptr;
    EqBridges bridges;
    CControlSurface* surface = nullptr;
};

// The normalized position of a frequency on the test's 20..20000 Hz axis.
double normOfFrequency(double hz);

} // namespace zul::curve_test
