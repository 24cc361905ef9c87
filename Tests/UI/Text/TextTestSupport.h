#pragma once

// A text wrapper over synthetic fonts (solid-block glyphs whose advance
// tells the style: bold 12, bold-italic 13, italic 11, regular 10,
// superscript 6; ascent 12, descent 4, capitals 10 high) and two small image
// sets under the shared root: "is.button" with the rule "HR" (30 x 2) and
// "DynListArrow", and "is.test" with "Star" (9 x 20, taller than a line) and
// "Dot" (4 x 4).

#include "Graphics/CFont.h"
#include "Graphics/CImage.h"
#include "Graphics/CImageSet.h"
#include "ResourcesTestSupport.h"
#include "UI/Resources/CImageSetObject.h"
#include "UI/Text/CTextWrapper.h"
#include "UI/Text/CTextWrapperOwner.h"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace zul::test {

constexpr double kAdvances[CTextWrapper::kFontSlots] = {12, 13, 11, 10, 6};
constexpr int kAscent = 12;
constexpr int kDescent = 4;
constexpr int kLetterHeight = 10;

// An image of one solid layer of width x height pixels whose origin is at
// (codedX, codedY) from its top left corner.
inline CImage* solidImage(int width, int height, int codedY, double advance, int extraWidth)
{
    auto* image = new CImage;
    auto* layer = new CImageLayer;
    std::vector<uint8_t> pixels(static_cast<size_t>(std::max(width, 1) * std::max(height, 1) * 4), 255);
    CImageLayer::Source source;
    source.pixels = pixels.data();
    source.width = width;
    source.rows = height;
    source.codedY = codedY;
    source.extraWidth = extraWidth;
    source.advance = advance;
    EXPECT_TRUE(layer->encode(1.0, 0, source, 1, false));
    image->layers.add(layer);
    return image;
}

struct SyntheticFonts {
    SyntheticFonts()
    {
        for (int slot = 0; slot < CTextWrapper::kFontSlots; ++slot) {
            const double advance = kAdvances[slot];
            const int ascent = slot == CTextWrapper::kSlotSuperscript ? 8 : kAscent;
            for (int code = 32; code < 127; ++code)
                fonts[slot].setImage(code, solidImage(int(advance) - 1, ascent, -ascent, advance, 1));
            // One character beyond 8 bits.
            fonts[slot].setImage(0x3A9, solidImage(int(advance) - 1, ascent, -ascent, advance, 1));
            fonts[slot].ascent = ascent;
            fonts[slot].descent = slot == CTextWrapper::kSlotSuperscript ? 2 : kDescent;
            fonts[slot].capGap = slot == CTextWrapper::kSlotSuperscript ? 1 : kAscent - kLetterHeight;
            slots[slot] = &fonts[slot];
        }
    }
    // The slot whose font an item's glyph comes from, or -1.
    int slotOf(const CTextItem& item) const
    {
        for (int slot = 0; slot < CTextWrapper::kFontSlots; ++slot)
            for (int code = 0; code < fonts[slot].imageSlots(); ++code)
                if (fonts[slot].image(code) == item.image)
                    return slot;
        return -1;
    }

    CFont fonts[CTextWrapper::kFontSlots] = {CFont(1.0), CFont(1.0), CFont(1.0), CFont(1.0), CFont(1.0)};
    const CFont* slots[CTextWrapper::kFontSlots] = {};
};

// The invalidations a wrapper sends to its view.
class RecordingOwner : public CTextWrapperOwner {
public:
    void invalidateTextRect(const CRectD& rect) override { rects.push_back(rect); }
    void invalidateWholeText() override { ++wholeTexts; }
    void queueTextClipUpdate() override { ++clipUpdates; }

    std::vector<CRectD> rects;
    int wholeTexts = 0;
    int clipUpdates = 0;
};

