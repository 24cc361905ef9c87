/*
 * Keeps blocks of bytes under string keys and moves them to and from a stream without interpreting
 * them. Reading follows the order of writing and gathers the name and entries in local variables,
 * which replace the members only once the whole form has arrived. An entry reader, where given,
 * decides what is kept of each entry.
 */
#include "Audio/Params/CAudioPreset.h"

#include "Audio/Params/CAudioPresetEntryReader.h"
#include "Audio/Params/ParamStreamReading.h"
#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/CMemoryReader.h"
#include "Core/COutputStream.h"

namespace zul {

void CAudioPreset::assign(const CAudioPreset& other)
{
    if (&other == this)
        return;
    m_name = other.m_name;
    m_entries = other.m_entries;
}

const CDataBlock* CAudioPreset::entry(const CString& key) const
{
    const EntryMap::Node* node = m_entries.find(key);
    return node ? &node->value : nullptr;
}

bool CAudioPreset::setEntry(const CString& key, const CDataBlock& bytes)
{
    EntryMap::Node* node = m_entries.findOrInsert(key);
    return node && node->value.assign(bytes.data(), bytes.size());
}

CError* CAudioPreset::write(COutputStream& stream) const
{
    CError* error = stream.writeString(m_name);
    if (!error)
        error = stream.writeInt(m_entries.count());
    for (auto it = m_entries.begin(); it && !error; ++it) {
        error = stream.writeString(it.key());
        if (!error)
            error = stream.writeInt(it.value().size());
        // An empty entry consists of its key and a size of 0, with no bytes after them.
        if (!error && it.value().size() > 0)
            error = stream.write(it.value().data(), it.value().size());
    }
    return ZUL_ERROR_PASS(error, m_name);
}

CError* CAudioPreset::read(CInputStream& stream, CAudioPresetEntryReader* entryReader)
{
    // Read aside: a preset form from a file that breaks off part-way must
    // not cost the preset its entries.
    CString name;
    EntryMap entries;
    CError* error = stream.readString(name);
    int32_t count = 0;
    if (!error)
        error = stream.readInt(count);
    // A count with the top bit set means no entries.
    for (int32_t k = 0; k < count && !error; ++k) {
        CString key;
        int32_t size = 0;
        error = stream.readString(key);
        if (!error)
            error = stream.readInt(size);
        // Sizes are unsigned in the form, so one with the top bit set arrives negative here. The
        // message shows it unsigned: -1 appears as 4294967295.
        if (!error && size < 0)
            error = ZUL_ERROR(CString(), "@zulstr_CAudioPreset_read_SizeError Invalid size %1 of preset entry '%2'.",
                              CString::fromInt64(uint32_t(size)), key);
        CDataBlock data;
        bool keep = true;
        // Either way exactly size bytes must be consumed, even for an entry that is not kept, or
        // the next key would be read from the wrong place.
        if (!error)
            error = entryReader ? entryReader->readEntry(key, stream, uint32_t(size), data, keep)
                                : readBytesGrowing(stream, uint32_t(size), data);
        // The node stays null after an error, for an entry the reader declines and when the
        // insertion fails; the test below singles out the last case as lack of memory.
        EntryMap::Node* node = error || !keep ? nullptr : entries.findOrInsert(key);
        if (!error && keep && !node)
            error = ZUL_ERROR(CString(),
                              "@zulstr_CAudioPreset_read_OutOfMemory Not enough memory for preset entry '%1'.", key);
        // A key that occurs twice keeps the later data.
        if (node)
            node->value.takeOver(data);
    }
    // The members are still untouched here; the error carries the name read from the stream, which
    // is empty if that was not reached.
    if (error)
        return ZUL_ERROR_PASS(error, name);
    m_name = name;
    m_entries = entries;
    return nullptr;
}

CError* CAudioPreset::loadFile(const CString& fileName)
{
    return ZUL_ERROR_PASS(loadCompressedForm(*this, fileName), fileName);
}

} // namespace zul
