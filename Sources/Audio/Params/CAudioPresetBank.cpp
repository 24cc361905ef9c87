/*
 * Manages an ordered list of presets that the bank owns, and stores or loads them as one form made
 * of the presets' own forms. Loading builds a second bank and moves its presets over at the end,
 * so a form that breaks off changes nothing here. A successful load deletes the previous presets,
 * so pointers obtained from the bank earlier must not be used afterwards.
 */
#include "Audio/Params/CAudioPresetBank.h"

#include "Audio/Params/ParamStreamReading.h"
#include "Core/CDataBlock.h"
#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/CMemoryReader.h"
#include "Core/COutputStream.h"

namespace zul {

CAudioPresetBank::~CAudioPresetBank()
{
    m_name = CString();
    m_presets.clear();
}

bool CAudioPresetBank::resize(int32_t count)
{
    if (count < 0)
        count = 0;
    // Shrinking is left to the array, while growing adds presets one at a time so that every new
    // slot holds an object and not a null pointer. If memory runs out, the presets added so far
    // stay.
    if (count <= m_presets.count())
        return m_presets.resize(count);
    while (m_presets.count() < count)
        if (!m_presets.add(new CAudioPreset))
            return false;
    return true;
}

int32_t CAudioPresetBank::addPreset(const CString& name)
{
    CAudioPreset* preset = m_presets.add(new CAudioPreset);
    if (!preset)
        return -1;
    preset->setName(name);
    return m_presets.count() - 1;
}

CAudioPreset* CAudioPresetBank::insertPreset(int32_t index, const CString& name)
{
    // An index below 0 also means the end: in a bank of three, both -1 and 7 insert at 3.
    if (index < 0 || index > m_presets.count())
        index = m_presets.count();
    CAudioPreset* preset = m_presets.insertAt(index, new CAudioPreset);
    if (preset)
        preset->setName(name);
    return preset;
}

void CAudioPresetBank::removePreset(int32_t index)
{
    if (index >= 0 && index < m_presets.count())
        m_presets.removeAt(index);
}

void CAudioPresetBank::assign(const CAudioPresetBank& other)
{
    if (&other == this)
        return;
    m_name = other.m_name;
    resize(other.presetCount());
    // Presets that exist in both banks keep their objects and only have their contents replaced.
    for (int32_t i = 0; i < m_presets.count(); ++i)
        m_presets[i]->assign(*other.m_presets[i]);
}

CError* CAudioPresetBank::write(COutputStream& stream) const
{
    CError* error = stream.writeString(m_name);
    if (!error)
        error = stream.writeInt(m_presets.count());
    for (int32_t i = 0; i < m_presets.count() && !error; ++i)
        error = m_presets[i]->write(stream);
    return ZUL_ERROR_PASS(error, m_name);
}

CError* CAudioPresetBank::read(CInputStream& stream, CAudioPresetEntryReader* entryReader)
{
    // Presets are read aside and appended one by one as they arrive, so a
    // damaged count neither sizes the array nor costs the bank its presets.
    CAudioPresetBank parsed;
    CError* error = stream.readString(parsed.m_name);
    int32_t count = 0;
    if (!error)
        error = stream.readInt(count);
    // Unlike the entry count of a preset, a preset count with the top bit set is refused, and the
    // message shows it as unsigned.
    if (!error && count < 0)
        error = ZUL_ERROR(CString(), "@zulstr_CAudioPresetBank_read_CountError Invalid preset count %1.",
                          CString::fromInt64(uint32_t(count)));
    for (int32_t i = 0; i < count && !error; ++i) {
        // The preset joins the local bank before it is read, so after a failure it is deleted
        // together with that bank.
        CAudioPreset* preset = parsed.m_presets.add(new CAudioPreset);
        error = preset ? preset->read(stream, entryReader)
                       : ZUL_ERROR(CString(),
                                   "@zulstr_CAudioPresetBank_read_OutOfMemory Not enough memory for preset "
                                   "%1.",
                                   CString::fromInt(i));
    }
    if (error)
        return ZUL_ERROR_PASS(error, parsed.m_name);
    m_name = parsed.m_name;
    takePresetsFrom(parsed);
    return nullptr;
}

void CAudioPresetBank::takePresetsFrom(CAudioPresetBank& other)
{
    m_presets.clear();
    const int32_t count = other.m_presets.count();
    if (!m_presets.resize(count))
        return;
    // The pointers move here; the other array forgets them, last first.
    for (int32_t i = count - 1; i >= 0; --i)
        m_presets.setAt(i, other.m_presets.takeAt(i));
}

CError* CAudioPresetBank::loadFile(const CString& fileName)
{
    return ZUL_ERROR_PASS(loadCompressedForm(*this, fileName), fileName);
}

} // namespace zul
