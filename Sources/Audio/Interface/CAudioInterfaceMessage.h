#pragma once

#include "Audio/Interface/CAudioInterfaceMessageLayout.h"
#include "Core/CString.h"
#include "Core/CStringList.h"

#include <cstdint>

namespace zul {

class CDataBlock;
class CError;
class CInputStream;
class CMemoryWriteBuffer;
class COutputStream;

// The fixed fields of one interface message, by index in the order of its
// type's layout: integers (u32, i32 and bool alike, kept as their 32 bits),
// doubles, strings and string lists. A record that follows the fields is read
// and written by its owner from the same stream, right after them.
//
// Both ends build messages with it: set the fields, write (or toBlock) and
// hand the bytes to a connector; read the type, then the fields (all, or a
// range when the receiver must act between fields).
class CAudioInterfaceMessage {
public:
    static constexpr int kMaxFields = CAudioInterfaceMessageLayout::kMaxFields;

    // A type outside 0..41 makes a message without fields.
    explicit CAudioInterfaceMessage(uint32_t type);

    uint32_t type() const { return m_type; }
    int fieldCount() const { return m_layout ? m_layout->fieldCount : 0; }
    // Null for a type outside 0..41.
    const CAudioInterfaceMessageLayout* layout() const { return m_layout; }

    // Setters of the field at index (of any integer kind, the double, the
    // string or the string list); chainable.
    CAudioInterfaceMessage& setInt(int index, int64_t value);
    CAudioInterfaceMessage& setBool(int index, bool value) { return setInt(index, value ? 1 : 0); }
    CAudioInterfaceMessage& setDouble(int index, double value);
    CAudioInterfaceMessage& setText(int index, const CString& text);
    CAudioInterfaceMessage& setList(int index, const CStringList& list);

    uint32_t u32(int index) const { return static_cast<uint32_t>(m_fields[index].bits); }
    int32_t i32(int index) const { return m_fields[index].bits; }
    // Any non-zero value reads as true.
    bool flag(int index) const { return m_fields[index].bits != 0; }
    double real(int index) const { return m_fields[index].real; }
    const CString& text(int index) const { return m_fields[index].text; }
    CStringList& list(int index) { return m_fields[index].list; }
    const CStringList& list(int index) const { return m_fields[index].list; }

    // The u32 type at the start of a message.
    static CError* readType(CInputStream& stream, uint32_t& type);
    // Reads the fields from index first up to (not including) end; -1 for
    // the last. The first failing read ends it with its error.
    CError* readFields(CInputStream& stream, int first = 0, int end = -1);
    // The type and every field; the record, if any, is left in the stream.
    CError* write(COutputStream& stream) const;
    // The message without record as a block of its own.
    CError* toBlock(CDataBlock& block) const;

private:
    struct Field {
        int32_t bits = 0;
        double real = 0;
        CString text;
        CStringList list;
    };

    CError* readField(CInputStream& stream, int index);
    CError* writeField(COutputStream& stream, int index) const;

    uint32_t m_type;
    const CAudioInterfaceMessageLayout* m_layout;
    Field m_fields[kMaxFields];
};

} // namespace zul
