#pragma once

#include "Core/CDataBlock.h"
#include "Core/CObjectDefinition.h"

namespace zul {

class CCompiledStringPool;

// A run-time template from a compiled object tree: the template's blob (one
// record of its own) and a reference to the tree's string pool. The blob is
// borrowed from an embedded resource, which lives as long as the library, or
// copied when the tree was read from a file. It stays unparsed until an
// instance is built from it.
class CCompiledObjectDefinition : public CObjectDefinition {
public:
    // borrowed: blob points into memory that outlives the definition; else
    // the bytes are copied (ok reports whether that succeeded).
    CCompiledObjectDefinition(const CString& baseTag, CCompiledStringPool& pool, const uint8_t* blob, int32_t size,
                              bool borrowed, bool& ok);
    ~CCompiledObjectDefinition() override;

    CError* applyAttributes(CObject& target) const override;
    CError* buildChildren(CObject& target) const override;

    const uint8_t* blob() const { return m_blob; }
    int32_t blobSize() const { return m_blobSize; }
    bool isBorrowed() const { return m_borrowed; }

private:
    CDataBlock m_copy;
    bool m_borrowed;
    const uint8_t* m_blob;
    int32_t m_blobSize;
    CCompiledStringPool& m_pool;
};

} // namespace zul
