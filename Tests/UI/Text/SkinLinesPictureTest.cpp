// Lines of the skin's fonts laid out by the wrapper at UI scales 1, 1.25 and
// 2 (every style, superscript, colours, an inline image, the rule, wrapping
// and justification), drawn glyph by glyph and saved as text-lines.png for a
// person to look at.
#include "Graphics/BitmapTestSupport.h"
#include "Graphics/CFont.h"
#include "Graphics/CLinearBitmap.h"
#include "Graphics/EmbeddedDataSet.h"
#include "ResourcesTestSupport.h"
#include "Support/PngWriter.h"
#include "UI/Resources/CImageSetObject.h"
#include "UI/Text/CTextWrapper.h"

#include <cmath>

namespace zul {
namespace {

using test::ResourcesTest;

const double kScales[] = {1.0, 1.25, 2.0};
// Column widths at UI scale 1; a column is as much wider as its scale.
constexpr double kColumnWidth = 340;
// Much narrower than the column, so that the text wraps into several lines and has spaces to
// stretch.
constexpr double kJustifiedWidth = 210;
// Shared by all three columns, so the text at scale 2 sets the need; the test checks that each
// column ends above it.
constexpr int kPictureHeight = 560;
constexpr uint8_t kBackground = 24;

// The test reads these by index: 0 has the styles, 1 the image and the line break, 2 the rule and
// 3 the wrapped text. A new paragraph belongs at the end.
const char* const kParagraphs[] = {
    "Regular [B]bold[/B] [I]italic[/I] [B][I]bold-italic[/I][/B] m[SUP]2[/SUP] [C1]colour 1[/C1] "
    "[C2]colour 2[/C2]",
    "An image [IMG=is.checkbox:Check] inline[BR]and a line break",
    CTextWrapper::kRuleParagraph,
    "Wrapped text breaks at spaces, and the breaking space is drawn at neither end of the lines.",
};
const char* const kJustified = "Justified lines spread their spaces so that every wrapped line ends at the edge; "
                               "Donaudampfschifffahrtsgesellschaft, longer than a line, stays whole.";

// Shade 0 is black and shade 255 the full colour, with even steps between: a green of 210 at shade
// 128 becomes 210 * 128 / 255 = 105.
CColor rampColor(int red, int green, int blue)
{
    CColor color;
    color.opacity = 1.0;
    for (int shade = 0; shade < CColor::kShades; ++shade) {
        color.red[shade] = static_cast<uint8_t>(red * shade / 255);
        color.green[shade] = static_cast<uint8_t>(green * shade / 255);
        color.blue[shade] = static_cast<uint8_t>(blue * shade / 255);
    }
    return color;
}

class SkinLines : public ResourcesTest {
protected:
    void SetUp() override
    {
        ResourcesTest::SetUp();
        ASSERT_EQ(build(*shared, "core:object", "is", {}, &group), "");
        // The sets are made without data here; loadAtScale fills them anew for each scale.
        ASSERT_EQ(build(*group, "imageset", "button", {}), "");
        ASSERT_EQ(build(*group, "imageset", "checkbox", {}), "");
        // The three columns need 340 * 4.25 = 1445 pixels, and 40 more leave room for the left
        // margin and the right edge.
        ASSERT_EQ(bitmap.resize(static_cast<int>(kColumnWidth * (1 + 1.25 + 2)) + 40, kPictureHeight), nullptr);
        test::fill(bitmap, kBackground, 255);
    }

    // The fonts and image sets as a window at that UI scale holds them.
    void loadAtScale(double scale)
    {
        for (const char* name : {"button", "checkbox"}) {
            auto set = std::make_unique<CImageSet>(scale);
            const std::string file = std::string("../../../Gfx/Imagesets/") + name + ".is";
            ASSERT_OK(loadEmbeddedDataSet(*set, CString(file.c_str())));
            auto* object =
                dynamic_cast<CImageSetObject*>(group->findObject(CString((std::string(".") + name).c_str())));
            ASSERT_NE(object, nullptr);
            // The object takes over the set, which replaces the one from the scale before.
            object->adoptDataSet(std::move(set));
        }
        const char* files[CTextWrapper::kFontSlots] = {"base_b", "base", "base", "base", "small"};
        for (int slot = 0; slot < CTextWrapper::kFontSlots; ++slot) {
            // This destroys the font of the scale before, so no wrapper may outlive its turn of
            // the test's loop. The borrowed pointer in styles is renewed below.
            fonts[slot] = std::make_unique<CFont>(scale);
            const std::string file = std::string("../../../Gfx/Fonts/") + files[slot] + ".fnt";
            ASSERT_OK(loadEmbeddedDataSet(*fonts[slot], CString(file.c_str())));
            styles[slot] = fonts[slot].get();
        }
    }

