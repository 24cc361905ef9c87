#pragma once

#include "Core/Allocator.h"
#include "Core/CCheckedObject.h"

#include <atomic>
#include <cstdint>

namespace zul {

class CError;
class CInputStream;
class CMemoryWriteBuffer;
class COutputStream;

// One measurement that the audio side hands to the editor: the header every
// item carries (which channel, channel group and band it belongs to, when on
// the instance's stream clock it was measured, and the export slot the
// collector files it under). Producers create items, fill the header and the
// subclass's fields and post them; the collector owns them from then on.
// Items come from the framework allocator's small blocks, so creating and
// deleting them costs no heap call once the allocator is warm.
//
// After posting an item is never changed again, so the collector may hand
// one item to the pending sets of several editors at once: it is shared by
// reference count, and the last release disposes of it, on whichever thread
// that happens to be: meters and spectra keep themselves on their class's
// spare list for the next producer or reader, other items are deleted. An
// item that was never shared may simply be deleted.
class CAudioVizData : public CCheckedObject, public CBlockAllocated {
public:
    enum Kind : int32_t { kKindMeter = 0, kKindInfo = 1, kKindBare = 2, kKindSpectrum = 3 };

    explicit CAudioVizData(int32_t kind = kKindBare) : kind(kind) {}
    virtual ~CAudioVizData() = default;
    CAudioVizData(const CAudioVizData&) = delete;
    CAudioVizData& operator=(const CAudioVizData&) = delete;

    // The payload: the header fields, then the subclass's.
    virtual CError* save(COutputStream& stream) const;
    virtual CError* load(CInputStream& stream);

    // The item record: kind, payload length, payload. The payload goes
    // through scratch first (emptied here, its chunks kept for the next
    // record), so its length is exact.
    CError* writeRecord(COutputStream& stream, CMemoryWriteBuffer& scratch) const;
    // Reads one item record. On success slot holds the new item, or nothing
    // for a kind that has no reader (the record is skipped); the item slot
    // held before is deleted. On failure slot is left as it was. Either way
    // a record whose length field fits the stream is consumed whole, so a
    // reader that goes on starts at the next record.
    static CError* read(CInputStream& stream, CAudioVizData*& slot);
    // A new item of the source's class with the same contents (a bare item
    // of kind 2 for a kind it does not know); null when memory ran out.
    static CAudioVizData* clone(const CAudioVizData& source);

    void addRef() { m_refs.fetch_add(1, std::memory_order_relaxed); }
    void release()
    {
        if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            dispose();
    }

    // For the spare lists: the word they link the item through, the item
    // of such a word, and the fresh header (one reference) a taken item
    // starts with.
    void* spareLink() { return &m_spareLink; }
    static CAudioVizData* ofSpareLink(void* link) { return static_cast<SpareLink*>(link)->owner; }
    void prepareForReuse();

    int32_t kind;
    int32_t channel = 0;
    int32_t group = 0;
    int32_t band = 0;
    // Seconds on the stream clock.
    double time = 0.0;
    // -1 for the instance's own items; the collector sets it.
    int32_t exportSlot = -1;

protected:
    void copyHeader(const CAudioVizData& source);
    // After the last release: deletes the item, or keeps it for reuse.
    virtual void dispose() { delete this; }

private:
    struct SpareLink {
        void* next = nullptr;
        CAudioVizData* owner;
    };

    std::atomic<int32_t> m_refs{1};
    SpareLink m_spareLink{nullptr, this};
};

} // namespace zul
