#pragma once

#include "Core/Allocator.h"
#include "Core/CPosInputStream.h"
#include "Core/CString.h"
#include "Platform/CFileHandle.h"

namespace zul {

// Reads a file on disk, unbuffered. Failures carry the path as given to open
// and the system's error code.
class CFileReader : public CPosInputStream, public CBlockAllocated {
public:
    CFileReader() = default;
    CFileReader(const CFileReader&) = delete;
    CFileReader& operator=(const CFileReader&) = delete;
    // Closes; a close error is logged.
    ~CFileReader() override;

    // Opens an existing file; flag bit 0 or 1 opens it exclusively.
    CError* open(const CString& path, int flags);
    // Does nothing on a closed reader.
    CError* close();
    bool isOpen() const { return m_file.isOpen(); }
    const CString& path() const { return m_path; }

    // Moving past the end of the file is not an error here.
    CError* consume(int32_t count) override;
    CError* read(void* buffer, int32_t count) override;
    // Stores the bytes read, 0 at the end of the file.
    CError* readStreamed(void* buffer, int32_t* count) override;
    CError* getPosition(int64_t& position) override;
    CError* setPosition(int64_t position) override;
    CError* getSize(int64_t& size) override;

    // The path in 16-bit characters with every '\' turned into '/'.
    static CString systemPath(const CString& path);

private:
    CFileHandle m_file;
    CString m_path;
};

} // namespace zul
