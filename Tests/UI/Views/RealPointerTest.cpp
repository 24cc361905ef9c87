// The system pointer through a view, under wine64 and Xvfb: SetCursorPos
// and GetCursorPos agree, and hiding keeps ShowCursor's counter balanced.
#ifdef _WIN32

#include "Platform/CSystemPointer.h"
#include "WindowAccessSupport.h"

namespace zul::views_test {

namespace {

// The display counter, read without changing it.
int32_t displayCount()
{
    // ShowCursor reports the counter after its change, so the value before is one less: from 0,
    // show(true) gives 1, the second call puts it back to 0, and 0 is returned.
    int32_t shown = CSystemPointer::show(true);
    CSystemPointer::show(false);
    return shown - 1;
}

} // namespace

class RealPointerTest : public WindowAccessTest {};

TEST_F(RealPointerTest, AViewMovesTheSystemPointer)
{
    ASSERT_EQ(build(windowRoot({node("ui:view", "knob", {{"placement", "top"}, {"height", "40"}})})), "");
    CView* knob = view("ui.root.knob");
    struct Row {
        double x, y;
        int32_t systemX, systemY;
    };
    // Halves round up: 10.5 gives 11, while 20.49 gives 20. The rows depend on their order: x = -1
    // lies outside the view, so the pointer must stay at the 100, 1 of the row before.
    for (const Row& row : {Row{10.5, 20.49, 11, 20}, Row{99.5, 0.5, 100, 1}, Row{-1, 5, 100, 1}}) {
        knob->setCursorPos(row.x, row.y, true);
        int32_t x = -7, y = -7;
        ASSERT_TRUE(CSystemPointer::position(x, y));
        EXPECT_EQ(x, row.systemX) << row.x;
        EXPECT_EQ(y, row.systemY) << row.y;
    }
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    CSystemPointer::virtualScreen(left, top, right, bottom);
    EXPECT_LT(left, right);
    EXPECT_LT(top, bottom);
}

TEST_F(RealPointerTest, HidingTwiceAndShowingOnceBalancesShowCursor)
{
    ASSERT_EQ(build(windowRoot({})), "");
    CView* root = view("ui.root");
    const int32_t base = displayCount();
    root->setCursorVisible(false);
    root->setCursorVisible(false);
    // The second hide must not count again: base - 1, not base - 2, or the single show below would
    // leave the pointer hidden.
    EXPECT_EQ(displayCount(), base - 1);
    root->setCursorVisible(true);
    EXPECT_EQ(displayCount(), base);
    root->setCursorVisible(true);
    EXPECT_EQ(displayCount(), base);
}

} // namespace zul::views_test

#endif
