#include "Audio/Wrapper/CAudioStateChunk.h"

#include "Audio/Params/CAudioParam.h"
#include "Audio/Params/CAudioParamCollector.h"
#include "Audio/Params/CAudioParamDef.h"
#include "Audio/Params/CAudioParamGuard.h"
#include "Audio/Params/CAudioParamRegistry.h"
#include "Audio/Params/CAudioParamStorage.h"
#include "Audio/Params/CAudioPreset.h"
#include "Audio/Params/CAudioPresetBank.h"
#include "Audio/Params/CAudioPresetEntryReader.h"
#include "Audio/Params/ParamStreamReading.h"
#include "Core/CDataBlock.h"
#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/CInputZipStream.h"
#include "Core/CMemoryReader.h"
#include "Core/CMemoryWriteBuffer.h"
#include "Core/CObject.h"
#include "Core/COutputStream.h"

#include <algorithm>

namespace zul {

namespace {

// Host projects keep what the session keeps: storable and persistent values.
constexpr bool kWithPersistent = true;

// The definition a preset entry's name stands for, as the parameter that
// loads it would find it.
const CAudioParamDef* entryDefinition(const CString& defName, const CString& defNamePrefix)
{
    CObject* shared = CObject::sharedRoot();
    if (!shared)
        return nullptr;
    if (auto* def = dynamic_cast<const CAudioParamDef*>(shared->findObject(defName)))
        return def;
    CString prefixed(defNamePrefix);
    prefixed += defName;
    return dynamic_cast<const CAudioParamDef*>(shared->findObject(prefixed));
}

// What the entry's parameter would load: the format it holds now, or would
// hold once the entry defined it, and its definition's shape.
struct EntryShape {
    CAudioParamFormat format;
    int32_t groups = 0;
    int32_t elements = 0;
};

// False when the registry would skip the entry.
bool entryShape(CAudioParamRegistry& registry, const CString& key, const CString& defName, EntryShape& shape)
{
    CString fullName(registry.hierarchyPrefix());
    fullName += key;
    if (CAudioParam* param = registry.collector()->findParam(fullName)) {
        CAudioParamGuard guard(*param, nullptr);
        if (param->isDefined()) {
            shape = {param->current().format(), param->info().groupLimit(), param->info().elementLimit()};
            return true;
        }
    }
    const CAudioParamDef* def = entryDefinition(defName, registry.defNamePrefix());
    if (!def)
        return false;
    const CAudioParamInfo& info = def->info();
    shape = {CAudioParamFormat{info.elementSize, info.dataType, 0}, info.groupLimit(), info.elementLimit()};
    return true;
}

CError* checkEntry(CAudioParamRegistry& registry, const CString& key, const CDataBlock& data)
{
    CMemoryReader reader(data.data(), data.size());
    CString defName;
    if (CError* error = reader.readString(defName))
        return ZUL_ERROR_PASS(error, key);
    EntryShape shape;
    if (!entryShape(registry, key, defName, shape))
        return nullptr;
    // Checked as the parameter will read it: no more of it is held.
    CAudioParamStorage scratch;
    scratch.reset(shape.format);
    return ZUL_ERROR_PASS(scratch.load(reader, shape.groups, shape.elements), key);
}

// The next limit bytes of another stream, read as they come: a reader of
// what lies inside (a payload, one entry) can neither read past it nor
// leave it with the rest unread.
class CBoundedReader : public CInputStream {
public:
    CBoundedReader(CInputStream& inner, uint32_t limit) : m_inner(inner), m_left(limit) {}

