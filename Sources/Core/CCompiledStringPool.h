#pragma once

#include "Core/Allocator.h"
#include "Core/CString.h"

#include <cstdint>

namespace zul {

class CError;

// The decoded strings of one compiled object tree, shared by the build and by
// every template definition made from it; freed with the last reference.
//
// Resource layout: u32 N, u32 S, then S pool bytes (N u32 offsets counted
// from the first offset, then zero-terminated UTF-8 texts), then the records.
class CCompiledStringPool : public CBlockAllocated {
public:
    // Indices are u16, so no pool holds more.
    static constexpr uint32_t kMaxStrings = 65536;

    // Checks the header and the pool and decodes every string; on success
    // pool holds one reference and recordsOffset the root record's offset.
    static CError* create(const uint8_t* data, int64_t size, const CString& name, CCompiledStringPool*& pool,
                          int64_t& recordsOffset);

    void addReference() { ++m_references; }
    void release();

    int32_t count() const { return m_count; }
    // index must be below count (the records were validated against it).
    const CString& string(uint32_t index) const { return m_strings[index]; }

private:
    CCompiledStringPool() = default;
    ~CCompiledStringPool();
    CCompiledStringPool(const CCompiledStringPool&) = delete;
    CCompiledStringPool& operator=(const CCompiledStringPool&) = delete;

    int32_t m_references = 1;
    // One block holds every string side by side: a build reads them all,
    // most of them many times, and one block is one allocation instead of
    // thousands.
    int32_t m_count = 0;
    CString* m_strings = nullptr;
};

} // namespace zul
