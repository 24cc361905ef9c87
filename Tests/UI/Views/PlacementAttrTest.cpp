/*
 * Checks how attribute texts for size, opacity, alignment, borders and visibility end up in a view
 * and its layout area. The tests share one path: child() builds a view from attribute pairs under
 * a common root, set() changes an attribute afterwards and hands back the first error line, and
 * the expectations read the view, its area or the log. The root is built at scale 1.5, so lengths
 * in the texts appear as pixels multiplied by 1.5, for example 40 as 60.
 */
#include "ViewsTestSupport.h"

#include <cmath>

namespace zul::views_test {

namespace {

// The meaning of width follows rule: pixels after scaling but before rounding for kPixels, a
// fraction for percentages. For the compact and balanced rules no check reads it.
struct SizeCase {
    const char* text;
    double width;
    int rule;
};

} // namespace

class PlacementAttrTest : public ViewsTest {
protected:
    // A child docked left of a root of 800 x 600 at UI scale 1.5.
    CView* child(std::vector<std::pair<std::string, std::string>> attrs)
    {
        // The root is built on the first call only, so a test can ask for several children and
        // they become siblings in the same tree.
        if (!view("ui.root")) {
            EXPECT_EQ(build(rootNode({{"width", "800"}, {"height", "600"}})), "");
            setScale(1.5);
        }
        // The default goes in front so that a placement passed by the caller comes later and wins;
        // FullCompactTurnsAnInlineViewIntoADockedOne depends on this.
        attrs.insert(attrs.begin(), {"placement", "left"});
        std::string name = "c" + std::to_string(m_count++);
        EXPECT_EQ(buildUnder("ui.root", node("ui:view", name.c_str(), attrs)), "");
        return view(("ui.root." + name).c_str());
    }
    // Returns an empty string when the setter reports no error, so comparing with "" means the
    // text was accepted or silently ignored. Only the first line of a longer error is kept.
    std::string set(CView* v, const char* attr, const char* text)
    {
        std::vector<std::string> lines = linesOf(v->setAttrString(CString(attr), CString(text), true));
        return lines.empty() ? "" : lines[0];
    }
    // Numbers the children c0, c1 and so on. GoogleTest makes a new fixture object for each test,
    // so the first child of a test is ui.root.c0, a name that SilentZerosAreLogged spells out.
    int m_count = 0;
};

// The width cell holds the pixel value as the layout rounds it at this
// scale; ratios take effect with the next update pass.
TEST_F(PlacementAttrTest, WidthTexts)
{
    // Texts that are no plain number, such as "120px", "+120" or "1e2", still select the pixel
    // rule but with length 0. A comma works as the decimal sign: "12,5" is 12.5 * 1.5 = 18.75.
    const SizeCase cases[] = {
        {"120", 180, CViewArea::kPixels},    {"-20", -30, CViewArea::kPixels},      {"12,5", 18.75, CViewArea::kPixels},
        {"120px", 0, CViewArea::kPixels},    {"+120", 0, CViewArea::kPixels},       {"1e2", 0, CViewArea::kPixels},
        {"full", 1, CViewArea::kRatio},      {"50%", 0.5, CViewArea::kRatio},       {"%", 0, CViewArea::kRatio},
        {"compact", 0, CViewArea::kCompact}, {"balanced", 0, CViewArea::kBalanced},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.text);
        CView* v = child({{"width", c.text}});
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->area->widthRule(), c.rule);
        const CString text(c.text);
        if (c.rule == CViewArea::kPixels) {
            EXPECT_DOUBLE_EQ(v->lengthText(text, "width"), c.width);
            // lengthText keeps sign and fraction, while the cell is rounded and never negative:
            // 18.75 becomes floor(19.25) = 19, and -30 becomes 0.
            EXPECT_FLOAT_EQ(v->area->value(CViewArea::kWidth), c.width < 0 ? 0 : std::floor(c.width + 0.5));
        } else if (c.rule == CViewArea::kRatio && v->isPercentage(text)) {
            // Only texts that isPercentage accepts have their ratio compared. A lone "%" counts as
            // 0.
            EXPECT_DOUBLE_EQ(v->percentage(text, "width"), c.width);
        }
    }
}

