/*
 * Stores typed items under identifiers and writes them to or reads them from a stream. New items
 * go through add, which draws the next identifier from m_lastId, while assign and load enter items
 * under the identifiers they already have. The map owns its items, so copying a set clones each
 * one.
 */
#include "Audio/Params/CAudioParamData.h"

#include "Audio/Params/CAudioParamDataItemRaw.h"
#include "Audio/Params/CAudioParamDataItemString.h"
#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/COutputStream.h"

namespace zul {

namespace {

const CDataBlock& emptyBlock()
{
    static const CDataBlock empty{};
    return empty;
}

CAudioParamDataItem* newItemOfType(int32_t type)
{
    // Every other type code gives a raw item, so loadItem rejects unknown codes before calling
    // this.
    if (type == CAudioParamDataItem::kTypeString)
        return new CAudioParamDataItemString;
    return new CAudioParamDataItemRaw;
}

} // namespace

int32_t CAudioParamData::add(CAudioParamDataItem* item)
{
    // Takes ownership of the item. The identifier is spent even if the item is null or cannot be
    // stored; it then names nothing, and lookups give the empty result.
    int32_t id = ++m_lastId;
    if (!item)
        return id;
    if (ItemMap::Node* node = m_items.findOrInsert(id))
        node->value.reset(item);
    else
        delete item;
    return id;
}

int32_t CAudioParamData::addString(const CString& text)
{
    return add(new CAudioParamDataItemString(text));
}

int32_t CAudioParamData::addRaw(const CDataBlock& bytes)
{
    return add(new CAudioParamDataItemRaw(bytes));
}

int32_t CAudioParamData::addEmptyRaw()
{
    return add(new CAudioParamDataItemRaw);
}

int32_t CAudioParamData::copyItem(int32_t id, const CAudioParamData& source)
{
    const CAudioParamDataItem* original = source.item(id);
    return original ? add(original->clone()) : 0;
}

void CAudioParamData::remove(int32_t id)
{
    // m_lastId stays as it is: after adding 1 and 2 and removing 2, the next item gets 3.
    m_items.erase(id);
}

const CAudioParamDataItem* CAudioParamData::item(int32_t id) const
{
    ItemMap::Node* node = m_items.find(id);
    return node ? node->value.get() : nullptr;
}

const CString& CAudioParamData::getString(int32_t id) const
{
    const CAudioParamDataItem* found = item(id);
    // The type check is what makes the cast valid; an identifier of a raw item gives the empty
    // text.
    if (found && found->getType() == CAudioParamDataItem::kTypeString)
        return static_cast<const CAudioParamDataItemString*>(found)->text();
    return CString::emptyString();
}

const CDataBlock& CAudioParamData::getRaw(int32_t id) const
{
    const CAudioParamDataItem* found = item(id);
    if (found && found->getType() == CAudioParamDataItem::kTypeRaw)
        return static_cast<const CAudioParamDataItemRaw*>(found)->bytes();
    return emptyBlock();
}

void CAudioParamData::assign(const CAudioParamData& other)
{
    // Without this check, clearing the map would destroy the very items about to be cloned.
    if (&other == this)
        return;
    m_lastId = other.m_lastId;
    m_items.clear();
    for (auto it = other.m_items.begin(); it; ++it)
        if (ItemMap::Node* node = m_items.findOrInsert(it.key()))
            node->value.reset(it.value()->clone());
}

void CAudioParamData::clear()
{
    m_items.clear();
    // Numbering restarts at 1, so identifiers handed out before a clear must not be used
    // afterwards.
    m_lastId = 0;
}

CError* CAudioParamData::save(COutputStream& stream) const
{
    CError* error = stream.writeInt(m_items.count());
    for (auto it = m_items.begin(); it && !error; ++it) {
        error = stream.writeInt(it.key());
        if (!error)
            error = stream.writeInt(it.value()->getType());
        if (!error)
            error = it.value()->save(stream);
    }
    return ZUL_ERROR_PASS(error, CString());
}

CError* CAudioParamData::load(CInputStream& stream)
{
    // The last identifier is not in the stream; it is rebuilt as the largest one read. A set
    // holding 1 and 3 continues with 4, even if it had reached 5 before saving.
    clear();
    int32_t count = 0;
    CError* error = stream.readInt(count);
    for (int32_t i = 0; i < count && !error; ++i)
        error = loadItem(stream);
    return ZUL_ERROR_PASS(error, CString());
}

CError* CAudioParamData::loadItem(CInputStream& stream)
{
    int32_t id = 0;
    int32_t type = 0;
    if (CError* error = stream.readInt(id))
        return error;
    // Adding after the largest identifier must still find a free one.
    if (id == INT32_MAX)
        return ZUL_ERROR(CString(), "@zulstr_CAudioParamData_load_IdError Invalid data item id %1 encountered",
                         CString::fromInt(id));
    if (id > m_lastId)
        m_lastId = id;
    if (CError* error = stream.readInt(type))
        return error;
    if (type != CAudioParamDataItem::kTypeString && type != CAudioParamDataItem::kTypeRaw)
        return ZUL_ERROR(CString(), "@zulstr_CAudioParamData_load_TypeError Unknown data type %1 encountered",
                         CString::fromInt(type));
    CAudioParamDataItem* item = newItemOfType(type);
    // An identifier that occurs twice finds the existing node, and the later item replaces the
    // earlier one.
    ItemMap::Node* node = item ? m_items.findOrInsert(id) : nullptr;
    if (!node) {
        delete item;
        return ZUL_ERROR(CString(), "@zulstr_CAudioParamData_load_NoMemory Not enough memory for data item %1",
                         CString::fromInt(id));
    }
    // The map owns the item before its data is read, so a failed read leaks nothing and leaves the
    // item in the set.
    node->value.reset(item);
    return item->load(stream);
}

} // namespace zul
