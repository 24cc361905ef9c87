// Text views drawn into a 128 x 128 tile with the solid-block fonts: bands,
// selected text, disabled paragraphs and the edited paragraph, compared with
// pixels computed from the layout.
#include "TextViewTestSupport.h"

#include "UI/Text/CTextWrapper.h"
#include "UI/Views/CColorSlotTable.h"

#include <cstring>

#ifndef _WIN32

namespace zul::test {
namespace {

// The drawing tests here build a text view, change state directly on it or its wrapper, paint one
// tile, and then check either the whole tile or a few telling pixels. For the whole-tile check the
// expected picture is redrawn from the wrapper's own paragraphs, lines and items, so it follows
// the layout and tests the drawing alone. The view and the tile are shared between the helpers, so
// the order is build, state changes, paint, then the comparison. Two short tests check the layer
// colour suffix and the colour table's fallback without painting.
constexpr uint8_t kBackground = 7;

class TextViewDrawing : public TextViewTest {
protected:
    // Entries in extra go after the defaults, so a test that repeats a name, as
    // UnknownBandColourDrawsNoBand does with paragraph-select-color, relies on the later entry
    // winning.
    void build(Attrs extra = {})
    {
        Attrs attrs{{"width", "120"},
                    {"height", "100"},
                    {"text-alignment", "left"},
                    {"text-alignment-v", "top"},
                    {"text-color", "/Text"},
                    {"paragraph-hover-color", "/Hover"},
                    {"paragraph-select-color", "/Select"},
                    {"paragraph-select-text-color", "/SelectText"},
                    {"is-paragraph-selectable", "1"},
                    {"is-paragraph-hoverable", "1"},
                    {"is-read-only", "1"}};
        attrs.insert(attrs.end(), extra.begin(), extra.end());
        // Paragraphs 0 and 1 are plain; the [N/A] marker makes paragraph 2 the disabled one.
        ASSERT_EQ(buildText(attrs, {textNode("ui:textview-p", "p", {{"content", "ab"}}),
                                    textNode("ui:textview-p", "p", {{"content", "cd"}}),
                                    textNode("ui:textview-p", "p", {{"content", "[N/A]ef"}})}),
                  "");
        view = text();
        ASSERT_NE(view, nullptr);
        useSolidFonts(*view);
        // Checked up front, because a text colour that failed to resolve would otherwise show up
        // only as an obscure pixel mismatch in a later comparison.
        ASSERT_EQ(view->colorSlotTable->getSlotColor(CTextView::kTextSlot), paletteColor("Text"))
            << test::text(*view->colorSlotTable->slotNames[CTextView::kTextSlot]) << " base "
            << test::text(view->colorSlotTable->baseColorName);
    }

    // Paints tile (0, 0) over a plain background.
    void paint()
    {
        ASSERT_EQ(tile.resize(128, 128), nullptr);
        // The fill covers all four channels, so every byte the view leaves alone still reads 7.
        std::memset(tile.pixels(), kBackground, 128 * 128 * 4);
        view->updateClipRects();
        view->drawSector(tile, 0, CRectI{0, 0, 128, 128});
    }

    // What the tile should hold: bands, then a block per glyph in its colour.
    void expectTile(int32_t hovered, int32_t selected, bool disabledHidden, int32_t skipped = -1)
    {
        // Negative hovered, selected or skipped values mean no such paragraph. Bands are filled
        // before any glyph, since the text has to lie over them.
        CLinearBitmap expected;
        ASSERT_EQ(expected.resize(128, 128), nullptr);
        std::memset(expected.pixels(), kBackground, 128 * 128 * 4);
        CTextWrapper& w = *view->wrapper;
        auto band = [&](int32_t p, const char* color) {
            const CTextParagraph& record = w.getParagraph(p);
            expected.fillRect(CRectI{0, int32_t(record.top), 120, int32_t(record.height)}, *paletteColor(color), 255,
                              1.0);
        };
        if (selected >= 0)
            band(selected, "Select");
        // A paragraph that is both hovered and selected expects one band only, in the selected
        // colour.
        if (hovered >= 0 && hovered != selected)
            band(hovered, "Hover");
        for (int p = 0; p < w.paragraphCount(); ++p) {
            const CTextParagraph& record = w.getParagraph(p);
            if (p == skipped || (record.isDisabled && disabledHidden))
                continue;
            for (const CTextLine* line : record.lines) {
                // The position stays a double along the line and is truncated only when a glyph is
                // drawn, so fractions of an advance are not lost from one item to the next.
                double x = line->x;
                for (const CTextItem& item : line->items) {
                    for (const CImageLayer* layer : item.image->layers)
                        expected.drawImageLayer(*layer, int32_t(x), int32_t(line->top + line->shiftY + item.offsetY),
                                                CRectI{0, 0, 120, 100},
                                                *paletteColor(p == selected ? "SelectText" : "Text"), 1.0);
                    x += item.advance;
                }
            }
        }
        // A row takes 128 * 4 = 512 bytes: index 1030 is reported as x 1, y 2, channel 2. The
        // assertion stops at the first difference instead of printing thousands.
        for (int i = 0; i < 128 * 128 * 4; ++i) {
            ASSERT_EQ(int(tile.pixels()[i]), int(expected.pixels()[i]))
                << "x " << (i / 4) % 128 << " y " << i / 512 << " channel " << i % 4;
        }
    }

