#pragma once

#include <cstdint>

namespace zul {

class CError;
class CString;

// Checks the records of a compiled object tree before anything is built from
// them, so that a damaged or hostile resource is refused whole: every count
// must match the bytes that follow, every string index must lie in the pool,
// every template blob must hold exactly one complete record of kind 0, and
// no bytes may follow the root record.
class CCompiledTreeValidator {
public:
    // Deepest nesting of records (children and template blobs) accepted. Real
    // descriptions stay far below; the bound keeps the recursive builder off
    // the end of the stack.
    static constexpr int kMaxDepth = 256;

    // records: from the root record to the end of the resource. name names
    // the resource in the report.
    static CError* validate(const uint8_t* records, int64_t size, uint32_t stringCount, const CString& name);
    // A template blob on its own (its first record begins at blob).
    static CError* validateBlob(const uint8_t* blob, int64_t size, uint32_t stringCount, const CString& name);
};

} // namespace zul
