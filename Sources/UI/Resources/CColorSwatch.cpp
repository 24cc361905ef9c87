/*
 * Builds a map from index to colour name out of the swatch's children and answers lookups from it.
 * The base initChilds runs first, then addEntry takes the children in order; the first error stops
 * the build.
 */
#include "UI/Resources/CColorSwatch.h"

#include "Core/CClassInfo.h"
#include "Core/CError.h"

namespace zul {

void CColorSwatch::declareMembers(CClassInfo* info)
{
    CObject::declareMembers(info);
}

CError* CColorSwatch::initChilds()
{
    if (CError* error = CObject::initChilds())
        return ZUL_ERROR_PASS(error, fullName());
    for (int i = 0; i < childCount(); ++i)
        if (CError* error = addEntry(*childAt(i)))
            return ZUL_ERROR_PASS(error, fullName());
    return nullptr;
}

CError* CColorSwatch::addEntry(CObject& child)
{
    // Other children are allowed and simply skipped.
    if (!child.getAttrBool(CString("is-color"), false))
        return nullptr;
    // Without an "index" the entry goes to 0, where it competes with a child numbered 0.
    const int32_t index = child.getAttrInt(CString("index"), 0);
    if (!m_colorNames.set(index, child.getAttrStringCopy(CString("color"))))
        return ZUL_ERROR(CString(),
                         "@zulstr_CColorSwatch_initChilds_OutOfMemory Out of memory building a colour swatch.");
    return nullptr;
}

const CString& CColorSwatch::getColorName(int32_t index) const
{
    const NameMap::Node* node = m_colorNames.find(index);
    return node ? node->value : CString::emptyString();
}

} // namespace zul
