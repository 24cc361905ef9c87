#pragma once

#include "Core/Allocator.h"
#include "Core/CDataBlock.h"
#include "Core/CMap.h"
#include "Core/CString.h"

#include <cstdint>

namespace zul {

class CAudioPresetEntryReader;
class CError;
class CInputStream;
class COutputStream;

// A named set of stored parameter values: entry name (the parameter's name
// below its registry's hierarchy) to the bytes the parameter wrote. The
// preset never looks into the bytes. Its name is the registry's id, ':' and
// a title. No lock: the registry or the editor's thread owns it.
class CAudioPreset : public CBlockAllocated {
public:
    // Four-character code of preset files ("cpf") and preset items: 'aprs'.
    static constexpr uint32_t kFileId = 0x73727061;

    using EntryMap = CMap<CString, CDataBlock>;

    CAudioPreset() = default;
    CAudioPreset(const CAudioPreset&) = delete;
    CAudioPreset& operator=(const CAudioPreset&) = delete;

    void assign(const CAudioPreset& other);
    // Removes every entry; the name stays.
    void clear() { m_entries.clear(); }

    // Name, u32 entry count, then per entry in key order: key, u32 size,
    // the bytes.
    CError* write(COutputStream& stream) const;
    // Replaces name and entries by a preset form. A failed read leaves the
    // preset as it was. With an entry reader, each entry's bytes go through
    // it and the preset keeps what it gives.
    CError* read(CInputStream& stream, CAudioPresetEntryReader* entryReader = nullptr);
    // Reads the embedded resource or file of that name: one compressed data
    // block 'aprs' around a preset form. A failure leaves the preset as it
    // was.
    CError* loadFile(const CString& name);

    const CString& name() const { return m_name; }
    void setName(const CString& name) { m_name = name; }
    const EntryMap& entries() const { return m_entries; }
    EntryMap& entries() { return m_entries; }
    int32_t entryCount() const { return m_entries.count(); }
    // The entry's bytes, or null.
    const CDataBlock* entry(const CString& key) const;
    // Stores a copy of bytes under key; false when memory ran out.
    bool setEntry(const CString& key, const CDataBlock& bytes);

private:
    EntryMap m_entries;
    CString m_name;
};

} // namespace zul
