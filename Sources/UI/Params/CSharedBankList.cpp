/*
 * Holds the shared preset banks in memory and moves them to and from one item of an
 * application-data store. readFrom fetches the item and has parse replace the list, while writeTo
 * has serialise build the bytes and then stores them. Both directions leave the bytes in
 * m_lastImage once they succeed, so an owner can compare it with the stored item.
 */
#include "UI/Params/CSharedBankList.h"

#include "Core/CApplicationData.h"
#include "Core/CError.h"
#include "Core/CGlobalData.h"
#include "Core/CLocalData.h"
#include "Core/CMemoryReader.h"
#include "Core/CMemoryWriteBuffer.h"

namespace zul {

namespace {

// The smallest bank record: an empty name and a preset count.
constexpr int32_t kMinBankRecordSize = 8;

} // namespace

// An index outside 0 to count appends: with 3 banks, both -1 and 7 insert at 3.
CAudioPresetBank* CSharedBankList::insertBank(int32_t index, const CString& name)
{
    if (index < 0 || index > m_banks.count())
        index = m_banks.count();
    CAudioPresetBank* bank = m_banks.insertAt(index, new CAudioPresetBank);
    if (bank)
        bank->setName(name);
    return bank;
}

void CSharedBankList::removeBank(int32_t index)
{
    if (index >= 0 && index < m_banks.count())
        m_banks.removeAt(index);
}

CError* CSharedBankList::parse(const CDataBlock& content)
{
    CMemoryReader reader(content.data(), content.size());
    int32_t count = 0;
    if (CError* error = reader.readInt(count))
        return ZUL_ERROR_PASS(error, CString("shared banks"));
    // A count with the top bit set reads as no bank. A count the remaining
    // bytes cannot hold is damage, refused before any bank is read.
    if (count < 0)
        count = 0;
    // Each bank takes at least 8 bytes after the 4-byte count. A 20-byte item has 16 left, so 2
    // banks may fit and a count of 3 is refused. The 64-bit product cannot overflow for a huge
    // count.
    if (int64_t(count) * kMinBankRecordSize > int64_t(content.size()) - 4)
        return ZUL_ERROR(CString("shared banks"),
                         "@zulstr_CSharedBankList_parse_CountError The item counts %1 banks but holds %2 bytes.",
                         CString::fromInt64(count), CString::fromInt64(content.size()));
    CPtrArray<CAudioPresetBank> parsed;
    for (int32_t i = 0; i < count; ++i) {
        CAudioPresetBank* bank = parsed.add(new CAudioPresetBank);
        if (!bank)
            return ZUL_ERROR(CString("shared banks"),
                             "@zulstr_CSharedBankList_parse_OutOfMemory Not enough memory for bank %1.",
                             CString::fromInt64(i));
        if (CError* error = bank->read(reader))
            return ZUL_ERROR_PASS(error, CString("shared banks"));
    }
    // From here on nothing returns an error, so the old banks go only after the whole item has
    // been read. Bank pointers obtained earlier must not be used afterwards.
    m_banks.clear();
    for (CAudioPresetBank* bank : parsed)
        m_banks.add(bank);
    // Both lists now point at the same banks. The temporary one must give its pointers up before
    // it is destroyed, or it would delete banks that m_banks holds.
    while (!parsed.isEmpty())
        parsed.takeAt(parsed.count() - 1);
    m_lastImage = content;
    return nullptr;
}

CError* CSharedBankList::serialise(CDataBlock& content) const
{
    CMemoryWriteBuffer buffer;
    CError* error = buffer.writeInt(m_banks.count());
    // The first error ends the loop and also skips moveTo, so content is not filled from a partial
    // list.
    for (int32_t i = 0; i < m_banks.count() && !error; ++i)
        error = m_banks[i]->write(buffer);
    if (!error)
        error = buffer.moveTo(content, false);
    return ZUL_ERROR_PASS(error, CString("shared banks"));
}

CApplicationData& CSharedBankList::storeOf(bool globalData)
{
    // The two classes need the casts because a conditional expression must have one common type.
    return globalData ? static_cast<CApplicationData&>(CGlobalData::instance())
                      : static_cast<CApplicationData&>(CLocalData::instance());
}

CError* CSharedBankList::readFrom(CApplicationData& store, const CString& name, bool reread, bool& changed)
{
    changed = false;
    CDataBlock item;
    store.readItem(name, item, kTypeTag, reread);
    if (item.size() == 0)
        return nullptr;
    if (CError* error = parse(item))
        return ZUL_ERROR_PASS(error, name);
    // Says that the list was replaced, not that its content differs from before.
    changed = true;
    return nullptr;
}

CError* CSharedBankList::writeTo(CApplicationData& store, const CString& name, const void* sender) const
{
    CDataBlock content;
    if (CError* error = serialise(content))
        return ZUL_ERROR_PASS(error, name);
    if (!store.writeItem(name, content, sender, kTypeTag))
        return ZUL_ERROR(name, "@zulstr_CSharedBankList_writeTo_StoreError Unable to store the shared banks '%1'.",
                         name);
    // Set only after the store accepted the item, so a failed write leaves the previous image in
    // place. The member is mutable because this method is const.
    m_lastImage = content;
    return nullptr;
}

} // namespace zul
