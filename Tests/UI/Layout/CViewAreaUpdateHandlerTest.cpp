/*
 * Checks the text of rectangles and the trace line that a view's update handler logs when its
 * debug flag is set. The first tests call the handler directly, with the log captured where lines
 * are counted. The last one drives it through a layout tree, whose recording handler passes each
 * delivery on to the base class that writes the trace.
 */
#include "UI/Layout/CViewAreaUpdateHandler.h"

#include "Support/LogLines.h"
#include "UI/Layout/Fixtures/LayoutTree.h"

#include <gtest/gtest.h>

#include <string>

namespace zul {
namespace {

TEST(CViewAreaUpdateHandlerTest, RectangleText)
{
    // 0.125 is exact in binary and lies halfway between 0.12 and 0.13; the text must round it up.
    EXPECT_EQ(test::text(CRectD{10, 20.5, 300, 0.125}.toString()), "(10.00 20.50; 300.00 x 0.13)");
    EXPECT_EQ(test::text(CRectD{-5.5, 0, 0, 0}.toString()), "(-5.50 0.00; 0.00 x 0.00)");
}

TEST(CViewAreaUpdateHandlerTest, TraceLineOnlyForDebugViews)
{
    CViewAreaUpdateHandler handler;
    handler.traceName = CString("ui::editor.knob");
    const CRectD total{1, 2, 3, 4};
    test::LogLines log;
    EXPECT_EQ(handler.handleViewAreaUpdate(total, total), nullptr);
    EXPECT_TRUE(log.lines.empty());

    handler.isDebug = true;
    EXPECT_EQ(handler.handleViewAreaUpdate(total, total), nullptr);
    CRectD clip = total;
    // Near 4 a double can still hold a step of 1e-13, whereas a float would lose it. Both heights
    // print as 4.00, so only the choice between "no" and a printed clip reveals that the
    // comparison is exact.
    clip.height += 1e-13;
    EXPECT_EQ(handler.handleViewAreaUpdate(total, clip), nullptr);
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[0], "handleViewAreaUpdate \"ui::editor.knob\" Total=(1.00 2.00; 3.00 x 4.00) Clip=no");
    EXPECT_EQ(log.lines[1], "handleViewAreaUpdate \"ui::editor.knob\" Total=(1.00 2.00; 3.00 x 4.00) "
                            "Clip=(1.00 2.00; 3.00 x 4.00)")
        << "a difference of 1e-13 is a different clip";
}

TEST(CViewAreaUpdateHandlerTest, WideNamesAreNarrowedAndLongNamesCut)
{
    CViewAreaUpdateHandler handler;
    // Narrowing keeps the low byte of each character: 0x0141 becomes 0x41, the letter A.
    handler.traceName.assignWide(u"kn\u0141b");
    const std::string line = test::text(handler.traceLine(CRectD(), CRectD()));
    EXPECT_EQ(line, "handleViewAreaUpdate \"knAb\" Total=(0.00 0.00; 0.00 x 0.00) Clip=no");

    handler.traceName = CString(std::string(3000, 'n').c_str());
    const std::string cut = test::text(handler.traceLine(CRectD(), CRectD{1, 1, 1, 1}));
    // The 3000 characters of the name exceed the limit, so the line must fill it exactly, with the
    // cut made inside the name and the closing quote kept.
    EXPECT_EQ(cut.size(), static_cast<size_t>(CViewAreaUpdateHandler::kMaxTraceLine));
    const std::string tail = "nnn\" Total=(0.00 0.00; 0.00 x 0.00) Clip=(1.00 1.00; 1.00 x 1.00)";
    EXPECT_EQ(cut.substr(cut.size() - tail.size()), tail) << "the name is cut, the rectangles stay whole";
}

TEST(CViewAreaUpdateHandlerTest, HiddenDebugViewTracesZeroRectanglesEveryTime)
{
    test::LayoutTree tree;
    CViewArea* root = tree.root(100, 100);
    CViewArea* hidden = tree.add(root, CViewArea::kOverlay);
    hidden->setWidth(10);
    hidden->setHeight(10);
    tree.handler(hidden).isDebug = true;
    tree.handler(hidden).traceName = CString("hidden");
    ASSERT_EQ(tree.update(), nullptr);
    hidden->setShown(false);
    // Capturing starts after the first update, so the trace of the still visible view is not
    // counted.
    test::LogLines log;
    ASSERT_EQ(tree.update(), nullptr);
    // The view stays hidden and its rectangles stay zero, yet the second pass must deliver and
    // trace them again.
    hidden->setSpreadLeft(0);
    ASSERT_EQ(tree.update(), nullptr);
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[1], "handleViewAreaUpdate \"hidden\" Total=(0.00 0.00; 0.00 x 0.00) Clip=no");
}

} // namespace
} // namespace zul