TEST_F(PlacementAttrTest, SilentZerosAreLogged)
{
    // Drops what was logged before, so the two messages can only come from building this child.
    m_log.clear();
    CView* v = child({{"width", "120px"}, {"opacity", "half"}});
    EXPECT_DOUBLE_EQ(v->ownOpacity, 0);
    EXPECT_TRUE(logged("Not a number in width: '120px', 0 used // ui.root.c0"));
    EXPECT_TRUE(logged("Not a number in opacity: 'half', 0 used // ui.root.c0"));
}

TEST_F(PlacementAttrTest, OpacityTexts)
{
    // Values are clamped to the range 0 to 1: "150%" gives 1 and "-1" gives 0. A word reads as 0,
    // which makes the view fully transparent.
    const std::pair<const char*, double> cases[] = {{"50%", 0.5}, {"0.5", 0.5}, {"150%", 1}, {"-1", 0}, {"word", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        EXPECT_DOUBLE_EQ(child({{"opacity", c.first}})->opacity, c.second);
    }
    // Unlike opacity, draw-opacity takes "no", which leaves it at 1.0.
    EXPECT_DOUBLE_EQ(child({{"draw-opacity", "no"}})->drawOpacity, 1.0);
    EXPECT_DOUBLE_EQ(child({{"draw-opacity", "0.25"}})->drawOpacity, 0.25);
}

// A capital letter or a trailing space is enough to have a keyword refused, and the message quotes
// the text unchanged, including the space.
TEST_F(PlacementAttrTest, KeywordsAreExactAndCaseSensitive)
{
    CView* v = child({});
    struct {
        const char* attr;
        const char* text;
        const char* message;
    } cases[] = {
        {"alignment-h", "Left", "Invalid alignment-h 'Left'."},
        {"alignment-v", "Top", "Invalid alignment-v 'Top'."},
        {"inline-alignment-h", "center ", "Invalid inline-alignment-h 'center '."},
        {"inline-alignment-v", "Bottom", "Invalid inline-alignment-v 'Bottom'."},
        {"placement", "Full", "Invalid placement 'Full'."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(set(v, c.attr, c.text), c.message);
    // The refused "Full" left the earlier placement in force.
    EXPECT_EQ(v->area->placement(), CViewArea::kLeft);
    EXPECT_EQ(set(v, "alignment-h", "right"), "");
    EXPECT_EQ(v->area->alignmentH(), 1);
    // On the root view a meaningless placement raises no error, unlike on a child.
    EXPECT_EQ(set(view("ui.root"), "placement", "nonsense"), "");
}

// placement-match takes the name of an object that is not a view without complaint; the error
// comes when placement is switched to match. So the target has to be set to a view first and the
// placement second.
TEST_F(PlacementAttrTest, MatchNeedsAView)
{
    CView* target = child({});
    CView* v = child({});
    ASSERT_EQ(buildUnder("ui.root", node("test:probe", "plain", {})), "");
    EXPECT_EQ(set(v, "placement-match", "ui.root.plain"), "");
    EXPECT_EQ(set(v, "placement", "match"), "Invalid match 'ui.root.plain'.");
    EXPECT_EQ(set(v, "placement-match", textOf(target->fullName()).c_str()), "");
    EXPECT_EQ(set(v, "placement", "match"), "");
    EXPECT_EQ(v->area->placement(), CViewArea::kMatch);
    EXPECT_EQ(set(v, "width", "200"), "");
    // While the view is matched, a width is accepted but sets no rule, since the size comes from
    // the target.
    EXPECT_EQ(v->area->widthRule(), CViewArea::kNoRule);
}

// A matched view that goes takes itself out of the match: the matching view
// keeps its last rectangle, and the next layout pass reads nothing freed.
TEST_F(PlacementAttrTest, AMatchWhoseTargetIsDestroyedKeepsItsLastRectangle)
{
    CView* target = child({{"width", "40"}});
    CView* v = child({});
    // Two views follow the same target, so its removal has to release more than one follower.
    CView* other = child({});
    EXPECT_EQ(set(v, "placement-match", textOf(target->fullName()).c_str()), "");
    EXPECT_EQ(set(v, "placement", "match"), "");
    EXPECT_EQ(set(other, "placement-match", textOf(target->fullName()).c_str()), "");
    EXPECT_EQ(set(other, "placement", "match"), "");
    CView* root = view("ui.root");
    ASSERT_EQ(root->area->update(), nullptr);
    const float width = v->area->value(CViewArea::kWidth);
    // The target's 40 at scale 1.5 is 60 pixels, which the matching view takes over in the layout
    // pass.
    EXPECT_EQ(width, 60.0f);
    target->destroyTree();
    ASSERT_EQ(root->area->update(), nullptr);
    EXPECT_EQ(v->area->value(CViewArea::kWidth), width);
    EXPECT_EQ(other->area->value(CViewArea::kWidth), width);
}

// full-compact makes no sense for an inline view, so the placement changes: a full-compact width
// docks it to the top, a full-compact height to the left. The change shows in the attribute text
// as well as in the area. A view that is docked already keeps its side.
TEST_F(PlacementAttrTest, FullCompactTurnsAnInlineViewIntoADockedOne)
{
    CView* w = child({{"placement", "inline"}, {"width", "full-compact"}});
    EXPECT_EQ(textOf(w->getAttrStringCopy(CString("placement"))), "top");
    EXPECT_EQ(w->area->placement(), CViewArea::kTop);
    CView* h = child({{"placement", "inline"}, {"height", "full-compact"}});
    EXPECT_EQ(h->area->placement(), CViewArea::kLeft);
    CView* kept = child({{"placement", "right"}, {"height", "full-compact"}});
    EXPECT_EQ(kept->area->placement(), CViewArea::kRight);
}

TEST_F(PlacementAttrTest, IsVisibleWritesIsHidden)
{
    CView* v = child({{"width", "10"}});
    EXPECT_EQ(set(v, "is-visible", "false"), "");
    // Starts at a value that is neither 0 nor 1, so a slot that was not read cannot pass for a
    // result.
    int32_t hidden = -1;
    ASSERT_TRUE(v->attrs().findOrInsert(CString("is-hidden"))->readInt(hidden));
    EXPECT_EQ(hidden, 1);
    EXPECT_FALSE(v->area->isShown());
    // A text that is no boolean is ignored without an error: the view stays hidden as before and
    // does not fall back to shown.
    EXPECT_EQ(set(v, "is-visible", "maybe"), "");
    EXPECT_FALSE(v->area->isShown());
    EXPECT_EQ(set(v, "is-visible", "1"), "");
    EXPECT_TRUE(v->area->isShown());
}

TEST_F(PlacementAttrTest, BordersSetEverySide)
{
    // One number applies to every side: 4 * 1.5 = 6. With spread on, L2 and *L1 add up to 3, times
    // 1.5 is 4.5, rounded to 5; sides not named get 0.
    CView* v = child({{"inner-border", "4"}, {"outer-border", "L2 *L1"}, {"spread", "1"}});
    EXPECT_FLOAT_EQ(v->area->value(CViewArea::kInnerTop), 6);
    EXPECT_FLOAT_EQ(v->area->value(CViewArea::kOuterLeft), 5);
    EXPECT_FLOAT_EQ(v->area->value(CViewArea::kOuterTop), 0);
    // A new border text replaces the whole border. The top and right sides held 6 and drop to 0
    // because "L4" does not name them.
    EXPECT_EQ(set(v, "inner-border", "L4"), "");
    EXPECT_FLOAT_EQ(v->area->value(CViewArea::kInnerLeft), 6);
    EXPECT_FLOAT_EQ(v->area->value(CViewArea::kInnerTop), 0);
    EXPECT_FLOAT_EQ(v->area->value(CViewArea::kInnerRight), 0);
}

TEST_F(PlacementAttrTest, CompactAutoKeepsAFixedCompactSize)
{
    // The fixed size is 40 * 1.5 = 60 pixels, and a later "auto" does not clear it.
    CView* v = child({{"compact-width", "40"}});
    EXPECT_EQ(set(v, "compact-width", "auto"), "");
    EXPECT_FLOAT_EQ(v->area->value(CViewArea::kCompactWidth), 60);
}

} // namespace zul::views_test
