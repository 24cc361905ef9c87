// Text views and the layout: the height following the text, the compact
// size, the scroll ratios and offsets, and the centred selection.
#include "TextViewTestSupport.h"

#include "UI/Text/CTextWrapper.h"

#include <cmath>

#ifndef _WIN32

namespace zul::test {
namespace {

using TextViewSizing = TextViewTest;

// 45 stays within the 8 pixels the limit tolerates; at 1.5 the text height
// is scaled and the result is the same unscaled height.
TEST_F(TextViewSizing, HeightFollowsTheTextUpToTheLimit)
{
    // The view gets the text height plus 0.3, so 45 gives 45.3 although the limit is 40. At 48 the
    // tolerance is used up and the height falls back to exactly 40, without the 0.3.
    struct Row {
        double textHeight, expected;
    } rows[] = {{30, 30.3}, {45, 45.3}, {48, 40}};
    for (double scale : {1.0, 1.5}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::to_string(scale) + " " + std::to_string(row.textHeight));
            // A fresh tree for each row, because buildText adds "root" under the same "ui" object.
            // The framework has already run SetUp once and runs TearDown after the last row, so
            // the two calls stay paired only in this order.
            TearDown();
            SetUp();
            ASSERT_EQ(buildText({{"max-text-height", "40"}, {"title", "x"}}, {}, scale), "");
            CTextView& view = *text();
            view.wrapper->setFonts(fonts.slots, scale);
            // Stretches the single line to the wanted height: at scale 1.5 a row of 30 needs a
            // line of 45 pixels. Ascent and descent are read from the wrapper, so the fonts have
            // to be set first.
            view.wrapper->setLineHeightModifier(row.textHeight * scale - view.wrapper->ascent - view.wrapper->descent);
            double w = 0, h = 0;
            view.wrapper->getTextSize(w, h);
            ASSERT_DOUBLE_EQ(h, row.textHeight * scale);
            view.area->forceAreaUpdate();
            ASSERT_EQ(firstLine(view.area->update()), "");
            EXPECT_NEAR(view.getAttrDouble(CString("height"), 0), row.expected, 1e-9);
            // The new height gives the same text height: the pass settles.
            view.area->forceAreaUpdate();
            ASSERT_EQ(firstLine(view.area->update()), "");
            EXPECT_NEAR(view.getAttrDouble(CString("height"), 0), row.expected, 1e-9);
            // The area is measured in scaled pixels, the attribute is not: 30.3 at 1.5 is 45.45,
            // and the tolerance of half a pixel admits 45.
            EXPECT_NEAR(view.area->total().height, row.expected * scale, 0.5) << "whole pixels";
            EXPECT_FALSE(log->contains("Layout update stopped"));
        }
    }
}

// A value of 1 does not act as a limit: the height neither follows the text nor shrinks to 1.
// useSolidFonts runs the layout again, so the height had its chance to change.
TEST_F(TextViewSizing, MaxTextHeightOfOneLeavesTheHeight)
{
    ASSERT_EQ(buildText({{"max-text-height", "1"}, {"height", "17"}, {"title", "x"}}), "");
    useSolidFonts(*text());
    EXPECT_EQ(text()->getAttrDouble(CString("height"), 0), 17);
}

TEST_F(TextViewSizing, CompactWidthLeavesRoomForTheCaret)
{
    // The ten digits take 100 pixels; an editable view adds 2 for the caret, a read-only one
    // nothing. The wrapped row expects -1, which is also the default handed to getAttrDouble
    // below.
    struct Row {
        Attrs attrs;
        double width;
    } rows[] = {{{{"is-read-only", "1"}}, 100}, {{}, 102}, {{{"is-text-wrapped", "1"}, {"width", "300"}}, -1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.width);
        TearDown();
        SetUp();
        Attrs attrs{{"title", "0123456789"}};
        attrs.insert(attrs.end(), row.attrs.begin(), row.attrs.end());
        ASSERT_EQ(buildText(attrs), "");
        useSolidFonts(*text());
        EXPECT_EQ(text()->getAttrDouble(CString("compact-width"), -1), row.width);
        EXPECT_EQ(text()->getAttrDouble(CString("compact-height"), -1), kAscent + kDescent);
    }
}

