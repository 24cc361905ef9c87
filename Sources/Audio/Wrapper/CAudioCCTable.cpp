#include "Audio/Wrapper/CAudioCCTable.h"

#include "Audio/Params/CAudioParam.h"
#include "Audio/Params/CAudioParamCollector.h"
#include "Core/CDataBlock.h"
#include "Core/CError.h"
#include "Core/CFourCC.h"
#include "Core/CLocalData.h"
#include "Core/CLog.h"
#include "Core/CMemoryReader.h"

namespace zul {

namespace {

const uint32_t kTableItemType = fourCC("adat");

const CString& tableItemName()
{
    static const CString name("ccmap");
    return name;
}

void logSkippedEntry(uint32_t number)
{
    CString line("MIDI controller table: the entry for controller ");
    line.append(CString::fromInt64(number));
    line.append(" is skipped (controllers are 0 to 127).");
    writeLogLine(line);
}

} // namespace

CAudioCCTable::~CAudioCCTable()
{
    m_bridge.attach(nullptr, nullptr);
}

CError* CAudioCCTable::initChilds()
{
    if (CError* error = CObject::initChilds())
        return ZUL_ERROR_PASS(error, fullName());
    m_bridge.owner = this;
    m_bridge.attach(&CLocalData::instance(), &tableItemName());
    if (CError* error = load())
        CError::logAndDelete(ZUL_ERROR_PASS(error, fullName()));
    return nullptr;
}

void CAudioCCTable::deinit()
{
    m_bridge.attach(nullptr, nullptr);
    CObject::deinit();
}

CError* CAudioCCTable::load()
{
    CCriticalSection::CLock hold(m_tableLock);
    for (int32_t i = 0; i < kSlotCount; ++i) {
        m_slots[i] = nullptr;
        m_names[i] = CString();
    }
    CDataBlock item;
    CLocalData::instance().readItem(tableItemName(), item, kTableItemType, false);
    if (item.isEmpty())
        return nullptr;
    return ZUL_ERROR_PASS(readEntries(item.data(), static_cast<int32_t>(item.size())), fullName());
}

CError* CAudioCCTable::readEntries(const void* data, int32_t size)
{
    CMemoryReader reader(data, size);
    int32_t count = 0;
    if (CError* error = reader.readInt(count))
        return ZUL_ERROR_PASS(error, fullName());
    for (int32_t i = 0; i < count; ++i) {
        int32_t number = 0;
        CString name;
        if (CError* error = reader.readInt(number))
            return ZUL_ERROR_PASS(error, fullName());
        if (CError* error = reader.readString(name))
            return ZUL_ERROR_PASS(error, fullName());
        const uint32_t controller = static_cast<uint32_t>(number);
        if (controller >= static_cast<uint32_t>(kSlotCount)) {
            logSkippedEntry(controller);
            continue;
        }
        m_names[controller] = name;
    }
    return nullptr;
}

void CAudioCCTable::resolve(CAudioParamCollector* collector)
{
    CCriticalSection::CLock hold(m_tableLock);
    for (int32_t i = 0; i < kSlotCount; ++i)
        m_slots[i] = collector && !m_names[i].isEmpty() ? collector->findRemappedParam(m_names[i]) : nullptr;
}

CAudioParam* CAudioCCTable::slot(int32_t number) const
{
    return number >= 0 && number < kSlotCount ? m_slots[number] : nullptr;
}

const CString& CAudioCCTable::slotName(int32_t number) const
{
    return number >= 0 && number < kSlotCount ? m_names[number] : CString::emptyString();
}

} // namespace zul