inline std::string number(double value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

class TextWrapperTest : public ResourcesTest {
protected:
    void SetUp() override
    {
        ResourcesTest::SetUp();
        CObject* group = nullptr;
        ASSERT_EQ(build(*shared, "core:object", "is", {}, &group), "");
        addImageSet(*group, "button", {{8, 30, 2}, {9, 6, 6}}, {{"HR", 8}, {"DynListArrow", 9}});
        addImageSet(*group, "test", {{0, 9, 20}, {1, 4, 4}}, {{"Star", 0}, {"Dot", 1}});
        wrapper = std::make_unique<CTextWrapper>(&owner);
        wrapper->setFonts(fonts.slots, 1.0);
        wrapper->setWidth(200);
        wrapper->setAlignment(CTextWrapper::kAlignLeft);
    }
    void TearDown() override
    {
        wrapper.reset();
        ResourcesTest::TearDown();
    }

    struct ImageSpec {
        int number, width, height;
    };
    struct RangeSpec {
        const char* name;
        int first;
    };
    void addImageSet(CObject& group, const char* name, const std::vector<ImageSpec>& images,
                     const std::vector<RangeSpec>& ranges)
    {
        CObject* made = nullptr;
        ASSERT_EQ(build(group, "imageset", name, {}, &made), "");
        auto set = std::make_unique<CImageSet>(1.0);
        for (const ImageSpec& image : images)
            set->setImage(image.number, solidImage(image.width, image.height, 0, 0, 0));
        for (const RangeSpec& range : ranges)
            set->ranges.set(CString(range.name), CImageRange{range.first, range.first});
        dynamic_cast<CImageSetObject*>(made)->adoptDataSet(std::move(set));
    }

    void setTexts(const std::vector<std::string>& texts)
    {
        wrapper->clear();
        for (const std::string& text : texts)
            wrapper->addParagraph(CString(text.c_str()));
    }

    std::vector<std::string> texts()
    {
        std::vector<std::string> result;
        for (int p = 0; p < wrapper->paragraphCount(); ++p)
            result.push_back(test::text(wrapper->getParagraph(p).text));
        return result;
    }

    // The items of a paragraph's lines, lines apart by " / ": a character
    // with its font slot, "img" for an image (with "!" and its action), then
    // "c" and the colour slot when not 0 and "@" and the offset when not the
    // ascent.
    std::string describe(int paragraph)
    {
        const CTextParagraph& record = wrapper->getParagraph(paragraph);
        std::string out;
        for (int l = 0; l < record.lines.count(); ++l) {
            if (l > 0)
                out += " /";
            for (const CTextItem& item : record.lines[l]->items) {
                out += out.empty() ? "" : " ";
                if (item.isChar) {
                    out += static_cast<char>(displayedChar(paragraph, item.charIndex));
                    out += std::to_string(fonts.slotOf(item));
                } else {
                    out += "img";
                    if (item.action >= 0)
                        out += "!" + test::text(*record.actions[item.action]);
                }
                if (item.colorSlot != 0)
                    out += "c" + std::to_string(item.colorSlot);
                if (item.offsetY != kAscent)
                    out += "@" + number(item.offsetY);
            }
        }
        return out;
    }

    // The character of the displayed text, for descriptions.
    uint32_t displayedChar(int paragraph, int index)
    {
        const CTextParagraph& record = wrapper->getParagraph(paragraph);
        const int marker = paragraph == wrapper->markedParagraph ? wrapper->markerText.length() : 0;
        if (index < marker)
            return wrapper->markerText.at(index);
        return wrapper->isPassword ? '*' : record.text.at(index - marker);
    }

    // Places the caret and collapses the selection onto it.
    void caretAt(int paragraph, int index)
    {
        wrapper->setCaretPosition(paragraph, index, wrapper->caret, false, true, false);
        wrapper->collapseSelection(false);
    }

    // The caret as "paragraph:index".
    std::string caretText()
    {
        const CTextLine* line = wrapper->lineOf(wrapper->caret);
        return line ? std::to_string(line->paragraph) + ":" + std::to_string(wrapper->caret.index) : "none";
    }

    void key(int32_t code, bool ctrl = false, bool shift = false)
    {
        bool leave = false;
        wrapper->handleKey(code, ctrl, shift, leave);
    }
    void type(const std::string& characters)
    {
        for (char c : characters)
            key(static_cast<unsigned char>(c));
    }

    SyntheticFonts fonts;
    RecordingOwner owner;
    std::unique_ptr<CTextWrapper> wrapper;
};

} // namespace zul::test
