#include "Audio/Viz/CAudioVizData.h"

#include "Audio/Viz/CAudioVizDataInfo.h"
#include "Audio/Viz/CAudioVizDataMeter.h"
#include "Audio/Viz/CAudioVizDataSpectrum.h"
#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/CMemoryReader.h"
#include "Core/CMemoryWriteBuffer.h"
#include "Core/COutputStream.h"
#include "Core/CString.h"

namespace zul {

namespace {

// Payloads of streams that are not memory-backed are read into a block
// first; nothing the collector writes comes near this.
constexpr uint32_t kMaxCopiedPayload = 64u * 1024u * 1024u;

CAudioVizData* newReaderFor(int32_t kind)
{
    switch (kind) {
    case CAudioVizData::kKindMeter:
        return CAudioVizDataMeter::create();
    case CAudioVizData::kKindInfo:
        return new CAudioVizDataInfo;
    case CAudioVizData::kKindSpectrum:
        return CAudioVizDataSpectrum::createReader();
    default:
        return nullptr;
    }
}

bool hasReader(int32_t kind)
{
    return kind == CAudioVizData::kKindMeter || kind == CAudioVizData::kKindInfo ||
           kind == CAudioVizData::kKindSpectrum;
}

// The payload's bytes, wherever they are: in place for a memory-backed
// stream, else copied into a block the caller frees. The stream moves past
// the payload only when all of it is there.
class CPayload {
public:
    ~CPayload() { freeBlock(m_copy); }

    CError* take(CInputStream& stream, uint32_t size)
    {
        if (size > 0x7FFFFFFFu)
            return ZUL_ERROR_PASS(stream.consume(0x7FFFFFFF), CString());
        const auto count = static_cast<int32_t>(size);
        m_size = count;
        if (const void* data = stream.getDataPtr()) {
            if (CError* error = stream.consume(count))
                return ZUL_ERROR_PASS(error, CString());
            m_data = data;
            return nullptr;
        }
        if (size > kMaxCopiedPayload)
            return ZUL_ERROR(CString(),
                             "@zulstr_CAudioVizData_read_PayloadTooLong Item payload of %1 bytes is too long.",
                             CString::fromInt64(size));
        m_copy = allocBlock(size > 0 ? size : 1);
        if (!m_copy)
            return ZUL_ERROR(CString(),
                             "@zulstr_CAudioVizData_read_OutOfMemory Unable to allocate %1 bytes for an item.",
                             CString::fromInt64(size));
        m_data = m_copy;
        return ZUL_ERROR_PASS(stream.read(m_copy, count), CString());
    }

    const void* data() const { return m_data; }
    int32_t size() const { return m_size; }

private:
    const void* m_data = nullptr;
    void* m_copy = nullptr;
    int32_t m_size = 0;
};

// Loads the item from exactly the payload's bytes: a load that needs more
// fails as a short read, one that leaves bytes over does not match its
// length field and is refused.
CError* loadExactly(CAudioVizData& item, const CPayload& payload)
{
    CMemoryReader reader(payload.data(), payload.size());
    if (CError* error = item.load(reader))
        return ZUL_ERROR_PASS(error, CString());
    int64_t consumed = 0;
    reader.getPosition(consumed);
    if (consumed != payload.size())
        return ZUL_ERROR(CString(),
                         "@zulstr_CAudioVizData_read_SizeMismatch Item record of kind %1 declares %2 payload bytes "
                         "but holds %3.",
                         CString::fromInt(item.kind), CString::fromInt(payload.size()), CString::fromInt64(consumed));
    return nullptr;
}

} // namespace

void CAudioVizData::prepareForReuse()
{
    m_refs.store(1, std::memory_order_relaxed);
    channel = group = band = 0;
    time = 0.0;
    exportSlot = -1;
}

void CAudioVizData::copyHeader(const CAudioVizData& source)
{
    channel = source.channel;
    group = source.group;
    band = source.band;
    time = source.time;
    exportSlot = source.exportSlot;
}

CError* CAudioVizData::save(COutputStream& stream) const
{
    CError* error = stream.writeInt(channel);
    error = error ? error : stream.writeInt(group);
    error = error ? error : stream.writeInt(band);
    error = error ? error : stream.writeDouble(time);
    error = error ? error : stream.writeInt(exportSlot);
    return ZUL_ERROR_PASS(error, CString());
}

CError* CAudioVizData::load(CInputStream& stream)
{
    CError* error = stream.readInt(channel);
    error = error ? error : stream.readInt(group);
    error = error ? error : stream.readInt(band);
    error = error ? error : stream.readDouble(time);
    error = error ? error : stream.readInt(exportSlot);
    return ZUL_ERROR_PASS(error, CString());
}

CError* CAudioVizData::writeRecord(COutputStream& stream, CMemoryWriteBuffer& scratch) const
{
    scratch.clear();
    if (CError* error = save(scratch))
        return ZUL_ERROR_PASS(error, CString());
    CError* error = stream.writeInt(kind);
    error = error ? error : stream.writeInt(scratch.size());
    error = error ? error : scratch.writeTo(stream);
    return ZUL_ERROR_PASS(error, CString());
}

CError* CAudioVizData::read(CInputStream& stream, CAudioVizData*& slot)
{
    int32_t kind = 0;
    int32_t size = 0;
    if (CError* error = stream.readInt(kind))
        return ZUL_ERROR_PASS(error, CString());
    if (CError* error = stream.readInt(size))
        return ZUL_ERROR_PASS(error, CString());
    CPayload payload;
    if (CError* error = payload.take(stream, static_cast<uint32_t>(size)))
        return ZUL_ERROR_PASS(error, CString());
    if (!hasReader(kind)) {
        delete slot;
        slot = nullptr;
        return nullptr;
    }
    CAudioVizData* item = newReaderFor(kind);
    if (!item)
        return ZUL_ERROR(CString(), "@zulstr_CAudioVizData_read_OutOfMemory Unable to allocate %1 bytes for an item.",
                         CString::fromInt(static_cast<int>(sizeof(CAudioVizDataSpectrum))));
    if (CError* error = loadExactly(*item, payload)) {
        delete item;
        return ZUL_ERROR_PASS(error, CString());
    }
    delete slot;
    slot = item;
    return nullptr;
}

CAudioVizData* CAudioVizData::clone(const CAudioVizData& source)
{
    switch (source.kind) {
    case kKindMeter:
        return CAudioVizDataMeter::copyOf(static_cast<const CAudioVizDataMeter&>(source));
    case kKindInfo:
        return CAudioVizDataInfo::copyOf(static_cast<const CAudioVizDataInfo&>(source));
    case kKindSpectrum:
        return CAudioVizDataSpectrum::copyOf(static_cast<const CAudioVizDataSpectrum&>(source));
    default:
        break;
    }
    auto* copy = new CAudioVizData(kKindBare);
    if (copy)
        copy->copyHeader(source);
    return copy;
}

} // namespace zul
