/*
 * Checks the text layout of CTextWrapper: how marked-up paragraphs become lines of positioned
 * items, and how points are mapped back to lines. The tests set up the wrapper, hand it paragraphs
 * and read the laid-out lines, either field by field or as compact strings from describe and
 * shape. The expected numbers rest on the test fonts, where a letter advances 10 pixels and a
 * plain line is 16 high. Two tests edit a finished layout and compare it with one built from
 * scratch by a second wrapper.
 */
#include "TextTestSupport.h"

#include "UI/Resources/CFontObject.h"
#include "UI/Resources/SkinTree.h"

namespace zul {
namespace {

using test::TextWrapperTest;

// Adds short access to lines and a comparable dump of a whole layout to the shared wrapper
// fixture. Paragraph and line indexes are not checked here, so a test must ask only for lines that
// its texts produce.
class TextLayout : public TextWrapperTest {
protected:
    const CTextLine& line(int paragraph, int index) { return *wrapper->getParagraph(paragraph).lines[index]; }
    std::vector<double> widths(int paragraph)
    {
        std::vector<double> result;
        for (const CTextLine* each : wrapper->getParagraph(paragraph).lines)
            result.push_back(each->width);
        return result;
    }
    // Every line's place, size, chain links and item indexes.
    static std::string shape(CTextWrapper& w)
    {
        // The links are printed only where they end, so in a sound chain running through all
        // paragraphs " first" and " last" appear once each, and a broken link shows up as an extra
        // one. Items are told by index, not by glyph, so a marker is seen through the additional
        // items and the width it brings.
        std::string out;
        for (int p = 0; p < w.paragraphCount(); ++p)
            for (const CTextLine* each : w.getParagraph(p).lines) {
                out += std::to_string(p) + "@" + test::number(each->top) + " x" + test::number(each->x) + " w" +
                       test::number(each->width) + " n" + std::to_string(each->items.count()) + " p" +
                       std::to_string(each->paragraph) + (each->prev ? "" : " first") + (each->next ? "" : " last") +
                       ";";
                for (const CTextItem& item : each->items)
                    out += std::to_string(item.charIndex) + ",";
            }
        return out;
    }
    // The shape of the wrapper's texts laid out at once by a new wrapper of
    // its settings and mark.
    std::string fullShape()
    {
        // A separate owner keeps the second wrapper's notifications out of the counts that tests
        // read from the fixture's owner. It is declared before the wrapper that points to it, so
        // it is destroyed after it.
        test::RecordingOwner otherOwner;
        CTextWrapper full(&otherOwner);
        full.setFonts(fonts.slots, 1.0);
        // Only the settings copied here are carried over. A test that compares with this shape has
        // to leave others, such as insets, line height modifier or paragraph spacing, at the
        // values a new wrapper has, or the two shapes differ for that reason alone.
        full.setWidth(wrapper->width);
        full.setWrapped(wrapper->isWrapped);
        full.setAlignment(wrapper->alignment);
        full.markerText = wrapper->markerText;
        full.markedParagraph = wrapper->markedParagraph;
        for (const std::string& text : texts())
            full.addParagraph(CString(text.c_str()));
        return shape(full);
    }
};

// Items of one paragraph: the character and its font slot (0 bold, 1
// bold-italic, 2 italic, 3 regular, 4 superscript), colour slots, offsets
// other than the ascent, images with their actions, lines apart by " /".
TEST_F(TextLayout, MarkupGivesTheItemsOfEveryTagAndLeavesEverythingElseAsText)
{
    // The rows pin down rules that are easy to break: a surplus closing tag is ignored, bold is a
    // switch and not a depth ("[B][B]x[/B]y" leaves y regular), colours do nest, and superscript
    // wins over bold. Unknown, lower-case or unclosed tags stay as text. A trailing [BR] still
    // opens an empty last line, and a tab gives no item.
    const struct {
        const char* text;
        const char* items;
        // Set only by a complete [N/A]; without its closing bracket the tag is plain text and the
        // paragraph stays enabled.
        bool disabled;
    } cases[] = {
        {"a[B]b[/B]c", "a3 b0 c3", false},
        {"[B][I]x", "x1", false},
        {"[I]x[/I][/I]y", "x2 y3", false},
        {"[SUP][B]x", "x4@7", false},
        {"[C1][C2]x[/C2]y", "x3c2 y3c1", false},
        {"[B][B]x[/B]y", "x0 y3", false},
        {"a[X]b", "a3 [3 X3 ]3 b3", false},
        {"a[b", "a3 [3 b3", false},
        {"a]b", "a3 ]3 b3", false},
        {"[b]x", "[3 b3 ]3 x3", false},
        {"[[[B]x", "[3 [3 x0", false},
        {"[N/A]Reset", "R3 e3 s3 e3 t3", true},
        {"[N/A", "[3 N3 /3 A3", false},
        {"ab[BR]", "a3 b3 /", false},
        {"[BR]", " /", false},
        {"a\nb", "a3 / b3", false},
        {"a\tb", "a3 b3", false},
        {"x[IMG=is.test#Dot:Go]y", "x3 img!Go@5 y3", false},
        {"[C1]a[IMG=is.test#Dot]", "a3c1 imgc1@5", false},
        {"[IMG=is.test#Nope]", "img@-3", false},
        {"[IMG=is.none#Dot]", "[3 I3 M3 G3 =3 i3 s3 .3 n3 o3 n3 e3 #3 D3 o3 t3 ]3", false},
    };
    for (const auto& c : cases) {
        setTexts({c.text});
        EXPECT_EQ(describe(0), c.items) << c.text;
        EXPECT_EQ(wrapper->getParagraph(0).isDisabled, c.disabled ? 1 : 0) << c.text;
    }
    // This comes from the row with the unknown range: its image set exists, so the tag still
    // yields an image item and the failure is logged. With an unknown set the whole tag falls back
    // to text.
    EXPECT_TRUE(log->contains("Range not found <Nope>"));
}

TEST_F(TextLayout, CharacterIndexesCountTheDisplayedTextAndImagesTheirOpeningBracket)
{
    // Markup counts towards the indexes although it gives no items: b is at 4 after the three
    // characters of [B], the first image at 5, the second at 5 + 20 = 25 and c at 25 + 21 = 46.
    setTexts({"a[B]b[IMG=is.test#Dot:Go][IMG=is.test#Star:Go]c"});
    std::vector<int> indexes;
    for (const CTextItem& item : line(0, 0).items)
        indexes.push_back(item.charIndex);
    EXPECT_EQ(indexes, (std::vector<int>{0, 4, 5, 25, 46}));
    const CTextParagraph& paragraph = wrapper->getParagraph(0);
    ASSERT_EQ(paragraph.actions.count(), 2) << "an entry per image, repeats included";
    EXPECT_EQ(line(0, 0).items[2].action, 0);
    EXPECT_EQ(line(0, 0).items[3].action, 1);
    // Both images carry "Go", and the search returns the first entry. The comparison is
    // case-sensitive, so "go" finds nothing.
    EXPECT_EQ(wrapper->findAction(paragraph, CString("Go")), 0);
    EXPECT_EQ(wrapper->findAction(paragraph, CString("go")), -1);
    // The star is taller than ascent + descent: the line grows and shifts
    // its items down by what the image takes above the ascent.
    EXPECT_EQ(line(0, 0).height, 20);
    EXPECT_EQ(line(0, 0).shiftY, 3);
    EXPECT_EQ(line(0, 0).items[3].offsetY, -3);
}

TEST_F(TextLayout, APasswordIsMaskedButTheMarkerIsNot)
{
    wrapper->isPassword = 1;
    setTexts({"abc", "[B]d"});
    wrapper->setMarkerText(CString("> "));
    wrapper->setMarkedParagraph(0);
    // One notification stands for both setters together.
    EXPECT_EQ(owner.clipUpdates, 1);
    // A space character prints as a blank followed by its slot, hence the double blank after the
    // marker's first item.
    EXPECT_EQ(describe(0), ">3  3 *3 *3 *3");
    // The marker's two characters take indexes 0 and 1, so the paragraph's own text starts at 2
    // while it is marked.
    EXPECT_EQ(line(0, 0).items[2].charIndex, 2);
    EXPECT_EQ(describe(1), "*3 *3 *3 *3") << "a password shows its markup masked, never applied";
    wrapper->setMarkedParagraph(1);
    EXPECT_EQ(describe(0), "*3 *3 *3");
    EXPECT_EQ(describe(1), ">3  3 *3 *3 *3 *3");
}

TEST_F(TextLayout, AlignmentPlacesLinesAndEmptyLinesWithinTheInsets)
{
    wrapper->insetLeft = 5;
    wrapper->insetRight = 7;
    // The empty line shows the anchor of each alignment: the text "ab", 20 wide, starts half its
    // width before it when centred (100 - 10 = 90) and its full width before it when right-aligned
    // (191 - 20 = 171).
    const struct {
        int alignment;
        double textX, emptyX;
    } cases[] = {{CTextWrapper::kAlignCentre, 90, 100},
                 {CTextWrapper::kAlignLeft, 5, 5},
                 {CTextWrapper::kAlignRight, 171, 191},
                 {CTextWrapper::kAlignJustify, 5, 5}};
    for (const auto& c : cases) {
        wrapper->setAlignment(c.alignment);
        // The insets were written straight to their fields, without a setter, so the layout is
        // invalidated explicitly.
        wrapper->invalidateLayout();
        setTexts({"ab", ""});
        EXPECT_EQ(line(0, 0).x, c.textX) << c.alignment;
        EXPECT_EQ(line(0, 0).width, 20);
        EXPECT_EQ(line(1, 0).x, c.emptyX) << c.alignment;
    }
}

TEST_F(TextLayout, TheRuleParagraphIsUnalignedAsHighAsItsImageAndPassedOverByLineLookup)
{
    wrapper->setAlignment(CTextWrapper::kAlignRight);
    // The modifier is added to the rule as well as to text: 16 + 1 = 17 for "ab" and 2 + 1 = 3 for
    // the rule's image, so the third paragraph starts at 17 + 3 = 20 and the column ends at 37.
    wrapper->setLineHeightModifier(1);
    setTexts({"ab", CTextWrapper::kRuleParagraph, "cd"});
    const CTextLine& rule = line(1, 0);
    EXPECT_EQ(rule.x, 0);
    EXPECT_EQ(rule.height, 3);
    ASSERT_EQ(rule.items.count(), 1);
    EXPECT_EQ(rule.items[0].advance, 0);
    EXPECT_EQ(rule.top, 17);
    EXPECT_EQ(line(2, 0).top, 20);
    // The second argument decides whether the rule may be returned: at 18, inside the rule, false
    // gives nothing. Points above the column or at its end give nothing even with true, as the
    // bottom edge is exclusive.
    EXPECT_EQ(wrapper->getLineAt(18, false), nullptr);
    EXPECT_EQ(wrapper->getLineAt(18, true), &rule);
    EXPECT_EQ(wrapper->getLineAt(21, false), &line(2, 0));
    EXPECT_EQ(wrapper->getLineAt(-1, true), nullptr);
    EXPECT_EQ(wrapper->getLineAt(37, true), nullptr);
}

TEST_F(TextLayout, WrappingBreaksAtSpacesKeepsAnOverlongWordWholeAndDrawsNoBreakingSpace)
{
    wrapper->setWrapped(true);
    // At 10 pixels a letter, "ab" fits into 45 and the eight-letter word does not, yet it is not
    // split. The widths are 20 + 1 and 80 + 1 for the wrapped lines and a bare 20 for the last,
    // which no wrap ends.
    wrapper->setWidth(45);
    setTexts({"ab abcdefgh cd"});
    EXPECT_EQ(describe(0), "a3 b3 / a3 b3 c3 d3 e3 f3 g3 h3 / c3 d3");
    EXPECT_EQ(widths(0), (std::vector<double>{21, 81, 20})) << "a wrapped line is one pixel wider than its items";
    // The space at a break belongs to neither line's items, so the next line starts one past it:
    // the spaces are at 2 and 11, the lines at 3 and 12.
    EXPECT_EQ(line(0, 1).firstChar, 3);
    EXPECT_EQ(line(0, 2).firstChar, 12);
    // Below one pixel of room a wrapped paragraph has no line.
    wrapper->setWidth(0.5);
    EXPECT_EQ(wrapper->getParagraph(0).lines.count(), 0);
}

TEST_F(TextLayout, AWrappedLineReadsWhatFollowsItsBreakWithTheStylesAndActionsOfTheBreak)
{
    wrapper->setWrapped(true);
    wrapper->setWidth(70);
    // A tag or an image does not end a word. In the first text "bbcccc" overflows only after [B]
    // was read, so the layout goes back to the space and must drop the bold again, or the b's
    // would be bold on the second line.
    setTexts({"aa bb[B]cccc", "aa [IMG=is.test#Dot:Go]bbbbbbb"});
    EXPECT_EQ(describe(0), "a3 a3 / b3 b3 c0 c0 c0 c0");
    EXPECT_EQ(describe(1), "a3 a3 / img!Go@5 b3 b3 b3 b3 b3 b3 b3");
    // The image stands after the break and is read for the second line; its action must still be
    // listed once.
    EXPECT_EQ(wrapper->getParagraph(1).actions.count(), 1);
}

TEST_F(TextLayout, JustifiedWrappedLinesSpreadTheirSpacesAndTheLastLineDoesNot)
{
    wrapper->setWrapped(true);
    wrapper->setWidth(100);
    wrapper->setAlignment(CTextWrapper::kAlignJustify);
    setTexts({"aa bb cc dd ee"});
    EXPECT_EQ(describe(0), "a3 a3  3 b3 b3  3 c3 c3 / d3 d3  3 e3 e3");
    EXPECT_EQ(line(0, 0).width, 81);
    // The room left is shared among the line's two spaces: (100 - 81) / 2 = 9.5.
    EXPECT_EQ(line(0, 0).spaceExtra, 9.5);
    EXPECT_EQ(line(0, 1).spaceExtra, 0);
}

TEST_F(TextLayout, TheLongestParagraphCountsMarkup)
{
    // The limit cuts the source text, tags included, so only "[B]" survives: a paragraph with one
    // line and no items.
    wrapper->maxParagraphLength = 3;
    setTexts({"[B]bold"});
    EXPECT_EQ(test::text(wrapper->getParagraph(0).text), "[B]");
    EXPECT_EQ(wrapper->getParagraph(0).lines.count(), 1);
    EXPECT_EQ(describe(0), "");
}

TEST_F(TextLayout, NoTextStillGivesOneEmptyLineUnlessNoParagraphsAreAllowed)
{
    wrapper->setLineHeightModifier(2);
    // Starting at -1 shows that both values are really written, since 0 is a valid width.
    double w = -1, h = -1;
    wrapper->getTextSize(w, h);
    EXPECT_EQ(wrapper->paragraphCount(), 1);
    EXPECT_EQ(h, 18);
    EXPECT_EQ(line(0, 0).height, 18);

    wrapper->clear();
    wrapper->allowNoParagraphs = 1;
    wrapper->getTextSize(w, h);
    EXPECT_EQ(wrapper->paragraphCount(), 0);
    // With no paragraph at all the height is the bare 16 of ascent and descent; the modifier of 2
    // belongs to lines and is not added.
    EXPECT_EQ(h, test::kAscent + test::kDescent);
    EXPECT_EQ(w, 0);
    // Compares addresses: an index out of range yields the wrapper's own empty paragraph, not a
    // copy.
    EXPECT_EQ(&wrapper->getParagraph(-1), &wrapper->emptyParagraph);
    EXPECT_EQ(wrapper->getLineAt(0, true), nullptr);
}

TEST_F(TextLayout, ACentredColumnIsFoundWhereItIsDrawn)
{
    wrapper->setTopAligned(0);
    wrapper->setHeight(100);
    wrapper->setParagraphSpacing(0.5);
    setTexts({"a", "b"});
    double w = 0, h = 0;
    wrapper->getTextSize(w, h);
    // Two lines of 16 and one gap of 0.5.
    EXPECT_EQ(h, 32.5);
    // Offset (100 - 32.5) / 2 = 33.75: tops 33.75 and 50.25, rounded.
    EXPECT_EQ(wrapper->getParagraph(0).top, 33.75);
    EXPECT_EQ(line(0, 0).top, 34);
    EXPECT_EQ(line(1, 0).top, 51);
    // The paragraph's top of 33.75 is already passed here, but the lookup goes by the rounded top
    // of 34, where the line is drawn.
    EXPECT_EQ(wrapper->getLineAt(33.9, false), nullptr);
    EXPECT_EQ(wrapper->getLineAt(34, false), &line(0, 0));
    EXPECT_EQ(wrapper->getLineAt(50.5, false), nullptr) << "between the paragraphs";
    EXPECT_EQ(wrapper->getLineAt(51, false), &line(1, 0));
}

TEST_F(TextLayout, TopsRoundHalvesAwayFromZero)
{
    wrapper->setLineHeightModifier(0.5);
    setTexts({"a", "b", "c"});
    EXPECT_EQ(line(1, 0).top, 17) << "16.5";
    // Exact heights are summed and rounded afterwards: 2 x 16.5 = 33. Going on from the rounded 17
    // would give 33.5 and so 34.
    EXPECT_EQ(line(2, 0).top, 33);
    wrapper->setTopAligned(0);
    wrapper->setHeight(0);
    // Offset -24.75: -24.75 -> -25, -8.25 -> -8, 8.25 -> 8.
    EXPECT_EQ(line(0, 0).top, -25);
    EXPECT_EQ(line(1, 0).top, -8);
    EXPECT_EQ(line(2, 0).top, 8);
}

// A line of no height shares its top with the next line. The index keeps
// the first of equal tops, so the rule (whose 2-pixel image is still drawn)
// stays there, and the lookup walks on to the line that holds the point.
TEST_F(TextLayout, ALineOfNoHeightStaysInTheIndexAndHidesNoLineBehindIt)
{
    // Takes the rule to 2 - 2 = 0 and the text line to 16 - 2 = 14, which is why 14 is already
    // past the end below.
    wrapper->setLineHeightModifier(-2);
    setTexts({CTextWrapper::kRuleParagraph, "b"});
    const CTextLine& rule = line(0, 0);
    ASSERT_EQ(rule.height, 0);
    ASSERT_EQ(line(1, 0).top, 0);
    ASSERT_NE(wrapper->lineIndex.find(0.0), nullptr);
    EXPECT_EQ(wrapper->lineIndex.find(0.0)->value, &rule);
    EXPECT_EQ(rule.next, &line(1, 0));
    EXPECT_EQ(wrapper->getLineAt(5, false), &line(1, 0));
    EXPECT_EQ(wrapper->getLineAt(0, true), &line(1, 0));
    EXPECT_EQ(wrapper->getLineAt(14, true), nullptr);
}

TEST_F(TextLayout, IncrementalLayoutEqualsAFullOne)
{
    wrapper->setWrapped(true);
    wrapper->setWidth(60);
    setTexts({"one two", "[B]three[/B] four", "five", "six [IMG=is.test#Star:S] seven"});
    // Finishes a layout first, so that the edits below start from existing lines and not from a
    // wrapper that has yet to lay out anything.
    wrapper->updateLayout();
    wrapper->setParagraphText(1, CString("[I]3[/I] and four"));
    wrapper->insertParagraph(0, CString("zero zero zero"));
    // After the insertion at 0, index 3 is "five". The paragraph with the star moves from 4 to 3,
    // where the calls below replace its text.
    wrapper->removeParagraph(3);
    wrapper->setMarkerText(CString("* "));
    wrapper->setMarkedParagraph(2);
    // The result tells whether anything changed: true for a new text, false for the same text
    // again and for an index beyond the last paragraph.
    EXPECT_TRUE(wrapper->updateParagraphText(3, CString("six")));
    EXPECT_FALSE(wrapper->updateParagraphText(3, CString("six")));
    EXPECT_FALSE(wrapper->updateParagraphText(9, CString("x")));
    EXPECT_EQ(shape(*wrapper), fullShape());
    EXPECT_EQ(texts(), (std::vector<std::string>{"zero zero zero", "one two", "[I]3[/I] and four", "six"}));
}

// The mark keeps its index while paragraphs come and go at or before it,
// and the marker goes with the mark, not with the paragraph that had it.
TEST_F(TextLayout, TheMarkerStaysWithTheMarkWhenParagraphsComeAndGoBeforeIt)
{
    const struct {
        const char* name;
        int mark;
        // A plain function pointer is enough because the lambdas capture nothing; each gets the
        // wrapper as its argument.
        void (*edit)(CTextWrapper&);
    } cases[] = {
        {"inserted before", 1, [](CTextWrapper& w) { w.insertParagraph(0, CString("new")); }},
        {"inserted at", 1, [](CTextWrapper& w) { w.insertParagraph(1, CString("new")); }},
        {"removed before", 2, [](CTextWrapper& w) { w.removeParagraph(0); }},
        {"removed at", 1, [](CTextWrapper& w) { w.removeParagraph(1); }},
        {"removed after", 0, [](CTextWrapper& w) { w.removeParagraph(1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setTexts({"ab", "cd", "ef", "gh"});
        wrapper->setMarkerText(CString("> "));
        wrapper->setMarkedParagraph(c.mark);
        // The marker has to be laid out in its old place before the edit, otherwise no paragraph
        // would need relaying. With the mark at 1, inserting at 0 moves the marker from "cd" to
        // "ab"; with the mark at 2, removing 0 moves it from "ef" to "gh".
        wrapper->updateLayout();
        c.edit(*wrapper);
        EXPECT_EQ(shape(*wrapper), fullShape());
    }
}

TEST_F(TextLayout, ParagraphRectanglesAndSelectionOfParagraphs)
{
    setTexts({"a", "[N/A]b", "c"});
    // The third paragraph starts at 2 x 16 = 32. The rectangle reaches 4 pixels out on both sides
    // and is one pixel higher than the line; that extra pixel is all that remains for index -1.
    const CRectD rect = wrapper->paragraphRect(2);
    EXPECT_EQ(rect.x, -4);
    EXPECT_EQ(rect.y, 32);
    EXPECT_EQ(rect.width, 208);
    EXPECT_EQ(rect.height, 17);
    EXPECT_EQ(wrapper->paragraphRect(-1).height, 1);

    EXPECT_FALSE(wrapper->setSelectedParagraph(0)) << "not selectable";
    wrapper->isSelectable = 1;
    EXPECT_TRUE(wrapper->setSelectedParagraph(2));
    EXPECT_EQ(owner.rects.size(), 2u);
    EXPECT_FALSE(wrapper->setSelectedParagraph(1)) << "a disabled paragraph keeps the selection";
    EXPECT_EQ(wrapper->selectedParagraph, 2);
    // An index of -1 clears the selection and counts as a change.
    EXPECT_TRUE(wrapper->setSelectedParagraph(-1));
    EXPECT_EQ(wrapper->selectedParagraph, -1);
}

TEST_F(TextLayout, SixteenBitTextKeepsItsWidthAndItsCharacters)
{
    CString wide;
    wide.assignWide(u"[B]\u03a9[/B]a");
    // Empties the wrapper first, since the fixture's texts are narrow strings and the wide one has
    // to be added directly.
    setTexts({});
    wrapper->addParagraph(wide);
    EXPECT_TRUE(wrapper->getParagraph(0).text.isWide());
    ASSERT_EQ(line(0, 0).items.count(), 2);
    EXPECT_EQ(line(0, 0).items[0].image, fonts.fonts[CTextWrapper::kSlotBold].image(0x3A9));
}

TEST_F(TextLayout, FontObjectsGiveTheSlotsAndTheScaledMetrics)
{
    EXPECT_EQ(test::takeMessage(wrapper->setFontObject(nullptr)), "Font object is empty.");
    EXPECT_EQ(wrapper->fonts[0], fonts.slots[0]) << "a failed call changes nothing";
    ASSERT_OK(buildSkinTree(*shared));
    auto* base = dynamic_cast<CFontObject*>(shared->findObject(CString("shared::font.base")));
    ASSERT_NE(base, nullptr);
    ASSERT_OK(wrapper->setFontObject(base));
    // The font object has no italic of its own, so the slot must hold the regular font and not
    // stay empty.
    EXPECT_EQ(wrapper->fonts[CTextWrapper::kSlotItalic], base->font(CFontObject::kRegular)) << "regular fills in";
    EXPECT_EQ(wrapper->fonts[CTextWrapper::kSlotSuperscript], base->font(CFontObject::kSuperscript));
    const CFontObject::LineMetrics metrics = base->lineMetrics(CApplication::uiScale());
    EXPECT_EQ(wrapper->ascent, metrics.ascent);
    EXPECT_EQ(wrapper->descent, metrics.descent);
    EXPECT_EQ(wrapper->letterHeight, metrics.capHeight);
    wrapper->updateLayout();
    EXPECT_EQ(wrapper->layoutDirty, 0);
    // Setting fonts normally calls for a new layout; a repeated call with equal fonts must leave
    // the finished one valid.
    ASSERT_OK(wrapper->setFontObject(base));
    EXPECT_EQ(wrapper->layoutDirty, 0) << "the same fonts lay out nothing again";
}

TEST_F(TextLayout, ThousandsOfUnmatchedBracketsAreTextAndOneWordLongerThanTheLine)
{
    wrapper->setWrapped(true);
    std::string text(5000, '[');
    text += "[B]x";
    setTexts({text});
    const CTextLine& only = line(0, 0);
    // All 5000 brackets become items, while the [B] after them is still recognised and gives none,
    // so x is item 5000 and bold. Without a space there is no place to break, so everything stays
    // on one line.
    ASSERT_EQ(only.items.count(), 5001);
    EXPECT_EQ(only.items[5000].image, fonts.fonts[CTextWrapper::kSlotBold].image('x'));
}

} // namespace
} // namespace zul
