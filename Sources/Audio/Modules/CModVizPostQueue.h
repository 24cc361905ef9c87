#pragma once

#include "Core/CArray.h"

#include <cstdint>

namespace zul {

class CTRVEKContext;
struct CModVizPostRecord;

// The pending posts of one meter or spectrum module, oldest first, with the
// records recycled through an idle list: once the module has posted for a
// while, appending and retiring records asks nothing of the heap, and the
// value buffers are kernel-context slots, which keep their memory for their
// next user.
class CModVizPostQueue {
public:
    CModVizPostQueue() = default;
    ~CModVizPostQueue();
    CModVizPostQueue(const CModVizPostQueue&) = delete;
    CModVizPostQueue& operator=(const CModVizPostQueue&) = delete;

    // A new record at the end of the queue with a buffer of valueCount doubles
    // that carries the completion mark: the next job using the buffer sets the
    // record's ready flag and anyReady. Null when no record or slot is left.
    CModVizPostRecord* append(CTRVEKContext& context, int32_t valueCount, uint8_t* anyReady);
    // Retires every queued record.
    void clear();
    int count() const { return m_queue.count(); }
    CModVizPostRecord* at(int i) const { return m_queue[i]; }

    // Hands every ready record to take(record), oldest first, retiring each
    // after the call; records not yet ready stay queued in their order.
    template <class Take> void takeReady(Take&& take)
    {
        int kept = 0;
        for (int i = 0; i < m_queue.count(); ++i) {
            CModVizPostRecord* record = m_queue[i];
            if (isReady(record)) {
                take(*record);
                retire(record);
            } else {
                m_queue[kept++] = record;
            }
        }
        m_queue.resize(kept);
    }

    // Records ever created: flat once the module is warm.
    int32_t createdCount() const { return m_created; }

private:
    static bool isReady(const CModVizPostRecord* record);
    void retire(CModVizPostRecord* record);

    CArray<CModVizPostRecord*> m_queue;
    CModVizPostRecord* m_idle = nullptr;
    int32_t m_created = 0;
};

} // namespace zul
