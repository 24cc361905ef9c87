#pragma once

// A scrollable view "ui.root.s" and a scroller bar "ui.root.c.bar" whose
// container "c" names it, in the headless window of the view tests. The
// bar's images: body 0 (shade 200), end cap 1 and start cap 2 (4 pixels,
// shades 210 and 220), end handle 3 and start handle 4 (6 pixels, shades
// 230 and 240).

#include "ButtonsTestSupport.h"
#include "UI/Controls/Scrollers/CScrollerBar.h"

namespace zul::scrollers_test {

using buttons_test::Attrs;
using views_test::node;

class ScrollerTest : public buttons_test::ControlsViewTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // A horizontal bar of length x 20 pixels at the top left (vertical:
    // 20 x length), with more attributes for the bar.
    CScrollerBar* buildBar(int length, Attrs more = {}, bool vertical = false);
    CView* scrolled() const { return view("ui.root.s"); }
    // A message with f64 attributes.
    static CError* send(CObject& to, const char* name, std::vector<std::pair<const char*, double>> attrs = {});
    // The scroll timer's tick.
    void tick(CScrollerBar& bar);
};

} // namespace zul::scrollers_test
