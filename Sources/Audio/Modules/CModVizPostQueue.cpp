#include "Audio/Modules/CModVizPostQueue.h"

#include "Audio/Kernels/CTRVEKContext.h"
#include "Audio/Modules/CModVizPostRecord.h"

namespace zul {

CModVizPostQueue::~CModVizPostQueue()
{
    clear();
    while (CModVizPostRecord* record = m_idle) {
        m_idle = record->next;
        delete record;
    }
}

CModVizPostRecord* CModVizPostQueue::append(CTRVEKContext& context, int32_t valueCount, uint8_t* anyReady)
{
    CModVizPostRecord* record = m_idle;
    if (record) {
        m_idle = record->next;
    } else {
        record = new CModVizPostRecord;
        if (!record)
            return nullptr;
        ++m_created;
    }
    const int32_t buffer = context.allocSlot(valueCount * static_cast<int32_t>(sizeof(double)));
    if (buffer < 0 || !m_queue.add(record)) {
        context.releaseSlot(buffer);
        record->next = m_idle;
        m_idle = record;
        return nullptr;
    }
    record->ready = 0;
    record->secondary = false;
    record->time = 0.0;
    record->context = &context;
    record->buffer = buffer;
    record->marked = true;
    context.armReleaseNotification(buffer, &record->ready, anyReady);
    return record;
}

void CModVizPostQueue::clear()
{
    for (CModVizPostRecord* record : m_queue)
        retire(record);
    m_queue.clear();
}

bool CModVizPostQueue::isReady(const CModVizPostRecord* record)
{
    return record->ready != 0;
}

void CModVizPostQueue::retire(CModVizPostRecord* record)
{
    record->releaseBuffer();
    record->next = m_idle;
    m_idle = record;
}

} // namespace zul
