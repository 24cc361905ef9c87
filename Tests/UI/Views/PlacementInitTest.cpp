/*
 * Checks the values a view takes on when it is built: parsed borders, z-indexes, unclip levels and
 * the dynamic flag. Apart from the border test, which calls the parser directly on a root, the
 * tests build small trees and read the results from the finished views. Many of those results
 * depend on the parent's attributes or on the child's position among its siblings, so the order in
 * which nodes are built is part of the test data.
 */
#include "ViewsTestSupport.h"

namespace zul::views_test {

namespace {

// The sides stand in the order left, top, right, bottom, the same as the parser's output
// arguments. round is handed to the parser, and logsSyntaxError tells whether the text must
// produce the syntax message.
struct BorderCase {
    double scale;
    const char* text;
    bool round;
    double left, top, right, bottom;
    bool logsSyntaxError;
};

} // namespace

TEST_F(ViewsTest, BorderTexts)
{
    // Scaling comes before rounding, and halves go away from zero: -1 at 1.5 is -1.5, then -2. A
    // starred part is added to the plain value: "2 *L1" gives (2 + 1) * 1.5 = 4.5, so 5 on the
    // left and 3 elsewhere. Sides read before an error stay, as in "L5 T5,5", where left is 5. Not
    // every odd text is an error: "L", "+" and "1-2" give zeros without a message.
    const BorderCase cases[] = {
        {1.5, "1", true, 2, 2, 2, 2, false},
        {1.5, "-1", true, -2, -2, -2, -2, false},
        {1.5, "L1 T2", true, 2, 3, 0, 0, false},
        {1.5, "2 *L1", true, 5, 3, 3, 3, false},
        {1.5, "1", false, 1.5, 1.5, 1.5, 1.5, false},
        {1, "L", true, 0, 0, 0, 0, false},
        {1, "L5 R", true, 5, 0, 0, 0, false},
        {1, "5L", true, 0, 0, 0, 0, true},
        {1, "x5", true, 0, 0, 0, 0, true},
        {1, "L5 T5,5", true, 5, 0, 0, 0, true},
        {1, "+", true, 0, 0, 0, 0, false},
        {1, "L2  R3", true, 2, 0, 3, 0, false},
        {1, "L2\tR3", true, 0, 0, 0, 0, true},
        {1, "4 *T2", true, 4, 6, 4, 4, false},
        {1, "TB+3 LR-1.5", false, -1.5, 3, -1.5, 3, false},
        {1, "1-2", true, 0, 0, 0, 0, false},
    };
    ASSERT_EQ(build(rootNode({})), "");
    CView* root = view("ui.root");
    for (const BorderCase& c : cases) {
        setScale(c.scale);
        // The log is emptied for each case so that a message from an earlier text cannot satisfy
        // or spoil the check at the end of the loop.
        m_log.clear();
        // The parser must overwrite all four sides; a side it skipped would still show 9, a value
        // no case expects.
        double l = 9, t = 9, r = 9, b = 9;
        root->parseBorder(CString(c.text), l, t, r, b, c.round, true);
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(l, c.left);
        EXPECT_DOUBLE_EQ(t, c.top);
        EXPECT_DOUBLE_EQ(r, c.right);
        EXPECT_DOUBLE_EQ(b, c.bottom);
        // Compares in both directions: the message has to appear for a bad text and has to be
        // absent for a good one.
        EXPECT_EQ(logged("Invalid border syntax: '" + std::string(c.text) + "' (2) // ui.root"), c.logsSyntaxError);
    }
}

TEST_F(ViewsTest, DefaultZIndexes)
{
    ASSERT_EQ(build(rootNode({}, {node("ui:view", "first", {}), node("ui:view", "second", {}),
                                  node("ui:view", "third", {{"z-index", "10"}},
                                       {node("ui:view", "c1", {}), node("ui:view", "c2", {{"is-dynamic", "1"}})})})),
              "");
    EXPECT_EQ(view("ui.root.first")->zIndex, 101001);
    // The number in z-index is added to the default of the position: a third child of the root
    // gets 301003, plus 10 is 301013.
    EXPECT_EQ(view("ui.root.third")->zIndex, 301013);
    // With z-index-static-childs set on the parent, its children are numbered in steps of one,
    // here 3001 and 3002, rather than with the wide gaps used under the root.
    ASSERT_EQ(buildUnder("ui.root",
                         node("ui:view", "p", {{"z-index-static-childs", "2000"}, {"z-index-dynamic-childs", "2000"}})),
              "");
    ASSERT_EQ(buildUnder("ui.root.p", node("ui:view", "a", {})), "");
    ASSERT_EQ(buildUnder("ui.root.p", node("ui:view", "b", {})), "");
    ASSERT_EQ(buildUnder("ui.root.p", node("ui:view", "d", {{"is-dynamic", "1"}})), "");
    EXPECT_EQ(view("ui.root.p.a")->zIndex, 3001);
    EXPECT_EQ(view("ui.root.p.b")->zIndex, 3002);
    // A static third child would get 3003, as in RelativeZIndexes; being dynamic lifts this one by
    // 500.
    EXPECT_EQ(view("ui.root.p.d")->zIndex, 3503); // third child, dynamic
}

TEST_F(ViewsTest, RelativeZIndexes)
{
    ASSERT_EQ(build(rootNode({}, {node("ui:view", "p", {{"z-index-static-childs", "2000"}})})), "");
    ASSERT_EQ(buildUnder("ui.root.p", node("ui:view", "a", {})), "");
    // Written directly, so the result shows that the target's current value is used: 4000 + 5 =
    // 4005, not the default 3001 + 5.
    view("ui.root.p.a")->zIndex = 4000;
    ASSERT_EQ(buildUnder("ui.root.p", node("ui:view", "b", {{"z-index", "5 ui.root.p.a"}})), "");
    EXPECT_EQ(view("ui.root.p.b")->zIndex, 4005);
    ASSERT_EQ(buildUnder("ui.root.p", node("ui:view", "c", {{"z-index", "5 ui.root.nothing"}})), "");
    // When the target is not found, the view falls back to the default of the third child. The 5
    // is dropped too, or this would be 3008.
    EXPECT_EQ(view("ui.root.p.c")->zIndex, 3003);
    EXPECT_TRUE(logged("Z-index target not found: ui.root.nothing // ui.root.p.c"));
}

// Texts too large for 32 bits read as no number; sums saturate.
TEST_F(ViewsTest, ZIndexNumbersNeverOverflow)
{
    ASSERT_EQ(build(rootNode({}, {node("ui:view", "a", {})})), "");
    view("ui.root.a")->zIndex = 2147483000;
    ASSERT_EQ(buildUnder("ui.root", node("ui:view", "b", {{"z-index", "99999 ui.root.a"}})), "");
    // 2147483000 + 99999 lies above the largest 32-bit value, so the sum stops at 2147483647 and
    // does not wrap to a negative index.
    EXPECT_EQ(view("ui.root.b")->zIndex, 2147483647);
    ASSERT_EQ(buildUnder("ui.root", node("ui:view", "c", {{"z-index", "99999999999"}})), "");
    // The number does not fit in 32 bits and counts as absent, which leaves the plain default of a
    // third child.
    EXPECT_EQ(view("ui.root.c")->zIndex, 301003);
}

// A child without its own level takes one more than a positive parent level, so 2 gives 3. The
// levels -1 and 0 pass down unchanged, and a level set on the child itself wins, whatever the
// parent has.
TEST_F(ViewsTest, UnclipLevelsFollowTheParent)
{
    ASSERT_EQ(build(rootNode({}, {node("ui:view", "two", {{"unclip-level", "2"}}, {node("ui:view", "c", {})}),
                                  node("ui:view", "neg", {{"unclip-level", "-1"}}, {node("ui:view", "c", {})}),
                                  node("ui:view", "zero", {}, {node("ui:view", "c", {})}),
                                  node("ui:view", "own", {{"unclip-level", "2"}},
                                       {node("ui:view", "c", {{"unclip-level", "5"}})})})),
              "");
    EXPECT_EQ(view("ui.root.two.c")->area->unclipLevel(), 3);
    EXPECT_EQ(view("ui.root.neg.c")->area->unclipLevel(), -1);
    EXPECT_EQ(view("ui.root.zero.c")->area->unclipLevel(), 0);
    EXPECT_EQ(view("ui.root.own.c")->area->unclipLevel(), 5);
}

// The root drops both is-dynamic and is-scrollable, so the plain child s does not become dynamic.
// Below d the flag is inherited, unless a view opts out with is-force-non-dynamic.
TEST_F(ViewsTest, DynamicIsInheritedButNeverOnARoot)
{
    ASSERT_EQ(build(rootNode({{"is-dynamic", "1"}, {"is-scrollable", "1"}},
                             {node("ui:view", "d", {{"is-dynamic", "1"}},
                                   {node("ui:view", "c", {}), node("ui:view", "f", {{"is-force-non-dynamic", "1"}})}),
                              node("ui:view", "s", {})})),
              "");
    EXPECT_FALSE(view("ui.root")->isDynamic);
    EXPECT_FALSE(view("ui.root")->area->isScrollable());
    EXPECT_TRUE(view("ui.root.d.c")->isDynamic);
    EXPECT_FALSE(view("ui.root.d.f")->isDynamic);
    EXPECT_FALSE(view("ui.root.s")->isDynamic);
}

} // namespace zul::views_test
