#include "Audio/Interface/CAudioInterfaceMessage.h"

#include "Core/CDataBlock.h"
#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/CMemoryWriteBuffer.h"
#include "Core/COutputStream.h"

namespace zul {

namespace {

const CString& context()
{
    static const CString text("CAudioInterfaceMessage");
    return text;
}

// Keeps the first of several reports of one message and frees the others.
void keepFirst(CError*& first, CError* next)
{
    if (first)
        delete next;
    else
        first = next;
}

} // namespace

CAudioInterfaceMessage::CAudioInterfaceMessage(uint32_t type)
    : m_type(type), m_layout(CAudioInterfaceMessageLayout::find(type))
{
}

CAudioInterfaceMessage& CAudioInterfaceMessage::setInt(int index, int64_t value)
{
    m_fields[index].bits = static_cast<int32_t>(static_cast<uint32_t>(value));
    return *this;
}

CAudioInterfaceMessage& CAudioInterfaceMessage::setDouble(int index, double value)
{
    m_fields[index].real = value;
    return *this;
}

CAudioInterfaceMessage& CAudioInterfaceMessage::setText(int index, const CString& text)
{
    m_fields[index].text = text;
    return *this;
}

CAudioInterfaceMessage& CAudioInterfaceMessage::setList(int index, const CStringList& list)
{
    m_fields[index].list.assign(list);
    return *this;
}

CError* CAudioInterfaceMessage::readType(CInputStream& stream, uint32_t& type)
{
    int32_t value = 0;
    if (CError* error = stream.readInt(value))
        return ZUL_ERROR_PASS(error, context());
    type = static_cast<uint32_t>(value);
    return nullptr;
}

CError* CAudioInterfaceMessage::readFields(CInputStream& stream, int first, int end)
{
    const int last = end < 0 || end > fieldCount() ? fieldCount() : end;
    for (int index = first; index < last; ++index)
        if (CError* error = readField(stream, index))
            return error;
    return nullptr;
}

CError* CAudioInterfaceMessage::readField(CInputStream& stream, int index)
{
    Field& field = m_fields[index];
    CError* error = nullptr;
    switch (m_layout->fields[index]) {
    case CAudioInterfaceField::kU32:
    case CAudioInterfaceField::kI32:
    case CAudioInterfaceField::kBool:
        error = stream.readInt(field.bits);
        break;
    case CAudioInterfaceField::kF64:
        error = stream.readDouble(field.real);
        break;
    case CAudioInterfaceField::kString:
        error = stream.readString(field.text);
        break;
    case CAudioInterfaceField::kStringList: {
        int32_t count = 0;
        error = stream.readInt(count);
        field.list.clear();
        // Each string takes at least its four count bytes, so a hostile count
        // ends at the message's end, not in memory.
        for (uint32_t i = 0; !error && i < static_cast<uint32_t>(count); ++i) {
            CString* text = field.list.addEmpty();
            error = text ? stream.readString(*text) : ZUL_ERROR(context(), CString("Out of memory."));
        }
        break;
    }
    }
    return ZUL_ERROR_PASS(error, context());
}

CError* CAudioInterfaceMessage::write(COutputStream& stream) const
{
    CError* first = ZUL_ERROR_PASS(stream.writeInt(static_cast<int32_t>(m_type)), context());
    // A failed field is reported once, and the fields after it still go out.
    for (int index = 0; index < fieldCount(); ++index)
        keepFirst(first, writeField(stream, index));
    return first;
}

CError* CAudioInterfaceMessage::writeField(COutputStream& stream, int index) const
{
    const Field& field = m_fields[index];
    CError* error = nullptr;
    switch (m_layout->fields[index]) {
    case CAudioInterfaceField::kU32:
    case CAudioInterfaceField::kI32:
    case CAudioInterfaceField::kBool:
        error = stream.writeInt(field.bits);
        break;
    case CAudioInterfaceField::kF64:
        error = stream.writeDouble(field.real);
        break;
    case CAudioInterfaceField::kString:
        error = stream.writeString(field.text);
        break;
    case CAudioInterfaceField::kStringList:
        error = stream.writeInt(field.list.count());
        for (const CString* text : field.list)
            keepFirst(error, stream.writeString(*text));
        break;
    }
    return ZUL_ERROR_PASS(error, context());
}

CError* CAudioInterfaceMessage::toBlock(CDataBlock& block) const
{
    CMemoryWriteBuffer buffer;
    CError* error = write(buffer);
    keepFirst(error, buffer.moveTo(block, false));
    return ZUL_ERROR_PASS(error, context());
}

} // namespace zul
