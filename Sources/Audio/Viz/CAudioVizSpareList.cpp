#include "Audio/Viz/CAudioVizSpareList.h"

#include "Audio/Viz/CAudioVizData.h"

namespace zul {

CAudioVizSpareList::~CAudioVizSpareList()
{
    __atomic_store_n(&m_capacity, 0, __ATOMIC_RELAXED);
    while (CAudioVizData* item = take())
        delete item;
}

CAudioVizData* CAudioVizSpareList::take()
{
    void* link = m_list.pop();
    if (!link)
        return nullptr;
    __atomic_sub_fetch(&m_count, 1, __ATOMIC_RELAXED);
    CAudioVizData* item = CAudioVizData::ofSpareLink(link);
    item->prepareForReuse();
    return item;
}

bool CAudioVizSpareList::keep(CAudioVizData* item)
{
    if (__atomic_add_fetch(&m_count, 1, __ATOMIC_RELAXED) > __atomic_load_n(&m_capacity, __ATOMIC_RELAXED)) {
        __atomic_sub_fetch(&m_count, 1, __ATOMIC_RELAXED);
        return false;
    }
    m_list.push(item->spareLink());
    return true;
}

void CAudioVizSpareList::fill(int32_t count, CAudioVizData* (*make)())
{
    while (__atomic_load_n(&m_count, __ATOMIC_RELAXED) < count) {
        CAudioVizData* item = make();
        if (!item)
            return;
        if (!keep(item)) {
            delete item;
            return;
        }
    }
}

} // namespace zul
