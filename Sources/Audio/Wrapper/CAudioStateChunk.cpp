#include "Audio/Wrapper/CAudioStateChunk.h"

#include "Audio/Params/CAudioParam.h"
#include "Audio/Params/CAudioParamCollector.h"
#include "Audio/Params/CAudioParamDef.h"
#include "Audio/Params/CAudioParamGuard.h"
#include "Audio/Params/CAudioParamRegistry.h"
#include "Audio/Params/CAudioParamStorage.h"
#include "Audio/Params/CAudioPreset.h"
#include "Audio/Params/CAudioPresetBank.h"
#include "Core/CDataBlock.h"
#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/CMemoryReader.h"
#include "Core/CMemoryWriteBuffer.h"
#include "Core/CObject.h"
#include "Core/COutputStream.h"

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

template <class T> CError* readWhole(const CDataBlock& payload, T& target)
{
    CMemoryReader reader(payload.data(), payload.size());
    return target.read(reader);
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

// The bank's form and, behind it, the program that was playing (-1: none
// given).
CError* readBank(const CDataBlock& payload, CAudioPresetBank& bank, int32_t& program)
{
    CMemoryReader reader(payload.data(), payload.size());
    if (CError* error = bank.read(reader))
        return error;
    program = readCurrentProgram(reader);
    return nullptr;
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
    // A header chunk with nothing behind its header restores nothing: the
    // host must hear that it did not.
    const int32_t skipped = withHeader ? kHeaderBytes : 0;
    if (!data || size <= skipped)
        return ZUL_ERROR(CString(), "@zulstr_CAudioStateChunk_load_Empty State chunk of %1 bytes holds no state.",
                         CString::fromInt(size < 0 ? 0 : size));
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
    CDataBlock payload;
    if (CError* error = readPayload(data, size, isPreset, withHeader, payload))
        return ZUL_ERROR_PASS(error, CString());
    CError* checked = nullptr;
    int32_t program = -1;
    if (isPreset) {
        CAudioPreset preset;
        checked = readWhole(payload, preset);
        if (!checked)
            checked = checkPreset(registry, preset);
    } else {
        CAudioPresetBank bank;
        checked = readBank(payload, bank, program);
        if (!checked)
            checked = checkBank(registry, bank);
    }
    if (checked)
        return ZUL_ERROR_PASS(checked, CString());
    CMemoryReader reader(payload.data(), payload.size());
    CError* error = isPreset ? registry.activatePreset(reader, kWithPersistent, -1)
                             : registry.activateBank(reader, kWithPersistent, program);
    return ZUL_ERROR_PASS(error, CString());
}

} // namespace zul
