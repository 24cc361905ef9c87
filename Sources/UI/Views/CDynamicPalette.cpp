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
    if (!name || name->isEmpty()) {
        m_base = nullptr;
        return nullptr;
    }
    CString path("shared::pal.");
    path.append(*name);
    auto* object = dynamic_cast<CPaletteObject*>(findObject(path));
    if (!object || !object->dataSet())
        return ZUL_ERROR(fullName(), "@zulstr_CView_updatePalette_NoPaletteObj Unable to find palette object '%1'.",
                         *name);
    m_base = object->dataSet();
    return nullptr;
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
