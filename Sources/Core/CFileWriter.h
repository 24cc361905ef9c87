#pragma once

#include "Core/Allocator.h"
#include "Core/CPosOutputStream.h"
#include "Core/CString.h"
#include "Platform/CFileHandle.h"

namespace zul {

// Writes a file on disk; every write is one system write, nothing is
// buffered. Failures carry the path as given to open and the system's error
// code.
class CFileWriter : public CPosOutputStream, public CBlockAllocated {
public:
    CFileWriter() = default;
    CFileWriter(const CFileWriter&) = delete;
    CFileWriter& operator=(const CFileWriter&) = delete;
    // Closes; a close error is logged.
    ~CFileWriter() override;

    // Rewriting (append false) truncates an existing file; appending keeps it
    // and moves to its end. Flag bit 0 or 1 opens the file exclusively.
    CError* open(const CString& path, int flags, bool append);
    // Does nothing on a closed writer.
    CError* close();
    bool isOpen() const { return m_file.isOpen(); }
    const CString& path() const { return m_path; }

    // A path beside path that this thread alone writes: path, ".~", the
    // thread's id and the suffix (a ".tmp" file that is to replace path once
    // complete, say). Unique among the writers that may run at once: thread
    // ids are unique across the processes of a machine (two hosts may share
    // a store or a folder).
    static CString sidePath(const CString& path, const char* suffix);

    CError* write(const void* data, int32_t count) override;
    CError* getPosition(int64_t& position) override;
    CError* setPosition(int64_t position) override;
    CError* getSize(int64_t& size) override;

private:
    CFileHandle m_file;
    CString m_path;
};

} // namespace zul
