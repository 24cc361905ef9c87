/*
 * Breaks one paragraph of a wrapper's displayed text into lines of glyphs and inline images. run
 * drops the old lines, then repeats startLine, scanLine and endLine until the text is used up.
 * scanLine reads character by character, applies bracketed tags and hands glyphs and images to
 * placeItem, which notices when a line is full. Each space scanned saves a break record; a full
 * line is rolled back to it and the text after it is scanned again. Styles carry over from line to
 * line, while the item buffer is cleared for each.
 */
#include "UI/Text/CTextLayoutPass.h"

#include "Core/CStringList.h"
#include "Graphics/CFont.h"
#include "Graphics/CImage.h"
#include "UI/Resources/CImageSetObject.h"
#include "UI/Text/CTextWrapper.h"

#include <algorithm>
#include <cstring>

namespace zul {

namespace {

constexpr uint32_t kLineFeed = 10;

int fontSlotOf(bool bold, bool italic, bool superscript)
{
    // Superscript has a single slot, so it overrides bold and italic.
    if (superscript)
        return CTextWrapper::kSlotSuperscript;
    if (bold)
        return italic ? CTextWrapper::kSlotBoldItalic : CTextWrapper::kSlotBold;
    return italic ? CTextWrapper::kSlotItalic : CTextWrapper::kSlotRegular;
}

const CImageLayer* firstLayer(const CImage* image)
{
    return image && !image->layers.isEmpty() ? image->layers[0] : nullptr;
}

} // namespace

CTextLayoutPass::CTextLayoutPass(CTextWrapper& wrapper, int32_t paragraph, CTextItemArray& items)
    : m_wrapper(wrapper), m_paragraph(*wrapper.paragraphs[paragraph]), m_items(items), m_index(paragraph)
{
}

void CTextLayoutPass::run()
{
    m_paragraph.actions.clear();
    m_paragraph.lines.clear();
    // Set before the early returns, because the old lines are gone in those cases too.
    m_wrapper.positionsDirty = 1;
    m_available = m_wrapper.width - m_wrapper.insetLeft - m_wrapper.insetRight;
    // Wrapped text with no room gets no lines at all; unwrapped text is laid out whatever the
    // width.
    if (m_wrapper.isWrapped && m_available < 1)
        return;
    m_length = m_wrapper.displayedLength(m_index);
    if (m_length == 0) {
        addEmptyLine();
        return;
    }
    m_isRuleParagraph = isRuleParagraph();
    bool isFirst = true;
    // The position equal to the length counts as a closing line feed, hence <=. The text "a"
    // followed by a line feed has length 2 and gives two lines, the second one empty. A wrap
    // resumes behind a space of the current line, so each round moves forward.
    while (m_position <= m_length) {
        startLine(isFirst);
        isFirst = false;
        endLine(scanLine());
    }
}

bool CTextLayoutPass::isRuleParagraph() const
{
    const char* rule = CTextWrapper::kRuleParagraph;
    if (m_length != static_cast<int32_t>(std::strlen(rule)))
        return false;
    for (int32_t i = 0; i < m_length; ++i)
        if (m_wrapper.displayedChar(m_index, i) != static_cast<unsigned char>(rule[i]))
            return false;
    return true;
}

void CTextLayoutPass::startLine(bool isFirst)
{
    // The rule paragraph starts at height 0, so its image alone sets the height of that line.
    m_lineHeight = isFirst && m_isRuleParagraph ? 0 : m_wrapper.ascent + m_wrapper.descent;
    m_x = 0;
    m_extent = 0;
    m_shift = 0;
    m_spaces = 0;
    m_rule = false;
    m_firstChar = m_position;
    // A break left from the line before would send the scan back into text already laid out.
    m_break.valid = false;
    m_items.clear();
}

bool CTextLayoutPass::scanLine()
{
    for (;;) {
        const int32_t position = m_position;
        const uint32_t c = position == m_length ? kLineFeed : m_wrapper.displayedChar(m_index, position);
        ++m_position;
        if (c == ' ') {
            // Saved before the space's own item is placed: itemCount is the index that item will
            // get, and position is already behind the space. The space count, however, includes
            // it.
            ++m_spaces;
            m_break = {
                true,     m_position, m_lineHeight, m_shift, m_extent, m_items.count(), m_paragraph.actions.count(),
                m_spaces, m_rule,     m_styles};
        }
        // A '[' without a ']', an unknown tag or an image that cannot be found falls through and
        // is shown as an ordinary character.
        if (c == '[') {
            const int32_t close = findClose(position);
            const Tag tag = close < 0 ? Tag::kNone : readTag(position, close);
            bool wrapped = false;
            if (tag == Tag::kStyle && applyStyleTag(position, close)) {
                m_position = close + 1;
                // Takes back the extra unit that placeItem adds to the extent after an item.
                m_extent = m_x;
                continue;
            }
            if (tag == Tag::kLineBreak) {
                m_position = close + 1;
                m_extent = m_x;
                return false;
            }
            if (tag == Tag::kImage && readImageTag(position, close, wrapped)) {
                if (wrapped)
                    return true;
                m_position = close + 1;
                continue;
            }
        }
        if (c == kLineFeed) {
            m_extent = m_x;
            return false;
        }
        bool wrapped = false;
        // Control characters and characters without a glyph are skipped and take no width.
        if (c < 32 || !addGlyph(c, position, wrapped)) {
            m_extent = m_x;
            continue;
        }
        if (wrapped)
            return true;
    }
}

int32_t CTextLayoutPass::findClose(int32_t from)
{
    // The last search still holds if it began at or before this position and its ']' lies ahead,
    // or none was found. This spares a text with many unclosed '[' a scan to the end for each.
    // After a wrap the position may lie before the old start, and the search runs again.
    if (m_closeKnown && from >= m_closeSearchedFrom && (m_close < 0 || m_close > from))
        return m_close;
    m_closeKnown = true;
    m_closeSearchedFrom = from;
    m_close = -1;
    for (int32_t i = from + 1; i < m_length; ++i)
        if (m_wrapper.displayedChar(m_index, i) == ']') {
            m_close = i;
            break;
        }
    return m_close;
}

bool CTextLayoutPass::tagIs(int32_t open, int32_t close, const char* name) const
{
    const int32_t length = close - open - 1;
    if (length != static_cast<int32_t>(std::strlen(name)))
        return false;
    for (int32_t i = 0; i < length; ++i)
        if (m_wrapper.displayedChar(m_index, open + 1 + i) != static_cast<unsigned char>(name[i]))
            return false;
    return true;
}

// The prefix test passes open + 5 as a pretend closing bracket, so just the four characters "IMG="
// are compared. The length check keeps it inside the tag.
CTextLayoutPass::Tag CTextLayoutPass::readTag(int32_t open, int32_t close)
{
    if (tagIs(open, close, "BR"))
        return Tag::kLineBreak;
    // The tag text matches "IMG=*".
    if (close - open - 1 >= 4 && tagIs(open, open + 5, "IMG="))
        return Tag::kImage;
    return Tag::kStyle;
}

bool CTextLayoutPass::applyStyleTag(int32_t open, int32_t close)
{
    // Styles are flags, not a stack: after "[B][B]" a single "[/B]" ends bold.
    static const struct {
        const char* name;
        bool Styles::*flag;
        bool on;
    } kStyleTags[] = {
        {"B", &Styles::bold, true},          {"/B", &Styles::bold, false},
        {"I", &Styles::italic, true},        {"/I", &Styles::italic, false},
        {"C1", &Styles::colour1, true},      {"/C1", &Styles::colour1, false},
        {"C2", &Styles::colour2, true},      {"/C2", &Styles::colour2, false},
        {"SUP", &Styles::superscript, true}, {"/SUP", &Styles::superscript, false},
    };
    for (const auto& tag : kStyleTags)
        if (tagIs(open, close, tag.name)) {
            m_styles.*tag.flag = tag.on;
            return true;
        }
    return false;
}

bool CTextLayoutPass::readImageTag(int32_t open, int32_t close, bool& wrapped)
{
    // The text after "IMG=" reads set#image:action. "[IMG=is.button#HR:go]" gives the set
    // "is.button", the image "HR" and the action "go"; image and action may be left out.
    CString spec;
    for (int32_t i = open + 5; i < close; ++i)
        spec.appendChar(m_wrapper.displayedChar(m_index, i));
    CStringList parts;
    spec.split(parts, ':', true);
    CStringList names;
    if (!parts.isEmpty())
        parts[0]->split(names, '#', true);
    const CString setPath = names.isEmpty() ? CString() : *names[0];
    const CString imageName = names.count() < 2 ? CString() : *names[1];
    const CImage* image = CImageSetObject::findImage(setPath, imageName, true);
    if (!image)
        return false;

    // Stored before the image is placed. If the line wraps, wrapAtBreak cuts the action off again
    // and the next line's scan adds it anew.
    int32_t action = -1;
    if (parts.count() >= 2 && !parts[1]->isEmpty() && m_paragraph.actions.add(*parts[1]))
        action = m_paragraph.actions.count() - 1;
    const CImageLayer* layer = firstLayer(image);
    const double imageHeight = layer ? layer->geometry.fullHeight : 0;
    // Centres the image on the letters, measured from the baseline. Image height 20 and letter
    // height 10 give -15, so it reaches 15 above the baseline and 5 below.
    const double offset = -(imageHeight + m_wrapper.letterHeight) * 0.5;
    if (imageHeight > m_lineHeight) {
        m_lineHeight = imageHeight;
        // Moves the line's content down so that the tall image starts at the line's top. With
        // offset -15 and ascent 12 the shift is 3, and the image's offsetY of -3 plus 3 is 0.
        m_shift = -offset - m_wrapper.ascent;
    }
    if (setPath == "is.button" && imageName == "HR")
        m_rule = true;

    CTextItem item = {};
    item.colorSlot = m_styles.colour2 ? 2 : (m_styles.colour1 ? 1 : 0);
    item.image = image;
    item.action = action;
    // A rule takes no advance, so it cannot fill the line; images after it on the same line take
    // none either.
    item.advance = layer && !m_rule ? layer->geometry.fullWidth : 0;
    item.charIndex = open;
    item.offsetY = offset + m_wrapper.ascent;
    wrapped = placeItem(item, layer != nullptr, false);
    return true;
}

bool CTextLayoutPass::addGlyph(uint32_t code, int32_t position, bool& wrapped)
{
    // Codes beyond the font's slots have no image, and the caller then skips the character.
    const CFont* font = m_wrapper.fonts[fontSlotOf(m_styles.bold, m_styles.italic, m_styles.superscript)];
    const CImage* image =
        font && code < static_cast<uint32_t>(font->imageSlots()) ? font->image(static_cast<int32_t>(code)) : nullptr;
    const CImageLayer* layer = firstLayer(image);
    if (!layer)
        return false;
    CTextItem item = {};
    item.colorSlot = m_styles.colour2 ? 2 : (m_styles.colour1 ? 1 : 0);
    item.image = image;
    item.action = -1;
    item.advance = layer->geometry.advance;
    item.isChar = 1;
    item.isSpace = code == ' ' ? 1 : 0;
    item.charIndex = position;
    // Superscript sits half a letter height above the normal baseline.
    item.offsetY = (m_styles.superscript ? -m_wrapper.letterHeight * 0.5 : 0) + m_wrapper.ascent;
    wrapped = placeItem(item, true, code == ' ');
    return true;
}

bool CTextLayoutPass::placeItem(CTextItem& item, bool hasLayer, bool isSpace)
{
    if (m_wrapper.isWrapped && hasLayer && m_x + item.advance > m_available) {
        // A space that does not fit is itself the break, since scanLine has just recorded it. For
        // other items the last recorded space must have an item with something before it, or the
        // line would come out empty.
        const bool breakHere = isSpace && !m_items.isEmpty();
        if ((breakHere || findBreak()) && m_break.valid) {
            wrapAtBreak();
            return true;
        }
    }
    // A word longer than the line stays whole.
    m_items.add(item);
    m_x += item.advance;
    m_extent = m_x + 1;
    return false;
}

// The last space item of the line, at an index of 1 or more: the item that
// the last space scanned made, looked at directly, so that a word longer
// than the line is not searched again for every character it adds.
bool CTextLayoutPass::findBreak() const
{
    const int32_t index = m_break.itemCount;
    return m_break.valid && index >= 1 && index < m_items.count() && m_items[index].isSpace;
}

void CTextLayoutPass::wrapAtBreak()
{
    m_items.resize(m_break.itemCount);
    m_paragraph.actions.resize(m_break.actionCount);
    // The space at the break is dropped with its item, so it must not count as a gap to stretch:
    // "one two three" broken before "three" recorded 2 spaces and keeps 1.
    m_spaces = m_break.spaces - 1;
    m_lineHeight = m_break.lineHeight;
    m_shift = m_break.shift;
    m_x = m_extent = m_break.extent;
    m_rule = m_break.rule;
    // The text behind the break is read again and needs the styles that held there. In "[B]one
    // two[/B]x" a wrap at "x" returns to "two", which has to be bold again.
    m_styles = m_break.styles;
    m_position = m_break.position;
}

void CTextLayoutPass::endLine(bool wrapped)
{
    auto* line = new CTextLine;
    if (!line)
        return;
    line->items = m_items;
    line->height = m_lineHeight + m_wrapper.lineHeightModifier;
    line->firstChar = m_firstChar;
    line->paragraph = m_index;
    line->shiftY = m_shift;
    line->width = std::max(m_extent, m_x);
    line->x = m_rule ? 0 : alignedX(line->width);
    // Only lines ended by a wrap are stretched, not those ended by a line feed, "[BR]" or the end
    // of the text. With 200 available, width 180 and 4 spaces, each space gains 5.
    if (!m_rule && m_wrapper.alignment == CTextWrapper::kAlignJustify && wrapped && m_spaces > 0)
        line->spaceExtra = (m_available - line->width) / m_spaces;
    m_paragraph.lines.add(line);
}

double CTextLayoutPass::alignedX(double lineWidth) const
{
    switch (m_wrapper.alignment) {
    case CTextWrapper::kAlignLeft:
    case CTextWrapper::kAlignJustify:
        return m_wrapper.insetLeft;
    case CTextWrapper::kAlignRight:
        // Width 200, right inset 10 and a line of 100 give 200 - 2 - 10 - 100 = 88.
        return m_wrapper.width - 2 - m_wrapper.insetRight - lineWidth;
    default:
        // Centring uses the full width and leaves the insets out: the same line starts at 50.
        return (m_wrapper.width - lineWidth) * 0.5;
    }
}

void CTextLayoutPass::addEmptyLine()
{
    auto* line = new CTextLine;
    if (!line)
        return;
    // An empty paragraph still takes the height of a normal line.
    line->height = m_wrapper.ascent + m_wrapper.descent + m_wrapper.lineHeightModifier;
    line->paragraph = m_index;
    line->x = alignedX(0);
    m_paragraph.lines.add(line);
}

} // namespace zul
