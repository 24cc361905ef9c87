#pragma once

#include "Core/CArray.h"
#include "Core/CMap.h"
#include "Core/CMemoryWriteBuffer.h"
#include "Core/CPtrArray.h"
#include "Core/CString.h"

namespace zul {

class COutputStream;

// Writes a compiled object tree. The caller walks its description in
// document order: attributes of the open node first, then its children, each
// opened with beginChild (or beginTemplate for a run-time template) and closed
// with end. Strings are pooled in the order they are first met, string 0
// being the empty string. finish writes the whole resource.
//
// The writer refuses what readers would refuse (more than 65,536 strings or
// 65,535 attributes or children, nesting deeper than the reader accepts,
// counting a template as two levels as the reader does), so it never
// produces a resource that cannot be read back. A refused call writes and
// counts nothing: the tree stays as it was before it. A failed write (out of
// memory) leaves records that cannot be trusted, so every later call fails.
class CCompiledTreeWriter {
public:
    static constexpr const char* kTemplateTag = "template";

    CCompiledTreeWriter();
    CCompiledTreeWriter(const CCompiledTreeWriter&) = delete;
    CCompiledTreeWriter& operator=(const CCompiledTreeWriter&) = delete;

    // An attribute text of the open node; only before its first child.
    CError* attribute(const CString& name, const CString& value);
    CError* beginChild(const CString& tag, const CString& name);
    // A child with the tag "template" named name; the attributes and children
    // that follow until its end form the blob of an object of baseTag.
    CError* beginTemplate(const CString& name, const CString& baseTag);
    CError* end();
    // Closes the root and writes the pool header, the pool and the records.
    CError* finish(COutputStream& output);

    int32_t stringCount() const { return m_strings.count(); }

private:
    struct Frame {
        int32_t attributeCountAt; // position of the node's u16 attribute count
        int32_t attributes;
        int32_t childCountAt; // -1 until the node's first child
        int32_t children;
        int32_t blobLengthAt; // templates only: position of the u32 blob length
        int32_t depth;        // the reader's nesting level of the body
    };

    // The open node, when it may take one more child whose body lies
    // levels below its own.
    CError* openParent(int levels, Frame*& parent);
    // Keeps the result of a step that has begun writing: after a failure
    // the records no longer match the counts.
    CError* written(CError* error);
    CError* intern(const CString& text, uint32_t& index);
    CError* writeU8(uint32_t value);
    CError* writeU16(uint32_t value);
    CError* patch(int32_t at, uint32_t value, int bytes);
    // Opens a kind-0 body at the current position.
    CError* openBody(int32_t blobLengthAt, int32_t depth);
    // Writes the open node's child count placeholder before its first child.
    CError* startChildren(Frame& frame);
    // Fills in the counts (and a template's blob length) of a finished node.
    CError* close(Frame frame);
    CError* writePool(COutputStream& output) const;

    CMemoryWriteBuffer m_records;
    CMap<CString, int32_t> m_indices;
    CPtrArray<CString> m_strings;
    CArray<Frame> m_open;
    bool m_finished = false;
    bool m_failed = false;
};

} // namespace zul
