#pragma once

#include "Audio/Params/CAudioPresetBank.h"
#include "Core/CDataBlock.h"
#include "Core/CPtrArray.h"

#include <cstdint>

namespace zul {

class CApplicationData;
class CError;
class CString;

// The user's shared banks as one application-data item of type 'alst': a
// u32 bank count, then each bank record in order. Every reader of the item
// in the process keeps one of these; the preset manager edits it and writes
// the whole list back after each change.
class CSharedBankList {
public:
    // Type tag of the item: 'alst'.
    static constexpr uint32_t kTypeTag = 0x74736C61;

    CSharedBankList() = default;
    CSharedBankList(const CSharedBankList&) = delete;
    CSharedBankList& operator=(const CSharedBankList&) = delete;

    int32_t count() const { return m_banks.count(); }
    CAudioPresetBank* bank(int32_t index) const
    {
        return index >= 0 && index < m_banks.count() ? m_banks[index] : nullptr;
    }
    // A new empty bank of that name at index (clamped to the end), or null
    // when memory ran out.
    CAudioPresetBank* insertBank(int32_t index, const CString& name);
    // Takes ownership of bank, appended at the end.
    void appendBank(CAudioPresetBank* bank) { m_banks.add(bank); }
    void removeBank(int32_t index);

    // Replaces the banks by the item's content. The content is parsed into a
    // list of its own first, so that a truncated or damaged item never costs
    // the banks held so far: on error nothing changes.
    CError* parse(const CDataBlock& content);
    CError* serialise(CDataBlock& content) const;

    // The store an owner's "is-global-data" names: the one shared by all of
    // the maker's plug-ins, or the product's own.
    static CApplicationData& storeOf(bool globalData);

    // Reads the item; an absent or empty item changes nothing (changed
    // stays false).
    CError* readFrom(CApplicationData& store, const CString& name, bool reread, bool& changed);
    // Stores the list as the item, which notifies the item's bridges. A file
    // the store could not write is an error: the edit is not kept on disk.
    CError* writeTo(CApplicationData& store, const CString& name, const void* sender) const;
    // The content last read or written, to tell whether another writer
    // changed the item since.
    const CDataBlock& lastImage() const { return m_lastImage; }

private:
    CPtrArray<CAudioPresetBank> m_banks;
    mutable CDataBlock m_lastImage;
};

} // namespace zul