    CError* read(void* buffer, int32_t count) override
    {
        if (count < 0 || uint32_t(count) > m_left)
            return ZUL_ERROR(CString(), "@zulstr_CAudioStateChunk_read_EOF Stored data ends before its %1 bytes.",
                             CString::fromInt(count));
        m_left -= uint32_t(count);
        return m_inner.read(buffer, count);
    }
    CError* consume(int32_t count) override
    {
        if (count < 0 || uint32_t(count) > m_left)
            return read(nullptr, count);
        uint8_t passed[4096];
        for (uint32_t rest = uint32_t(count); rest > 0;) {
            const uint32_t step = std::min<uint32_t>(rest, sizeof passed);
            if (CError* error = read(passed, int32_t(step)))
                return error;
            rest -= step;
        }
        return nullptr;
    }
    // Reads over whatever is left.
    CError* skipRest() { return consume(int32_t(m_left)); }

private:
    CInputStream& m_inner;
    uint32_t m_left;
};

// The largest stored image of a float member that a definition's shape
// allows (its definition name included); 0 for string and raw members,
// whose item sets have limits of their own.
uint32_t largestImage(const EntryShape& shape)
{
    if (shape.format.dataType != 0)
        return 0;
    const uint64_t elements = shape.elements > 0 ? shape.elements : CAudioParamStorage::kMaxElements;
    const uint64_t perGroup = 4 + elements * uint64_t(shape.format.elementSize) * 8u;
    const uint64_t bytes = 4 + uint64_t(CInputStream::kMaxStringBytes) + 16 + uint64_t(shape.groups) * perGroup;
    return uint32_t(std::min<uint64_t>(bytes, 0xFFFFFFFFu));
}

// Keeps of every entry of a chunk's presets what the registry will use, as
// the entry is read: an entry naming no parameter is read over, a member's
// stored image larger than its definition's shape is cut to it, everything
// else is kept byte for byte.
class CChunkEntryReader : public CAudioPresetEntryReader {
public:
    explicit CChunkEntryReader(CAudioParamRegistry& registry) : m_registry(registry) {}

    CError* readEntry(const CString& key, CInputStream& stream, uint32_t size, CDataBlock& data, bool& keep) override
    {
        CBoundedReader entry(stream, size);
        CString fullName(m_registry.hierarchyPrefix());
        fullName += key;
        CAudioParam* param = m_registry.collector()->findParam(fullName);
        keep = param != nullptr;
        if (!keep)
            return entry.skipRest();
        EntryShape shape;
        bool defined = false;
        {
            CAudioParamGuard guard(*param, nullptr);
            defined = param->isDefined();
            if (defined)
                shape = {param->current().format(), param->info().groupLimit(), param->info().elementLimit()};
        }
        const uint32_t largest = defined ? largestImage(shape) : 0;
        if (largest == 0 || size <= largest)
            return readBytesGrowing(entry, size, data);
        return cutToShape(entry, shape, data);
    }

private:
    // The definition name and the image cut to the shape, written anew.
    static CError* cutToShape(CBoundedReader& entry, const EntryShape& shape, CDataBlock& data)
    {
        CString defName;
        CAudioParamStorage kept;
        kept.reset(shape.format);
        CError* error = entry.readString(defName);
        if (!error)
            error = kept.load(entry, shape.groups, shape.elements);
        if (!error)
            error = entry.skipRest();
        CMemoryWriteBuffer written;
        if (!error)
            error = written.writeString(defName);
        if (!error)
            error = kept.save(written);
        if (!error)
            error = written.moveTo(data, true);
        return error;
    }

