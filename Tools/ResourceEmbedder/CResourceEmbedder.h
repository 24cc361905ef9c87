#pragma once

#include "Core/CMemoryWriteBuffer.h"
#include "Core/CString.h"

namespace zul {

// Generates the C++ source of an embedded resource table: one constant array
// per file holding its u32 little-endian byte count and its bytes, and the
// table of {record, name} entries that CResourceIndex::addTable takes, ended
// by a null entry. A matching header declares the table.
class CResourceEmbedder {
public:
    explicit CResourceEmbedder(const CString& symbol) : m_symbol(symbol) {}

    // Adds the file's bytes under the resource name.
    CError* add(const CString& name, const CString& path);
    // Writes <base>.cpp and <base>.h (sourcePath names the .cpp).
    CError* write(const CString& sourcePath);

    static bool isIdentifier(const char* text);

private:
    CError* text(CMemoryWriteBuffer& out, const char* text);
    CError* writeFile(const CString& path, const CMemoryWriteBuffer& contents);

    CString m_symbol;
    CMemoryWriteBuffer m_arrays;
    CMemoryWriteBuffer m_entries;
    int m_count = 0;
};

} // namespace zul
