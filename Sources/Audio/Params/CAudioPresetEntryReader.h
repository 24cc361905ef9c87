#pragma once

#include <cstdint>

namespace zul {

class CDataBlock;
class CError;
class CInputStream;
class CString;

// Reads the stored bytes of one preset entry as a preset form is read, so
// that a reader who knows what the entry names can keep less of it than the
// form holds (a state chunk keeps each member to its definition's shape).
class CAudioPresetEntryReader {
public:
    virtual ~CAudioPresetEntryReader() = default;
    // Reads exactly size bytes, the entry named key, from stream; data gets
    // what the preset keeps, and keep says whether it keeps the entry.
    virtual CError* readEntry(const CString& key, CInputStream& stream, uint32_t size, CDataBlock& data,
                              bool& keep) = 0;
};

} // namespace zul
