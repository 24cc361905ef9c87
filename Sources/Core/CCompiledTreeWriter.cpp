#include "Core/CCompiledTreeWriter.h"

#include "Core/CCompiledStringPool.h"
#include "Core/CCompiledTreeValidator.h"
#include "Core/CError.h"

namespace zul {

namespace {

constexpr uint32_t kMaxCount = 0xFFFF;

CError* writerError(const char* message)
{
    return ZUL_ERROR(CString(), message);
}

} // namespace

CCompiledTreeWriter::CCompiledTreeWriter()
{
    uint32_t empty = 0;
    CError::logAndDelete(intern(CString(), empty));
    // The root record: its tag and name are the empty string.
    CError::logAndDelete(writeU16(0));
    CError::logAndDelete(writeU16(0));
    CError::logAndDelete(written(openBody(-1, 0)));
}

CError* CCompiledTreeWriter::written(CError* error)
{
    if (error)
        m_failed = true;
    return error;
}

CError* CCompiledTreeWriter::openParent(int levels, Frame*& parent)
{
    if (m_failed)
        return writerError("@zulstr_CCompiledTreeWriter_begin_Failed An earlier write of this object tree failed.");
    if (m_finished || m_open.isEmpty())
        return writerError("@zulstr_CCompiledTreeWriter_begin_NoNode No open node to add a child to.");
    parent = &m_open[m_open.count() - 1];
    if (static_cast<uint32_t>(parent->children) >= kMaxCount)
        return writerError("@zulstr_CCompiledTreeWriter_begin_TooManyChildren More than 65535 children of one node.");
    if (parent->depth + levels > CCompiledTreeValidator::kMaxDepth)
        return writerError("@zulstr_CCompiledTreeWriter_begin_TooDeep Object tree nested deeper than readers accept.");
    return nullptr;
}

CError* CCompiledTreeWriter::intern(const CString& text, uint32_t& index)
{
    if (auto* known = m_indices.find(text)) {
        index = static_cast<uint32_t>(known->value);
        return nullptr;
    }
    if (static_cast<uint32_t>(m_strings.count()) >= CCompiledStringPool::kMaxStrings)
        return writerError("@zulstr_CCompiledTreeWriter_intern_TooManyStrings More than 65536 different strings in "
                           "one compiled object tree.");
    auto* node = m_indices.set(text, m_strings.count());
    if (!node || !m_strings.add(new CString(text)))
        return writerError("@zulstr_CCompiledTreeWriter_intern_OutOfMemory Unable to allocate a pool string.");
    index = static_cast<uint32_t>(node->value);
    return nullptr;
}

CError* CCompiledTreeWriter::writeU8(uint32_t value)
{
    const auto byte = static_cast<uint8_t>(value);
    return ZUL_ERROR_PASS(m_records.write(&byte, 1), CString());
}

CError* CCompiledTreeWriter::writeU16(uint32_t value)
{
    const uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    return ZUL_ERROR_PASS(m_records.write(bytes, 2), CString());
}

CError* CCompiledTreeWriter::patch(int32_t at, uint32_t value, int bytes)
{
    uint8_t data[4];
    for (int i = 0; i < bytes; ++i)
        data[i] = static_cast<uint8_t>(value >> (8 * i));
    const int32_t end = m_records.size();
    CError* error = m_records.setPosition(at);
    if (!error)
        error = m_records.write(data, bytes);
    if (!error)
        error = m_records.setPosition(end);
    return ZUL_ERROR_PASS(error, CString());
}

CError* CCompiledTreeWriter::openBody(int32_t blobLengthAt, int32_t depth)
{
    if (CError* error = writeU8(0))
        return error;
    Frame* frame = m_open.append();
    if (!frame)
        return writerError("@zulstr_CCompiledTreeWriter_begin_OutOfMemory Unable to allocate a writer frame.");
    *frame = Frame{m_records.size(), 0, -1, 0, blobLengthAt, depth};
    return writeU16(0);
}

CError* CCompiledTreeWriter::startChildren(Frame& frame)
{
    if (frame.childCountAt >= 0)
        return nullptr;
    frame.childCountAt = m_records.size();
    return writeU16(0);
}

CError* CCompiledTreeWriter::attribute(const CString& name, const CString& value)
{
    if (m_failed)
        return writerError("@zulstr_CCompiledTreeWriter_attribute_Failed An earlier write of this object tree failed.");
    if (m_finished || m_open.isEmpty())
        return writerError("@zulstr_CCompiledTreeWriter_attribute_NoNode No open node for an attribute.");
    Frame& frame = m_open[m_open.count() - 1];
    if (frame.childCountAt >= 0)
        return writerError("@zulstr_CCompiledTreeWriter_attribute_AfterChildren Attributes must precede the "
                           "node's children.");
    if (static_cast<uint32_t>(frame.attributes) >= kMaxCount)
        return writerError("@zulstr_CCompiledTreeWriter_attribute_TooMany More than 65535 attributes of one node.");
    uint32_t nameIndex = 0, valueIndex = 0;
    if (CError* error = intern(name, nameIndex))
        return error;
    if (CError* error = intern(value, valueIndex))
        return error;
    ++frame.attributes;
    CError* error = writeU16(nameIndex);
    if (!error)
        error = writeU16(valueIndex);
    return written(error);
}

CError* CCompiledTreeWriter::beginChild(const CString& tag, const CString& name)
{
    Frame* parent = nullptr;
    uint32_t tagIndex = 0, nameIndex = 0;
    CError* error = openParent(1, parent);
    if (!error)
        error = intern(tag, tagIndex);
    if (!error)
        error = intern(name, nameIndex);
    if (error)
        return error;
    const int32_t depth = parent->depth + 1;
    ++parent->children;
    error = startChildren(*parent);
    if (!error)
        error = writeU16(tagIndex);
    if (!error)
        error = writeU16(nameIndex);
    if (!error)
        error = openBody(-1, depth);
    return written(error);
}

// The template node's body is one level below the parent, its blob's body
// (the template's content) a second one.
CError* CCompiledTreeWriter::beginTemplate(const CString& name, const CString& baseTag)
{
    Frame* parent = nullptr;
    uint32_t templateIndex = 0, nameIndex = 0, baseIndex = 0;
    CError* error = openParent(2, parent);
    if (!error)
        error = intern(CString(kTemplateTag), templateIndex);
    if (!error)
        error = intern(name, nameIndex);
    if (!error)
        error = intern(baseTag, baseIndex);
    if (error)
        return error;
    const int32_t depth = parent->depth + 2;
    ++parent->children;
    error = startChildren(*parent);
    if (!error)
        error = writeU16(templateIndex);
    if (!error)
        error = writeU16(nameIndex);
    if (!error)
        error = writeU8(1);
    if (!error)
        error = writeU16(baseIndex);
    const int32_t lengthAt = m_records.size();
    if (!error)
        error = m_records.writeInt(0);
    // The blob: a record of its own for the base tag with an empty name.
    if (!error)
        error = writeU16(baseIndex);
    if (!error)
        error = writeU16(0);
    if (!error)
        error = openBody(lengthAt, depth);
    return written(error);
}

CError* CCompiledTreeWriter::close(Frame frame)
{
    CError* error = startChildren(frame);
    if (!error)
        error = patch(frame.attributeCountAt, static_cast<uint32_t>(frame.attributes), 2);
    if (!error)
        error = patch(frame.childCountAt, static_cast<uint32_t>(frame.children), 2);
    if (!error && frame.blobLengthAt >= 0)
        error = patch(frame.blobLengthAt, static_cast<uint32_t>(m_records.size() - frame.blobLengthAt - 4), 4);
    return error;
}

CError* CCompiledTreeWriter::end()
{
    if (m_failed)
        return writerError("@zulstr_CCompiledTreeWriter_end_Failed An earlier write of this object tree failed.");
    if (m_finished || m_open.count() < 2)
        return writerError("@zulstr_CCompiledTreeWriter_end_NoNode No open node to end.");
    CError* error = close(m_open[m_open.count() - 1]);
    m_open.removeAt(m_open.count() - 1);
    return written(error);
}

CError* CCompiledTreeWriter::writePool(COutputStream& output) const
{
    CMemoryWriteBuffer texts;
    CMemoryWriteBuffer offsets;
    const int32_t tableBytes = 4 * m_strings.count();
    for (const CString* text : m_strings) {
        CError* error = offsets.writeInt(tableBytes + texts.size());
        if (!error)
            error = texts.writeUtf8(*text, true);
        if (error)
            return error;
    }
    CError* error = output.writeInt(m_strings.count());
    if (!error)
        error = output.writeInt(tableBytes + texts.size());
    if (!error)
        error = offsets.writeTo(output);
    if (!error)
        error = texts.writeTo(output);
    return error;
}

CError* CCompiledTreeWriter::finish(COutputStream& output)
{
    if (m_failed)
        return writerError("@zulstr_CCompiledTreeWriter_finish_Failed An earlier write of this object tree failed.");
    if (m_finished || m_open.count() != 1)
        return writerError("@zulstr_CCompiledTreeWriter_finish_OpenNodes Nodes are still open.");
    CError* error = close(m_open[0]);
    m_finished = true;
    if (!error)
        error = writePool(output);
    if (!error)
        error = m_records.writeTo(output);
    return ZUL_ERROR_PASS(error, CString());
}

} // namespace zul
