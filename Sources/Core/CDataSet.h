#pragma once

#include <cstdint>

namespace zul {

class CDataBlock;
class CError;
class CInputStream;
class COutputStream;
class CString;

// Base of the binary data objects loaded from embedded resources or files
// (image sets, fonts, palettes, brush sets, spectrum snapshots). Each names
// its type with a four-character code and reads and writes its own format,
// which by convention begins with a u32 format version (1).
class CDataSet {
public:
    virtual ~CDataSet() = default;

    virtual uint32_t getTypeCode() const = 0;
    // Replaces the content with the one read from input.
    virtual CError* load(CInputStream& input) = 0;
    virtual CError* save(COutputStream& output) = 0;

    // An embedded resource of that name, else the file of that name.
    CError* loadFromResource(const CString& name);
    // Reads the block's bytes; the block is not changed.
    CError* loadFromBlock(const CDataBlock& block);
    // Replaces the block's contents only when save succeeded.
    CError* saveToBlock(CDataBlock& block);
};

} // namespace zul