    // Draws every line of the wrapper at (left, top); returns the bottom.
    int draw(CTextWrapper& wrapper, int left, int top)
    {
        const CColor colors[3] = {rampColor(255, 255, 255), rampColor(255, 210, 90), rampColor(90, 220, 255)};
        // Reaches 100 past the wrapper's width so that a word longer than its line still shows.
        const CRectI clip = test::rect(left, top, static_cast<int>(wrapper.width) + 100, kPictureHeight - top);
        double width = 0, height = 0;
        wrapper.getTextSize(width, height);
        for (int p = 0; p < wrapper.paragraphCount(); ++p)
            for (const CTextLine* line : wrapper.getParagraph(p).lines) {
                double pen = line->x;
                for (const CTextItem& item : line->items) {
                    const CImageLayer& layer = *item.image->layers[0];
                    // The offsets are summed first and rounded once, so their fractions do not add
                    // up to a pixel's error.
                    const int y =
                        top + static_cast<int>(roundHalfAwayFromZero(line->top + line->shiftY + item.offsetY));
                    // The rule is known by being no character and having no advance. Its image is
                    // repeated across the width, while any other item is meant to be drawn once:
                    // an image 100 wide in a 330 column is drawn at 0, 100, 200 and 300.
                    const bool isRule = !item.isChar && item.advance == 0;
                    for (double x = pen; x < (isRule ? wrapper.width : pen + 1); x += layer.geometry.fullWidth) {
                        bitmap.drawImageLayer(layer, left + static_cast<int>(roundHalfAwayFromZero(x)), y, clip,
                                              colors[item.colorSlot], 1.0);
                        // An image without width would never move x on, so it is left after one
                        // drawing.
                        if (layer.geometry.fullWidth <= 0)
                            break;
                    }
                    // The pen keeps its fraction and is rounded only for drawing. In justified
                    // lines each space also takes its share of the slack: an advance of 4 with 1.5
                    // extra moves it 5.5.
                    pen += item.advance + (item.isSpace ? line->spaceExtra : 0);
                }
            }
        // Rounded up so that the next block starts below the last partly used row: top 10 and
        // height 50.2 give 61.
        return top + static_cast<int>(std::ceil(height));
    }

    bool changedIn(const CRectI& band)
    {
        // Only the first channel is compared, and an empty band counts as unchanged.
        for (int y = band.y; y < band.y + band.height; ++y)
            for (int x = band.x; x < band.x + band.width; ++x)
                if (bitmap.pixelAt(x, y)[0] != kBackground)
                    return true;
        return false;
    }

    CObject* group = nullptr;
    std::unique_ptr<CFont> fonts[CTextWrapper::kFontSlots];
    const CFont* styles[CTextWrapper::kFontSlots] = {};
    CLinearBitmap bitmap;
};

TEST_F(SkinLines, TheMarkupIsDrawnWithTheSkinsFontsAtEveryScale)
{
    int left = 10;
    for (const double scale : kScales) {
        loadAtScale(scale);
        CTextWrapper wrapper(nullptr);
        wrapper.setFonts(styles, scale);
        // The 10 taken off keeps a gap between columns. The widths come to 330, 413 (from 412.5)
        // and 660.
        wrapper.setWidth(std::round((kColumnWidth - 10) * scale));
        wrapper.setWrapped(true);
        wrapper.setAlignment(CTextWrapper::kAlignLeft);
        wrapper.setParagraphSpacing(std::round(6 * scale));
        for (const char* text : kParagraphs)
            wrapper.addParagraph(CString(text));
        const int middle = draw(wrapper, left, 10) + 20;

        // Scaled metrics, each rounded on its own.
        EXPECT_EQ(wrapper.ascent, std::lround(14 * scale));
        // At 1.25 the ascent is 17.5, rounded to 18, and the descent 3.75, rounded to 4. The line
        // is then 22 high, where rounding 17 * 1.25 in one go would give 21.
        EXPECT_EQ(wrapper.descent, std::lround(3 * scale));
        const CTextParagraph& styled = wrapper.getParagraph(0);
        EXPECT_EQ(styled.lines[0]->height, wrapper.ascent + wrapper.descent);
        EXPECT_EQ(wrapper.getParagraph(1).lines.count(), 2);
        EXPECT_EQ(wrapper.getParagraph(1).actions.count(), 1);
        EXPECT_EQ(wrapper.getParagraph(2).lines[0]->x, 0);
        EXPECT_GE(wrapper.getParagraph(3).lines.count(), 2);

        CTextWrapper justified(nullptr);
        justified.setFonts(styles, scale);
        justified.setWidth(std::round(kJustifiedWidth * scale));
        justified.setWrapped(true);
        justified.setAlignment(CTextWrapper::kAlignJustify);
        justified.addParagraph(CString(kJustified));
        const int bottom = draw(justified, left, middle);
        // The first line is not the paragraph's last, so it has to be stretched.
        EXPECT_GT(justified.getParagraph(0).lines[0]->spaceExtra, 0);
        bool longWordAlone = false;
        for (const CTextLine* line : justified.getParagraph(0).lines)
            longWordAlone = longWordAlone || line->width > justified.width;
        // The skin keeps glyphs up to 1.25, so at 2 the word is narrower than its line.
        EXPECT_TRUE(longWordAlone || scale > 1.25) << scale;
        EXPECT_LT(bottom, kPictureHeight);
        const int columnWidth = static_cast<int>(wrapper.width);
        // middle lies 20 below the first block, which starts at 10, so a height of middle - 30
        // covers just that block and not the justified text.
        EXPECT_TRUE(changedIn(test::rect(left, 10, columnWidth, middle - 30))) << scale;
        EXPECT_TRUE(changedIn(test::rect(left, middle, columnWidth, bottom - middle))) << scale;
        // Moves the left edge from 10 to 350 and then to 775.
        left += static_cast<int>(kColumnWidth * scale);
    }
    // The checks in the loop that use EXPECT do not end the test, so the picture is saved even
    // when one of them fails.
    EXPECT_TRUE(test::PngWriter::write(bitmap, "text-lines.png"));
}

} // namespace
} // namespace zul
