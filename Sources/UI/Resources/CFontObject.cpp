/*
 * Gathers the fonts of one typeface into fixed style slots and works out common line metrics from
 * them. initChilds makes the slots and lets loadStyle fill them from marked children; until then
 * font() gives null for every style. lineMetrics substitutes the regular font for empty slots and
 * takes the maximum over the styles.
 */
#include "UI/Resources/CFontObject.h"

#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Graphics/EmbeddedDataSet.h"

#include <algorithm>
#include <cmath>

namespace zul {

namespace {

// The position here is the slot number, so the order must match the Style enum: "italic" at 2 is
// kItalic.
const char* const kStyleNames[CFontObject::kStyleCount] = {"bold", "bold-italic", "italic", "regular", "superscript"};

} // namespace

void CFontObject::declareMembers(CClassInfo* info)
{
    CObject::declareMembers(info);
}

int CFontObject::styleSlot(const CString& name)
{
    for (int slot = 0; slot < kStyleCount; ++slot)
        if (name == CString(kStyleNames[slot]))
            return slot;
    return -1;
}

CFontObject::LineMetrics CFontObject::lineMetrics(double uiScale) const
{
    const CFont* styles[kStyleCount];
    for (int style = 0; style < kStyleCount; ++style)
        styles[style] = fontOrRegular(style);
    return lineMetrics(styles, uiScale);
}

CFontObject::LineMetrics CFontObject::lineMetrics(const CFont* const styles[kStyleCount], double uiScale)
{
    const auto scaled = [uiScale](int32_t metric) { return static_cast<int32_t>(std::lround(metric * uiScale)); };
    LineMetrics metrics;
    for (int style = 0; style < kStyleCount; ++style)
        if (const CFont* styleFont = styles[style]) {
            metrics.ascent = std::max(metrics.ascent, scaled(styleFont->ascent));
            metrics.descent = std::max(metrics.descent, scaled(styleFont->descent));
            // The difference of two rounded values, not a rounded difference: ascent 10 and capGap
            // 3 at scale 1.5 give 15 - 5 = 10, while 7 * 1.5 would round to 11.
            metrics.capHeight = std::max(metrics.capHeight, scaled(styleFont->ascent) - scaled(styleFont->capGap));
        }
    return metrics;
}

CError* CFontObject::initChilds()
{
    if (CError* error = CObject::initChilds())
        return ZUL_ERROR_PASS(error, fullName());
    // The slots must exist before the loop, because loadStyle stores by slot number and children
    // may come in any order.
    if (!m_fonts.resize(kStyleCount))
        return ZUL_ERROR(fullName(), "@zulstr_CFontObject_initChilds_OutOfMemory Out of memory loading a font.");
    for (int i = 0; i < childCount(); ++i)
        if (CError* error = loadStyle(*childAt(i)))
            return ZUL_ERROR_PASS(error, fullName());
    return nullptr;
}

CError* CFontObject::loadStyle(CObject& child)
{
    if (!child.getAttrBool(CString("is-font-style"), false))
        return nullptr;
    const CString name = child.getAttrStringCopy(CString("name"));
    const int slot = styleSlot(name);
    // The error names no object here; initChilds passes it on with the font's full name.
    if (slot < 0)
        return ZUL_ERROR(CString(), "@zulstr_CFontObject_initChilds_UnknownFontStyle Unknown font style '%1'.", name);
    auto* font = new CFont;
    // A style named twice keeps the later child's font.
    m_fonts.setAt(slot, font);
    return loadEmbeddedDataSet(*font, child.getAttrStringCopy(CString("file")));
}

} // namespace zul
