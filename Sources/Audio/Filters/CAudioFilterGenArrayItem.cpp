#include "Audio/Filters/CAudioFilterGenArrayItem.h"

#include "Audio/Filters/CAudioFilterGen.h"
#include "Audio/Filters/CAudioFilterGenArray.h"
#include "Core/CError.h"

namespace zul {

CError* CAudioFilterGenArrayItem::init()
{
    if (CError* error = CObject::init())
        return ZUL_ERROR_PASS(error, fullName());
    if (!dynamic_cast<CAudioFilterGenArray*>(parent()))
        return ZUL_ERROR(fullName(), "@zulstr_CAudioFilterGenArrayItem_init_InvalidParent CAudioFilterGenArray class "
                                     "parent expected.");
    if (CError* error = findObjectByAttr(m_gen, CString("fltgen"), true))
        return ZUL_ERROR_PASS(error, fullName());
    const CString indexName("index");
    m_index = getAttrInt(indexName, -1);
    if (m_index == -1) {
        const CString text = hasAttr(indexName) ? getAttrStringCopy(indexName) : CString();
        return ZUL_ERROR(fullName(),
                         "@zulstr_CAudioFilterGenArrayItem_initChilds_InvalidIndex Invalid audio filter index '%1' "
                         "specified ",
                         text);
    }
    return nullptr;
}

} // namespace zul
