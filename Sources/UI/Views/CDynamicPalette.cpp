#include "UI/Views/CDynamicPalette.h"

#include "Core/CError.h"
#include "UI/Resources/CPaletteObject.h"

namespace zul {

void CDynamicPalette::declareMembers(CClassInfo* info)
{
    CObject::declareMembers(info);
    ZUL_ATTR_HANDLER(info, CDynamicPalette, "palette", attrPalette);
}

CError* CDynamicPalette::attrPalette(CAttrValue& value)
{
    const CString* name = value.readString();
    const CPalette* base = nullptr;
    if (name && !name->isEmpty()) {
        base = findPalette(*name);
        if (!base) {
            CError* missing = ZUL_ERROR(
                fullName(), "@zulstr_CView_updatePalette_NoPaletteObj Unable to find palette object '%1'.", *name);
            // A stored scheme that this skin does not have (written by
            // another version, or by hand) must not keep the editor from
            // opening: it shows the default scheme instead.
            base = findPalette(CString(kDefaultScheme));
            if (!base)
                return missing;
            CError::logAndDelete(missing);
        }
    }
    if (base == m_base)
        return nullptr;
    m_base = base;
    // Every view of the window resolves its colours again, in the new scheme.
    return ZUL_ERROR_PASS(sendEvent(CString("dynamic-palette-updated"), false), fullName());
}

const CPalette* CDynamicPalette::findPalette(const CString& name) const
{
    CString path("shared::pal.");
    path.append(name);
    auto* object = dynamic_cast<CPaletteObject*>(findObject(path));
    return object ? object->dataSet() : nullptr;
}

bool CDynamicPalette::ownsName(const CString& name) const
{
    return m_own.colors().contains(name) || m_own.sequences().contains(name);
}

const CColor* CDynamicPalette::getColor(const CString& name, double position) const
{
    if (m_base && !ownsName(name))
        return m_base->getColor(name, position);
    return m_own.getColor(name, position);
}

const CColor* CDynamicPalette::defaultColor() const
{
    return m_own.defaultColor();
}

CError* CDynamicPalette::setColor(const CString& name, const CColor& color)
{
    auto* node = m_own.colors().find(name);
    if (node && node->value)
        *node->value = color;
    else if (!m_own.setColor(name, color))
        return ZUL_ERROR(fullName(), "@zulstr_CView_init_NoMemory Out of memory.");
    return ZUL_ERROR_PASS(sendEvent(CString("dynamic-palette-updated"), false), fullName());
}

} // namespace zul
