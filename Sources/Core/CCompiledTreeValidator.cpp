#include "Core/CCompiledTreeValidator.h"

#include "Core/CCompiledCursor.h"
#include "Core/CError.h"
#include "Core/CString.h"

namespace zul {

namespace {

class CRecordCheck {
public:
    CRecordCheck(const uint8_t* begin, uint32_t stringCount) : m_begin(begin), m_stringCount(stringCount) {}

    // The body at the cursor and everything below it.
    bool body(CCompiledCursor& cursor, int depth)
    {
        if (depth > CCompiledTreeValidator::kMaxDepth)
            return fail(cursor, "nesting too deep");
        uint32_t kind = 0;
        if (!cursor.readU8(kind))
            return fail(cursor, "record cut short");
        return kind == 0 ? ordinaryBody(cursor, depth) : templateBody(cursor, depth);
    }

    // {tag, name, body}; the header's indices are checked unless skipped.
    bool record(CCompiledCursor& cursor, int depth, bool checkHeader)
    {
        if (checkHeader) {
            if (!index(cursor) || !index(cursor))
                return false;
        } else if (!cursor.skip(4)) {
            return fail(cursor, "record cut short");
        }
        return body(cursor, depth);
    }

    bool atEnd(const CCompiledCursor& cursor)
    {
        return cursor.remaining() == 0 || fail(cursor, "bytes after the last record");
    }

    // A blob is one record whose body is of kind 0, filling the blob exactly.
    bool blobRecord(CCompiledCursor& blob, int depth)
    {
        if (!index(blob) || !index(blob))
            return false;
        if (blob.remaining() < 1 || blob.position[0] != 0)
            return fail(blob, "template blob of another kind");
        return body(blob, depth) && atEnd(blob);
    }

    const char* reason() const { return m_reason; }
    int64_t offset() const { return m_offset; }

private:
    bool ordinaryBody(CCompiledCursor& cursor, int depth)
    {
        uint32_t attributes = 0;
        if (!cursor.readU16(attributes))
            return fail(cursor, "record cut short");
        for (uint32_t i = 0; i < 2 * attributes; ++i)
            if (!index(cursor))
                return false;
        uint32_t children = 0;
        if (!cursor.readU16(children))
            return fail(cursor, "record cut short");
        for (uint32_t i = 0; i < children; ++i)
            if (!record(cursor, depth + 1, true))
                return false;
        return true;
    }

    bool templateBody(CCompiledCursor& cursor, int depth)
    {
        uint32_t length = 0;
        if (!index(cursor))
            return false;
        if (!cursor.readU32(length))
            return fail(cursor, "record cut short");
        if (length > cursor.remaining())
            return fail(cursor, "template length beyond the data");
        CCompiledCursor blob{cursor.position, cursor.position + length};
        if (!blobRecord(blob, depth + 1))
            return false;
        cursor.position = blob.end;
        return true;
    }

    bool index(CCompiledCursor& cursor)
    {
        uint32_t value = 0;
        if (!cursor.readU16(value))
            return fail(cursor, "record cut short");
        if (value >= m_stringCount) {
            cursor.position -= 2;
            return fail(cursor, "string index beyond the pool");
        }
        return true;
    }

    bool fail(const CCompiledCursor& cursor, const char* reason)
    {
        m_reason = reason;
        m_offset = cursor.position - m_begin;
        return false;
    }

    const uint8_t* m_begin;
    uint32_t m_stringCount;
    const char* m_reason = nullptr;
    int64_t m_offset = 0;
};

CError* malformed(const CString& name, const CRecordCheck& check)
{
    return ZUL_ERROR(CString(),
                     "@zulstr_CCompiledTreeValidator_validate_Malformed Malformed compiled object tree '%1' (%2 at "
                     "record byte %3).",
                     name, CString(check.reason()), CString::fromInt64(check.offset()));
}

} // namespace

CError* CCompiledTreeValidator::validate(const uint8_t* records, int64_t size, uint32_t stringCount,
                                         const CString& name)
{
    CRecordCheck check(records, stringCount);
    CCompiledCursor cursor{records, records + size};
    // The root's tag and name are never read: the root object exists already.
    if (!check.record(cursor, 0, false) || !check.atEnd(cursor))
        return malformed(name, check);
    return nullptr;
}

CError* CCompiledTreeValidator::validateBlob(const uint8_t* blob, int64_t size, uint32_t stringCount,
                                             const CString& name)
{
    CRecordCheck check(blob, stringCount);
    CCompiledCursor cursor{blob, blob + size};
    if (!check.blobRecord(cursor, 0))
        return malformed(name, check);
    return nullptr;
}

} // namespace zul
