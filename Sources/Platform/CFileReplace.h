#pragma once

#include <cstdint>

namespace zul {

// Puts a completely written file in the place of another in one step, so that
// a crash or a full disk in the middle of writing never leaves a truncated
// file where the old one was: whoever opens the target sees the old file or
// the new one. Paths are zero-terminated 16-bit units ('/' or '\'). Results
// are 0 or the Win32 error code of the failure.
class CFileReplace {
public:
    // Flushes written to the disk, then renames it to target, replacing an
    // existing target. On failure both files stay as they were.
    static uint32_t replace(const char16_t* written, const char16_t* target);
    // Deletes a file (a temporary file that could not be put in place).
    static uint32_t remove(const char16_t* path);
};

} // namespace zul
