#pragma once

#include "Audio/Params/CAudioPreset.h"
#include "Core/Allocator.h"
#include "Core/CPtrArray.h"
#include "Core/CString.h"

#include <cstdint>

namespace zul {

class CAudioPresetEntryReader;
class CError;
class CInputStream;
class COutputStream;

// A named, ordered list of presets; the index is the program number. The
// factory bank, the session bank, stored preset lists and bank files ("cbf")
// are banks. No lock: the registry or the editor's thread owns it.
class CAudioPresetBank : public CBlockAllocated {
public:
    // Four-character code of bank files: 'abnk'.
    static constexpr uint32_t kFileId = 0x6B6E6261;

    CAudioPresetBank() = default;
    CAudioPresetBank(const CAudioPresetBank&) = delete;
    CAudioPresetBank& operator=(const CAudioPresetBank&) = delete;
    ~CAudioPresetBank();

    // Deep copy of the name and every preset.
    void assign(const CAudioPresetBank& other);
    // Name, u32 preset count, every preset's form in order.
    CError* write(COutputStream& stream) const;
    // Replaces name and presets by a bank form. A failed read leaves the
    // bank as it was. An entry reader reads every preset's entries
    // (CAudioPreset::read).
    CError* read(CInputStream& stream, CAudioPresetEntryReader* entryReader = nullptr);
    // Reads the embedded resource or file of that name: one compressed data
    // block 'abnk' around a bank form. A failure leaves the bank as it was.
    CError* loadFile(const CString& name);
    // Appends an empty preset of that name; its index, or -1 when memory ran
    // out.
    int32_t addPreset(const CString& name);
    // Inserts an empty preset of that name at index (clamped to the end);
    // the preset, or null when memory ran out.
    CAudioPreset* insertPreset(int32_t index, const CString& name);
    // Deletes the preset at index; an index out of range changes nothing.
    void removePreset(int32_t index);
    // Brings the bank to count presets: surplus ones deleted from the end,
    // missing ones appended empty. False when memory ran out.
    bool resize(int32_t count);

    const CString& name() const { return m_name; }
    void setName(const CString& name) { m_name = name; }
    int32_t presetCount() const { return m_presets.count(); }
    CAudioPreset* preset(int32_t index) const
    {
        return index >= 0 && index < m_presets.count() ? m_presets[index] : nullptr;
    }

private:
    // Takes over every preset of other, which is left empty.
    void takePresetsFrom(CAudioPresetBank& other);

    CPtrArray<CAudioPreset> m_presets;
    CString m_name;
};

} // namespace zul
