#include "Core/CCompiledStringPool.h"

#include "Core/CCompiledCursor.h"
#include "Core/CError.h"

#include <new>

namespace zul {

namespace {

CError* malformedPool(const CString& name, const char* reason)
{
    return ZUL_ERROR(CString(),
                     "@zulstr_CCompiledStringPool_create_Malformed Malformed string pool in compiled object tree '%1' "
                     "(%2).",
                     name, CString(reason));
}

} // namespace

CError* CCompiledStringPool::create(const uint8_t* data, int64_t size, const CString& name, CCompiledStringPool*& pool,
                                    int64_t& recordsOffset)
{
    pool = nullptr;
    CCompiledCursor header{data, data + size};
    uint32_t count = 0, poolBytes = 0;
    if (!header.readU32(count) || !header.readU32(poolBytes))
        return malformedPool(name, "header cut short");
    if (count > kMaxStrings)
        return malformedPool(name, "more strings than indices can reach");
    const int64_t tableBytes = 4 * static_cast<int64_t>(count);
    if (poolBytes < tableBytes || poolBytes > header.remaining())
        return malformedPool(name, "pool size does not match the data");
    const uint8_t* table = data + 8;
    // With a zero as the pool's last byte, every string that starts inside the
    // pool ends inside it.
    if (count > 0 && (poolBytes == tableBytes || table[poolBytes - 1] != 0))
        return malformedPool(name, "texts not terminated");

    auto* created = new CCompiledStringPool;
    void* block = created && count > 0 ? allocBlock(count * static_cast<uint32_t>(sizeof(CString))) : nullptr;
    if (!created || (count > 0 && !block)) {
        delete created;
        return ZUL_ERROR(CString(), "@zulstr_CCompiledStringPool_create_OutOfMemory Unable to allocate the string "
                                    "pool.");
    }
    created->m_strings = static_cast<CString*>(block);
    CCompiledCursor offsets{table, table + tableBytes};
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset = 0;
        offsets.readU32(offset);
        if (offset < tableBytes || offset >= poolBytes) {
            delete created;
            return malformedPool(name, "string offset outside the texts");
        }
        CString* text = ::new (&created->m_strings[i]) CString;
        ++created->m_count;
        text->assignUtf8(reinterpret_cast<const char*>(table + offset));
    }
    pool = created;
    recordsOffset = 8 + static_cast<int64_t>(poolBytes);
    return nullptr;
}

CCompiledStringPool::~CCompiledStringPool()
{
    for (int32_t i = m_count - 1; i >= 0; --i)
        m_strings[i].~CString();
    freeBlock(m_strings);
}

void CCompiledStringPool::release()
{
    if (--m_references == 0)
        delete this;
}

} // namespace zul
