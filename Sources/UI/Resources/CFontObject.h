#pragma once

#include "Core/CObject.h"
#include "Core/CPtrArray.h"
#include "Graphics/CFont.h"

namespace zul {

class CClassInfo;

// Tag font: the styles of one typeface, each a font loaded from the "file"
// of a child marked "is-font-style" whose "name" picks the slot. Slots that
// no child fills stay null; text layout takes the regular font for them.
class CFontObject : public CObject {
public:
    enum Style { kBold = 0, kBoldItalic = 1, kItalic = 2, kRegular = 3, kSuperscript = 4, kStyleCount = 5 };

    static void declareMembers(CClassInfo* info);

    // Loads the styles of the children in order; an unknown style name or a
    // font that fails ends the build, the styles before it loaded.
    CError* initChilds() override;

    // The font of a style slot, or null.
    const CFont* font(int style) const { return style >= 0 && style < m_fonts.count() ? m_fonts[style] : nullptr; }
    // The font of the slot, or the regular one when the slot is empty.
    const CFont* fontOrRegular(int style) const { return font(style) ? font(style) : font(kRegular); }

    // A text line's metrics at a UI scale, as text layout takes them: over
    // the five styles (the regular font for an empty slot), the largest
    // scaled ascent and descent and the largest capital height, each metric
    // scaled and rounded half away from zero on its own.
    struct LineMetrics {
        int32_t ascent = 0;
        int32_t descent = 0;
        int32_t capHeight = 0;
    };
    LineMetrics lineMetrics(double uiScale) const;
    // The same over fonts given per style slot (null slots skipped), for
    // fonts loaded at another scale than the tree's.
    static LineMetrics lineMetrics(const CFont* const styles[kStyleCount], double uiScale);

    // The style slot of a name (exact spelling), or -1.
    static int styleSlot(const CString& name);

private:
    CError* loadStyle(CObject& child);

    CPtrArray<CFont> m_fonts;
};

} // namespace zul
