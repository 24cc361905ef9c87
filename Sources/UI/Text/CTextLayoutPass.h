#pragma once

#include "Core/CArray.h"
#include "Core/CString.h"
#include "UI/Text/CTextLine.h"

#include <cstdint>

namespace zul {

class CImage;
class CTextParagraph;
class CTextWrapper;

// Lays out one paragraph of a wrapper: reads its displayed text once from
// the start, turns markup into style switches, line breaks and images,
// characters into glyph items, and cuts the items into lines, wrapped at
// spaces and aligned.
class CTextLayoutPass {
public:
    // items is the wrapper's buffer for the line being built.
    CTextLayoutPass(CTextWrapper& wrapper, int32_t paragraph, CTextItemArray& items);

    void run();

private:
    struct Styles {
        bool bold = false;
        bool italic = false;
        bool colour1 = false;
        bool colour2 = false;
        bool superscript = false;
    };
    // Where the line may wrap: after the last space scanned, with what the
    // line and the paragraph had before it (a wrapped line reads what follows
    // the space again).
    struct Break {
        bool valid = false;
        int32_t position = 0;
        double lineHeight = 0;
        double shift = 0;
        double extent = 0;
        int32_t itemCount = 0;
        int32_t actionCount = 0;
        int32_t spaces = 0;
        bool rule = false;
        Styles styles;
    };
    enum class Tag { kNone, kStyle, kLineBreak, kImage };

    bool isRuleParagraph() const;
    void startLine(bool isFirst);
    // Scans from m_position to the end of the line; true when it wrapped.
    bool scanLine();
    void endLine(bool wrapped);
    void addEmptyLine();
    double alignedX(double lineWidth) const;

    // The index of the first ']' after from, or -1; each ']' is looked for
    // once however many '[' come before it.
    int32_t findClose(int32_t from);
    Tag readTag(int32_t open, int32_t close);
    bool tagIs(int32_t open, int32_t close, const char* name) const;
    bool applyStyleTag(int32_t open, int32_t close);
    // An image tag as an image item; false (the tag is text) when the image
    // is not found.
    bool readImageTag(int32_t open, int32_t close, bool& wrapped);
    bool addGlyph(uint32_t code, int32_t position, bool& wrapped);
    // Appends the item, or wraps the line before it; true when it wrapped.
    bool placeItem(CTextItem& item, bool hasLayer, bool isSpace);
    bool findBreak() const;
    void wrapAtBreak();

    CTextWrapper& m_wrapper;
    CTextParagraph& m_paragraph;
    CTextItemArray& m_items;
    const int32_t m_index;
    int32_t m_length = 0;
    double m_available = 0;
    bool m_isRuleParagraph = false;

    int32_t m_position = 0;
    Styles m_styles;
    Break m_break;
    int32_t m_closeSearchedFrom = -1;
    int32_t m_close = -1;
    bool m_closeKnown = false;

    // The line being built.
    int32_t m_firstChar = 0;
    double m_lineHeight = 0;
    double m_x = 0;
    double m_extent = 0;
    double m_shift = 0;
    int32_t m_spaces = 0;
    bool m_rule = false;
};

} // namespace zul
