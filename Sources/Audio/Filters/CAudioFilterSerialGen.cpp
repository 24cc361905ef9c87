#include "Audio/Filters/CAudioFilterSerialGen.h"

#include "Audio/Filters/CAudioFilterSerialGenItem.h"
#include "Core/CError.h"

namespace zul {

CError* CAudioFilterSerialGen::initChilds()
{
    if (CError* error = CObject::initChilds())
        return ZUL_ERROR_PASS(error, fullName());
    m_items.clear();
    for (int i = 0; i < childCount(); ++i) {
        auto* item = dynamic_cast<CAudioFilterSerialGenItem*>(childAt(i));
        if (item && !m_items.add(item))
            return ZUL_ERROR(fullName(), "@zulstr_CAudioFilterSerialGen_initChilds_OutOfMemory Not enough memory.");
    }
    return nullptr;
}

void CAudioFilterSerialGen::build(CAudioFilterStageList* list, double sampleRate, const double* params, int paramCount,
                                  CTRVEKContext* context) const
{
    if (paramCount < 0)
        return;
    // The scratch vector keeps four values inline; longer vectors go to the heap.
    CArray<double, 4> scaled;
    if (!scaled.resize(paramCount))
        return;
    for (const CAudioFilterSerialGenItem* item : m_items) {
        if (!item->gen())
            continue;
        for (int j = 0; j < paramCount; ++j)
            scaled[j] = item->factor(j) * params[j];
        item->gen()->build(list, sampleRate, scaled.data(), paramCount, context);
    }
}

} // namespace zul
