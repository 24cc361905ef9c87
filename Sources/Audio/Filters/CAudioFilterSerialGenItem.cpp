#include "Audio/Filters/CAudioFilterSerialGenItem.h"

#include "Audio/Filters/CAudioFilterDecimalList.h"
#include "Audio/Filters/CAudioFilterGen.h"
#include "Core/CError.h"

namespace zul {

CError* CAudioFilterSerialGenItem::init()
{
    if (CError* error = CObject::init())
        return ZUL_ERROR_PASS(error, fullName());
    const CString genName("fltgen");
    if (CError* error = findObjectByAttr(m_gen, genName, true))
        return ZUL_ERROR_PASS(error, fullName());
    // A generator that contains this item would build itself without end.
    for (const CObject* above = parent(); above; above = above->parent()) {
        if (above == m_gen) {
            m_gen = nullptr;
            return ZUL_ERROR(fullName(),
                             "@zulstr_CAudioFilterSerialGenItem_init_Recursive Generator '%1' contains this item.",
                             getAttrStringCopy(genName));
        }
    }
    const CString adjustName("adjust");
    m_adjust.clear();
    if (!CAudioFilterDecimalList::read(getAttrStringCopy(adjustName), 1.0, m_adjust, adjustName, fullName()))
        return ZUL_ERROR(fullName(), "@zulstr_CAudioFilterSerialGenItem_init_OutOfMemory Not enough memory.");
    return nullptr;
}

} // namespace zul