    CAudioParamRegistry& m_registry;
};

// A header chunk with nothing behind its header restores nothing: the host
// must hear that it did not.
CError* emptyChunkError(int32_t size)
{
    return ZUL_ERROR(CString(), "@zulstr_CAudioStateChunk_load_Empty State chunk of %1 bytes holds no state.",
                     CString::fromInt(size < 0 ? 0 : size));
}

bool isOwnPreset(const CAudioParamRegistry& registry, const CAudioPreset& preset)
{
    CString prefix;
    CString title;
    splitPresetName(preset.name(), prefix, title);
    return prefix == registry.id();
}

CError* checkBank(CAudioParamRegistry& registry, const CAudioPresetBank& bank)
{
    for (int32_t i = 0; i < bank.presetCount(); ++i)
        if (CError* error = CAudioStateChunk::checkPreset(registry, *bank.preset(i)))
            return ZUL_ERROR_PASS(error, CString());
    return nullptr;
}

// A bank chunk ends with the program that was playing, behind a mark of its
// own. Chunks written before it end after the bank: for them, and for a
// trailer that does not read whole, the loading instance keeps its program.
constexpr uint32_t kCurrentProgramMark = fourCC("acur");

CError* writeCurrentProgram(COutputStream& stream, int32_t program)
{
    if (CError* error = stream.writeInt(static_cast<int32_t>(kCurrentProgramMark)))
        return error;
    return stream.writeInt(program);
}

// A short read here is the end of an older chunk, not a fault.
bool readsInt(CInputStream& stream, int32_t& value)
{
    CError* error = stream.readInt(value);
    delete error;
    return !error;
}

int32_t readCurrentProgram(CInputStream& stream)
{
    int32_t mark = 0;
    int32_t program = -1;
    if (!readsInt(stream, mark) || static_cast<uint32_t>(mark) != kCurrentProgramMark)
        return -1;
    return readsInt(stream, program) ? program : -1;
}

// What the registry will read of a chunk's payload: the preset, or the bank
// with the program that was playing behind it (-1: none given).
struct KeptState {
    CAudioPreset preset;
    CAudioPresetBank bank;
    int32_t program = -1;
};

// Inflates the payload as it is read, keeping of it only what the registry
// will use, so that what a chunk claims buys neither memory nor parsing; the
// whole stream is still read to its stated size and checked.
CError* readKeptState(CAudioParamRegistry& registry, CInputStream& block, bool isPreset, KeptState& kept)
{
    uint32_t size = 0;
    if (CError* error =
            block.readCompressedHead(isPreset ? CAudioStateChunk::kPresetId : CAudioStateChunk::kBankId, size))
        return error;
    CInputZipStream zip;
    CError* error = zip.open(block);
    if (!error) {
        CBoundedReader payload(zip, size);
        CChunkEntryReader entries(registry);
        error = isPreset ? kept.preset.read(payload, &entries) : kept.bank.read(payload, &entries);
        if (!error && !isPreset)
            kept.program = readCurrentProgram(payload);
        if (!error)
            error = payload.skipRest();
        if (!error)
            error = zip.checkEnd();
    }
    CError* closeError = zip.close();
    if (!error)
        return closeError;
    CError::logAndDelete(closeError);
    return error;
}

// The kept state in the form the registry activates.
template <class T> CError* activateKept(const T& kept, CDataBlock& form)
{
    CMemoryWriteBuffer written;
    CError* error = kept.write(written);
    return error ? error : written.moveTo(form, true);
}

} // namespace

CError* CAudioStateChunk::save(CAudioParamRegistry& registry, CDataBlock& out, bool isPreset, bool withHeader)
{
    CMemoryWriteBuffer buffer;
    CError* error = isPreset ? registry.acquirePreset(false, -1, -1, buffer, kWithPersistent)
                             : registry.acquirePreset(false, buffer, kWithPersistent);
    if (!error && !isPreset)
        error = writeCurrentProgram(buffer, registry.getCurrentPreset());
    if (error)
        return ZUL_ERROR_PASS(error, CString());
    CDataBlock payload;
    if (CError* moved = buffer.moveTo(payload, true))
        return ZUL_ERROR_PASS(moved, CString());
    for (int i = 0; withHeader && i < kHeaderBytes / 4; ++i)
        if (CError* written = buffer.writeInt(0))
            return ZUL_ERROR_PASS(written, CString());
    if (CError* written = buffer.writeCompressedData(payload, isPreset ? kPresetId : kBankId))
        return ZUL_ERROR_PASS(written, CString());
    return ZUL_ERROR_PASS(buffer.moveTo(out, true), CString());
}

CError* CAudioStateChunk::readPayload(const uint8_t* data, int32_t size, bool isPreset, bool withHeader,
                                      CDataBlock& payload)
{
    const int32_t skipped = withHeader ? kHeaderBytes : 0;
    if (!data || size <= skipped)
        return emptyChunkError(size);
    CMemoryReader reader(data + skipped, size - skipped);
    return ZUL_ERROR_PASS(reader.readCompressedData(payload, isPreset ? kPresetId : kBankId), CString());
}

CError* CAudioStateChunk::checkPreset(CAudioParamRegistry& registry, const CAudioPreset& preset)
{
    if (!isOwnPreset(registry, preset))
        return nullptr;
    for (auto it = preset.entries().begin(); it; it.next())
        if (CError* error = checkEntry(registry, it.key(), it.value()))
            return ZUL_ERROR_PASS(error, preset.name());
    return nullptr;
}

CError* CAudioStateChunk::load(CAudioParamRegistry& registry, const uint8_t* data, int32_t size, bool isPreset,
                               bool withHeader)
{
    const int32_t skipped = withHeader ? kHeaderBytes : 0;
    if (!data || size <= skipped)
        return emptyChunkError(size);
    CMemoryReader block(data + skipped, size - skipped);
    KeptState kept;
    CError* checked = readKeptState(registry, block, isPreset, kept);
    if (!checked)
        checked = isPreset ? checkPreset(registry, kept.preset) : checkBank(registry, kept.bank);
    CDataBlock form;
    if (!checked)
        checked = isPreset ? activateKept(kept.preset, form) : activateKept(kept.bank, form);
    if (checked)
        return ZUL_ERROR_PASS(checked, CString());
    CMemoryReader reader(form.data(), form.size());
    CError* error = isPreset ? registry.activatePreset(reader, kWithPersistent, -1)
                             : registry.activateBank(reader, kWithPersistent, kept.program);
    return ZUL_ERROR_PASS(error, CString());
}

} // namespace zul