TEST_F(TextViewSizing, ScrollRatiosAndOffsets)
{
    // Ten lines of 16 pixels with 40 pixels of spacing between paragraphs:
    // a text 200 pixels high.
    std::vector<CodeNode> children;
    // Five lines of 16 pixels and four gaps of 30 make 80 + 120 = 200.
    for (int i = 0; i < 5; ++i)
        children.push_back(textNode("ui:textview-p", "p", {{"content", "x"}}));
    // With 199 of 200 pixels visible the plain quotient is 0.995, yet the ratio becomes 1 and the
    // offset returns to 0. With 100 visible the ratio is 0.5 and the offset may reach 1 - 0.5 at
    // most: 0.8 is cut to 0.5, 0.2 is kept.
    struct Row {
        double clipHeight, offset, ratio, expectedOffset;
    } rows[] = {{199, 0.2, 1, 0}, {100, 0.8, 0.5, 0.5}, {100, 0.2, 0.5, 0.2}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.clipHeight);
        TearDown();
        SetUp();
        ASSERT_EQ(buildText(
                      {
                          {"is-scrollable", "1"},
                          {"height", number(row.clipHeight)},
                          {"width", "100"},
                      },
                      children),
                  "");
        CTextView& view = *text();
        view.wrapper->setFonts(fonts.slots, 1.0);
        view.wrapper->setParagraphSpacing(30);
        double w = 0, h = 0;
        view.wrapper->getTextSize(w, h);
        ASSERT_EQ(h, 200);
        // In the first row this start value differs from the expected 1, which shows that
        // updateScrollRatios writes the ratio anew.
        ASSERT_EQ(firstLine(view.setAttrDouble(CString("ratio-y"), 0.5, true)), "");
        ASSERT_EQ(firstLine(view.setAttrDouble(CString("offset-y"), row.offset, true)), "");
        ASSERT_EQ(firstLine(view.updateScrollRatios()), "");
        EXPECT_NEAR(view.getAttrDouble(CString("ratio-y"), -1), row.ratio, 1e-9);
        EXPECT_NEAR(view.getAttrDouble(CString("offset-y"), -1), row.expectedOffset, 1e-9);
    }
}

TEST_F(TextViewSizing, CentringTheSelectedParagraph)
{
    std::vector<CodeNode> children;
    for (int i = 0; i < 10; ++i)
        children.push_back(textNode("ui:textview-p", "p", {{"content", "x"}}));
    ASSERT_EQ(buildText({{"is-scrollable", "1"}, {"height", "64"}, {"width", "100"}, {"is-paragraph-selectable", "1"}},
                        children),
              "");
    CTextView& view = *text();
    useSolidFonts(view);
    ASSERT_EQ(firstLine(view.updateScrollRatios()), "");
    // Ten lines of 16 pixels are 160 high and 64 of them show: 64 / 160 = 0.4. The highest offset
    // is therefore 0.6.
    const double ratio = view.area->value(CViewArea::kRatioY);
    ASSERT_NEAR(ratio, 0.4, 1e-6);
    // Centring paragraph 0 would need an offset of (0 + 16 - 64) / 2 = -24 pixels. The old 0.3 is
    // kept then, not replaced by 0.
    view.wrapper->setSelectedParagraph(0);
    ASSERT_EQ(firstLine(view.setAttrDouble(CString("offset-y"), 0.3, true)), "");
    ASSERT_EQ(firstLine(view.centerSelectedParagraph()), "");
    EXPECT_NEAR(view.getAttrDouble(CString("offset-y"), -1), 0.3, 1e-9) << "the first paragraph changes nothing";
    // Paragraph 9 spans 144 to 160, so centring asks for (144 + 160 - 64) / 2 = 120 pixels, or
    // 0.75 of the text, which is past 0.6.
    view.wrapper->setSelectedParagraph(9);
    ASSERT_EQ(firstLine(view.centerSelectedParagraph()), "");
    EXPECT_NEAR(view.getAttrDouble(CString("offset-y"), -1), 1 - ratio, 1e-6) << "limited to the end";
    // Paragraph 4 spans 64 to 80: its middle at 72 less half the view, 32, leaves 40 pixels, and
    // 40 / 160 = 0.25 lies within the range.
    view.wrapper->setSelectedParagraph(4);
    ASSERT_EQ(firstLine(view.centerSelectedParagraph()), "");
    EXPECT_NEAR(view.getAttrDouble(CString("offset-y"), -1), (64 + 80 - 64) * 0.5 / 160, 1e-6);
}

} // namespace
} // namespace zul::test

#endif
