#include "Core/CCompiledTreeBuilder.h"

#include "Core/CCompiledCursor.h"
#include "Core/CCompiledObjectDefinition.h"
#include "Core/CCompiledStringPool.h"
#include "Core/CCompiledTreeValidator.h"
#include "Core/CError.h"
#include "Core/CObject.h"
#include "Core/CResourceReader.h"

namespace zul {

namespace {

// Records were validated, so a read can fail only if that check was skipped;
// the report then names the object instead of reading on.
CError* cutShort(const CObject& object)
{
    return ZUL_ERROR(object.fullName(),
                     "@zulstr_CCompiledTreeBuilder_readCompiledNode_Malformed Compiled object record cut short.");
}

CError* readTemplate(CObject& object, CCompiledCursor& cursor, CCompiledStringPool& pool, bool memoryBacked)
{
    uint32_t baseTag = 0, length = 0;
    if (!cursor.readU16(baseTag) || !cursor.readU32(length) || length > cursor.remaining())
        return cutShort(object);
    bool ok = false;
    auto* definition = new CCompiledObjectDefinition(pool.string(baseTag), pool, cursor.position,
                                                     static_cast<int32_t>(length), memoryBacked, ok);
    if (!definition || !ok) {
        delete definition;
        return ZUL_ERROR(object.fullName(),
                         "@zulstr_CCompiledTreeBuilder_readCompiledNode_OutOfMemory Unable to allocate a template.");
    }
    object.setDefinition(definition);
    cursor.position += length;
    CError* error = object.createChilds();
    if (!error)
        error = object.initChilds();
    if (error)
        return ZUL_ERROR_PASS(error, object.fullName());
    object.setState(CObject::kComplete);
    return nullptr;
}

CError* applyAttributes(CObject& object, CCompiledCursor& cursor, CCompiledStringPool& pool, uint32_t count)
{
    static const CString kFalse("false");
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t nameIndex = 0, valueIndex = 0;
        if (!cursor.readU16(nameIndex) || !cursor.readU16(valueIndex))
            return cutShort(object);
        const CString& name = pool.string(nameIndex);
        const CString& value = pool.string(valueIndex);
        // Empty and "false" texts are stored without handlers, expansion or
        // listeners: they are the defaults every class starts from.
        if (value.isEmpty() || value == kFalse) {
            CAttrValue* slot = object.attrs().findOrInsert(name);
            if (!slot)
                return ZUL_ERROR(object.fullName(), "@zulstr_CCompiledTreeBuilder_readCompiledNode_OutOfMemory "
                                                    "Unable to allocate an attribute.");
            if (!value.isEmpty())
                slot->setInt(0);
            continue;
        }
        if (CError* error = object.setAttrString(name, value, false))
            return ZUL_ERROR_PASS(error, object.fullName());
    }
    return nullptr;
}

CError* buildChildren(CObject& object, CCompiledCursor& cursor, CCompiledStringPool& pool, bool memoryBacked)
{
    uint32_t count = 0;
    if (!cursor.readU16(count))
        return cutShort(object);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t tagIndex = 0, nameIndex = 0;
        if (!cursor.readU16(tagIndex) || !cursor.readU16(nameIndex))
            return cutShort(object);
        CObject* child = nullptr;
        if (CError* error = object.addChild(child, pool.string(tagIndex), pool.string(nameIndex), false))
            return ZUL_ERROR_PASS(error, object.fullName());
        CError* error =
            CCompiledTreeBuilder::readCompiledNode(*child, cursor, pool, memoryBacked, true, false, false, false);
        if (error) {
            error = ZUL_ERROR_PASS(error, object.fullName());
            child->destroyTree();
            return error;
        }
        // Entered under the name the description gives: a second template of
        // that name is attached as "name#1", yet it is the one that counts.
        if (child->definition())
            object.addTemplate(pool.string(nameIndex), child);
    }
    return nullptr;
}

} // namespace

