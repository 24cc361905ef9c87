#pragma once

#include <cstdint>

namespace zul {

class CDataBlock;
class CError;
class CString;

// A static spectrum file ("csf"): exactly one compressed data block 'aspc'
// around a snapshot image of CSpectrumData.
class CSpectrumFile {
public:
    // The image of the file's block, read only when it is a whole, valid
    // snapshot: a file from elsewhere never reaches a parameter (and so a
    // preset) unchecked. image is left as it was on failure.
    static CError* read(const CString& path, CDataBlock& image);
    // Writes the image to a file of its own next to path, which replaces the
    // file at path only once complete: a failed save keeps the older file.
    static CError* write(const CString& path, const CDataBlock& image);
};

} // namespace zul
