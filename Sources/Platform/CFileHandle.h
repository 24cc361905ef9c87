#pragma once

#include <cstdint>

namespace zul {

// One open file with the semantics of the Win32 file calls. Every operation
// returns 0 on success or the Win32 error code of the failure (what
// GetLastError reports), so that callers word their messages the same way on
// every platform. The POSIX form exists for the native tests and maps errno
// onto the Win32 codes the callers meet.
class CFileHandle {
public:
    enum class Mode {
        read,    // an existing file, read only
        rewrite, // created, or truncated when it exists
        append   // created when missing, kept when it exists
    };
    enum class Origin { begin, current, end };

    // Win32 error codes that the callers and tests name.
    static constexpr uint32_t kFileNotFound = 2;
    static constexpr uint32_t kPathNotFound = 3;
    static constexpr uint32_t kAccessDenied = 5;
    static constexpr uint32_t kInvalidHandle = 6;
    static constexpr uint32_t kInvalidParameter = 87;
    static constexpr uint32_t kNegativeSeek = 131;

    CFileHandle() = default;
    CFileHandle(const CFileHandle&) = delete;
    CFileHandle& operator=(const CFileHandle&) = delete;
    // Closes without reporting; owners that care call close() first.
    ~CFileHandle();

    // path: zero-terminated 16-bit units with '/' or '\' as separators.
    // exclusive: no other handle may open the file meanwhile (Win32 only).
    // Otherwise others may read and write it, and while it is open for
    // reading it may be renamed, replaced or deleted.
    uint32_t open(const char16_t* path, Mode mode, bool exclusive);
    bool isOpen() const { return m_handle != kInvalid; }
    // Marks the handle closed before the system call, so a failed close is
    // never retried. Closing a closed handle succeeds.
    uint32_t close();

    // A short count with success means the end of the file was reached.
    uint32_t read(void* buffer, uint32_t count, uint32_t& done);
    uint32_t write(const void* data, uint32_t count, uint32_t& done);
    // Moves the file pointer; position receives the new absolute position.
    uint32_t seek(int64_t distance, Origin origin, int64_t& position);
    uint32_t size(int64_t& size);

private:
    static constexpr intptr_t kInvalid = -1; // INVALID_HANDLE_VALUE or no descriptor
    intptr_t m_handle = kInvalid;
};

} // namespace zul