CError* CCompiledTreeBuilder::readCompiledNode(CObject& object, CCompiledCursor& cursor, CCompiledStringPool& pool,
                                               bool memoryBacked, bool runLifeCycle, bool skipHeader,
                                               bool skipAttributes, bool skipChildren)
{
    uint32_t kind = 0;
    if ((skipHeader && !cursor.skip(4)) || !cursor.readU8(kind))
        return cutShort(object);
    if (kind != 0)
        return readTemplate(object, cursor, pool, memoryBacked);
    uint32_t attributes = 0;
    if (!cursor.readU16(attributes))
        return cutShort(object);
    if (skipAttributes) {
        if (!cursor.skip(4 * static_cast<int64_t>(attributes)))
            return cutShort(object);
    } else if (CError* error = applyAttributes(object, cursor, pool, attributes)) {
        return error;
    }
    if (runLifeCycle) {
        CError* error = object.init();
        if (!error)
            error = object.createChilds();
        if (error)
            return ZUL_ERROR_PASS(error, object.fullName());
    }
    if (!skipChildren)
        if (CError* error = buildChildren(object, cursor, pool, memoryBacked))
            return error;
    if (runLifeCycle) {
        if (CError* error = object.initChilds())
            return ZUL_ERROR_PASS(error, object.fullName());
        object.setState(CObject::kComplete);
    }
    return nullptr;
}

CError* CCompiledTreeBuilder::buildFromMemory(CObject& target, const uint8_t* data, int64_t size, bool borrow,
                                              bool runLifeCycle, const CString& name)
{
    CCompiledStringPool* pool = nullptr;
    int64_t recordsOffset = 0;
    CError* error = CCompiledStringPool::create(data, size, name, pool, recordsOffset);
    if (!error)
        error = CCompiledTreeValidator::validate(data + recordsOffset, size - recordsOffset,
                                                 static_cast<uint32_t>(pool->count()), name);
    if (!error) {
        CCompiledCursor cursor{data + recordsOffset, data + size};
        error = readCompiledNode(target, cursor, *pool, borrow, runLifeCycle, true, false, false);
    }
    if (pool)
        pool->release();
    return ZUL_ERROR_PASS(error, target.fullName());
}

CError* CCompiledTreeBuilder::createFromResource(CObject& target, const CString& name, bool runLifeCycle)
{
    CResourceReader reader;
    if (CError* error = reader.open(name))
        return ZUL_ERROR_PASS(error, target.fullName());
    int64_t size = 0, position = 0;
    CError* error = reader.getSize(size);
    if (!error)
        error = reader.getPosition(position);
    if (error)
        return ZUL_ERROR_PASS(error, target.fullName());
    const int64_t remaining = size > position ? size - position : 0;
    if (const void* data = reader.getDataPtr())
        return buildFromMemory(target, static_cast<const uint8_t*>(data), remaining, true, runLifeCycle, name);
    if (remaining > kMaxFileBytes)
        return ZUL_ERROR(target.fullName(),
                         "@zulstr_CCompiledTreeBuilder_createFromResource_TooLarge Compiled object tree '%1' of %2 "
                         "bytes exceeds the limit of %3 bytes.",
                         name, CString::fromInt64(remaining), CString::fromInt64(kMaxFileBytes));
    CDataBlock bytes;
    if (remaining > 0 && !bytes.allocate(static_cast<int>(remaining)))
        return ZUL_ERROR(target.fullName(),
                         "@zulstr_CCompiledTreeBuilder_createFromResource_OutOfMemory Unable to allocate %1 bytes.",
                         CString::fromInt64(remaining));
    if (CError* readError = reader.read(bytes.data(), static_cast<int32_t>(remaining)))
        return ZUL_ERROR_PASS(readError, target.fullName());
    return buildFromMemory(target, bytes.data(), remaining, false, runLifeCycle, name);
}

} // namespace zul
