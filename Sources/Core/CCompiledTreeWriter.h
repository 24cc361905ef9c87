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
// 65,535 attributes or children, nesting deeper than the reader accepts), so
// it never produces a resource that cannot be read back.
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
    };

    CError* intern(const CString& text, uint32_t& index);
    CError* writeU8(uint32_t value);
    CError* writeU16(uint32_t value);
    CError* writeIndex(const CString& text);
    CError* patch(int32_t at, uint32_t value, int bytes);
    // Opens a kind-0 body at the current position.
    CError* openBody(int32_t blobLengthAt);
    // Writes the open node's child count placeholder before its first child.
    CError* startChildren(Frame& frame);
    CError* countChild();
    // Fills in the counts (and a template's blob length) of a finished node.
    CError* close(Frame frame);
    CError* writePool(COutputStream& output) const;

    CMemoryWriteBuffer m_records;
    CMap<CString, int32_t> m_indices;
    CPtrArray<CString> m_strings;
    CArray<Frame> m_open;
    bool m_finished = false;
};

} // namespace zul