    CTextView* view = nullptr;
    CLinearBitmap tile;
};

TEST_F(TextViewDrawing, PlainTextAndTheDisabledParagraphAtOpacityZero)
{
    build();
    paint();
    expectTile(-1, -1, true);
}

TEST_F(TextViewDrawing, HoverAndSelectedBands)
{
    build();
    view->wrapper->setSelectedParagraph(1);
    view->wrapper->hoveredParagraph = 0;
    paint();
    expectTile(0, 1, true);
    // The hovered paragraph that is selected gets only the selected band.
    view->wrapper->hoveredParagraph = 1;
    // Painting refills the background first, so no band of the previous picture can remain in this
    // one.
    paint();
    expectTile(-1, 1, true);
}

TEST_F(TextViewDrawing, DisabledViewDrawsNoSelectedBand)
{
    build({{"disabled-paragraph-opacity", "1"}});
    view->wrapper->setSelectedParagraph(0);
    ASSERT_EQ(firstLine(view->setAttrInt(CString("is-disabled"), 1, true)), "");
    paint();
    // Column 110 lies within the 120 wide band but well right of the two letters, so only a band
    // could colour it. Bytes run blue, green, red.
    const uint8_t* pixel = tile.pixels() + (1 * 128 + 110) * 4;
    const CColor& select = *paletteColor("Select");
    EXPECT_FALSE(pixel[2] == select.red[255] && pixel[1] == select.green[255]) << "no selected band";
}

TEST_F(TextViewDrawing, UnknownBandColourDrawsNoBand)
{
    build({{"paragraph-select-color", "/Unknown"}});
    view->wrapper->setSelectedParagraph(1);
    paint();
    const CTextParagraph& second = view->wrapper->getParagraph(1);
    const uint8_t* pixel = tile.pixels() + (int(second.top) * 128 + 110) * 4;
    EXPECT_EQ(pixel[0], kBackground);
    EXPECT_EQ(pixel[1], kBackground);
}

TEST_F(TextViewDrawing, EditedParagraphIsSkipped)
{
    build();
    view->editedParagraph = 0;
    paint();
    // Paragraph 0 is left out of the expected picture as well, while paragraph 1 must still be
    // drawn.
    expectTile(-1, -1, true, 0);
}

// Nothing is inverted until a selection or the caret has been shown; from
// then on the selection is inverted over the finished text.
TEST_F(TextViewDrawing, SelectionInvertsOnceShown)
{
    build();
    paint();
    EXPECT_EQ(view->isSelectionShown, 0);
    CLinearBitmap plain;
    ASSERT_EQ(plain.resize(128, 128), nullptr);
    // The copy has to be taken before the next paint, which overwrites the tile.
    plain.copyFrom(tile);
    view->wrapper->isSelectable = 0;
    view->wrapper->selectAll(false);
    view->wrapper->updateSelectionRects();
    paint();
    ASSERT_EQ(view->isSelectionShown, 1);
    const CRectD& first = view->wrapper->selectionRects[0];
    ASSERT_GT(first.width, 0);
    // One pixel in from the corner of the selection rectangle, so rounding at its edge cannot
    // matter.
    const CRectI inside{int(first.x + 1), int(first.y + 1), 1, 1};
    plain.xorRect(inside, 255, 255, 255, 64);
    const int at = (inside.y * 128 + inside.x) * 4;
    EXPECT_EQ(std::memcmp(tile.pixels() + at, plain.pixels() + at, 4), 0) << "the first glyph inverted";
}

TEST_F(TextViewDrawing, LayerColourSuffix)
{
    CImageLayer layer;
    EXPECT_EQ(test::text(CTextView::getLayerColorSuffix(layer)), "");
    layer.colorSlot = 2;
    EXPECT_EQ(test::text(CTextView::getLayerColorSuffix(layer)), "[2]");
}

TEST_F(TextViewDrawing, MissingSlotTracesAndFallsBack)
{
    build();
    auto* table = new CColorSlotTable;
    table->rootTable = view->colorSlotTable->rootTable;
    // Slot 3 was given no name in this new table, so the lookup must return the default colour and
    // leave a trace in the log.
    const CColor* color = table->getSlotColor(3);
    EXPECT_EQ(color, table->defaultColor());
    table->release();
    EXPECT_TRUE(log->contains("WRONG COLOR INDEX 3"));
}

// Every line of an item that opens a sub-list gets an arrow in the hover
// colour, centred on the line; a not-available item is a disabled
// paragraph, invisible at opacity 0.
TEST_F(TextViewDrawing, SubListArrowsOnEveryLineAndDisabledItems)
{
    ASSERT_EQ(
        buildRoot({textNode("test:dyn-list", "list", {{"items", "aaaa bbbb cccc;dd"}, {"opens", "0"}, {"na", "1"}}),
                   textNode("ui:textview", "text",
                            {{"placement", "overlay"},
                             {"alignment-h", "left"},
                             {"alignment-v", "top"},
                             {"width", "60"},
                             {"height", "100"},
                             {"is-text-wrapped", "1"},
                             {"text-alignment", "left"},
                             {"text-color", "/Text"},
                             {"paragraph-hover-color", "/Hover"},
                             {"text-source", "ui.root.list"}})}),
        "");
    view = text();
    useSolidFonts(*view);
    ASSERT_EQ(view->wrapper->paragraphCount(), 2);
    const CTextParagraph& opener = view->wrapper->getParagraph(0);
    // Each word is at least 40 wide with these fonts and two words with their space at least 90,
    // so a width of 60 puts one word on each line.
    ASSERT_EQ(opener.lines.count(), 3);
    EXPECT_TRUE(view->wrapper->getParagraph(1).isDisabled);
    EXPECT_EQ(test::text(*view->textSourceItems[1]), "dd") << "the items keep no marker";
    paint();
    const CColor& hover = *paletteColor("Hover");
    auto pixelAt = [&](int x, int y) { return tile.pixels() + (y * 128 + x) * 4; };
    for (const CTextLine* line : opener.lines) {
        const uint8_t* arrow = pixelAt(57, int(line->top + (line->height - 6) * 0.5) + 1);
        EXPECT_EQ(arrow[0], hover.blue[255]);
        EXPECT_EQ(arrow[1], hover.green[255]);
        EXPECT_EQ(arrow[2], hover.red[255]);
    }
    const CTextParagraph& unavailable = view->wrapper->getParagraph(1);
    // This point falls inside the block of the first letter, so plain background there shows that
    // the text was not drawn.
    EXPECT_EQ(pixelAt(2, int(unavailable.top) + 4)[0], kBackground) << "opacity 0";
    EXPECT_EQ(pixelAt(57, int(unavailable.top) + 8)[0], kBackground) << "no sub-list, no arrow";
}

// An inline image with the action text A: its layers of colour slot 0 in
// the palette colour "A", those of slot 2 in "A[2]".
TEST_F(TextViewDrawing, InlineImageLayersTakeTheActionColours)
{
    CObject* group = shared->findObject(CString("shared::is"));
    ASSERT_NE(group, nullptr);
    addImageSet(*group, "two", {{0, 8, 8}}, {{"Sw", 0}});
    auto* set = dynamic_cast<CImageSetObject*>(shared->findObject(CString("shared::is.two")));
    ASSERT_NE(set, nullptr);
    CImage* image = const_cast<CImage*>(CImageSetObject::findImage(CString("is.two"), CString("Sw"), false));
    ASSERT_NE(image, nullptr);
    CImage* small = solidImage(4, 4, 0, 0, 0);
    // The layer is taken out of its temporary image before that image is deleted, so it can be
    // added to the other one.
    CImageLayer* second = small->layers.takeAt(0);
    delete small;
    second->colorSlot = 2;
    image->layers.add(second);
    ASSERT_EQ(buildText({{"width", "100"},
                         {"height", "40"},
                         {"text-alignment", "left"},
                         {"text-color", "/Text"},
                         {"title", "[IMG=is.two#Sw:A]"}}),
              "");
    view = text();
    useSolidFonts(*view);
    paint();
    const CTextLine* line = view->wrapper->getParagraph(0).lines[0];
    const CTextItem& item = line->items[0];
    const int x = int(line->x);
    const int y = int(line->top + line->shiftY + item.offsetY);
    auto expectColour = [&](int px, int py, const char* name) {
        const uint8_t* pixel = tile.pixels() + (py * 128 + px) * 4;
        const CColor& color = *paletteColor(name);
        EXPECT_EQ(pixel[0], color.blue[255]) << name;
        EXPECT_EQ(pixel[2], color.red[255]) << name;
    };
    // The 4 x 4 layer was added last and covers the corner of the 8 x 8 one, so (1, 1) shows slot
    // 2, while (6, 6) lies beyond it and shows slot 0.
    expectColour(x + 1, y + 1, "A[2]");
    expectColour(x + 6, y + 6, "A");
}

} // namespace
} // namespace zul::test

#endif
