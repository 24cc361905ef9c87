#include "Audio/Filters/CAudioFilterGenArray.h"

#include "Audio/Filters/CAudioFilterGenArrayItem.h"
#include "Core/CError.h"

namespace zul {

CError* CAudioFilterGenArray::initChilds()
{
    if (CError* error = CObject::initChilds())
        return ZUL_ERROR_PASS(error, fullName());
    for (int i = 0; i < childCount(); ++i) {
        auto* item = dynamic_cast<CAudioFilterGenArrayItem*>(childAt(i));
        if (!item || item->index() < 0)
            continue;
        const int index = item->index();
        if (index >= m_items.count() && !m_items.resize(index + 1))
            return ZUL_ERROR(fullName(), "@zulstr_CAudioFilterGenArray_initChilds_OutOfMemory Not enough memory.");
        m_items[index] = item;
    }
    return nullptr;
}

CAudioFilterGen* CAudioFilterGenArray::getGen(int index) const
{
    if (index < 0 || index >= m_items.count() || !m_items[index])
        return nullptr;
    return m_items[index]->gen();
}

} // namespace zul
