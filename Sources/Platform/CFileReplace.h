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
    //
    // A target that another process has open for reading (with delete
    // sharing) cannot be replaced by a rename on every Windows version; it can
    // be renamed, though, so it is moved to aside first, written takes its
    // name and the old file is deleted (gone once its last reader closes it).
    // aside: a path in the target's folder that no other writer uses.
    static uint32_t replace(const char16_t* written, const char16_t* target, const char16_t* aside);
    // Deletes a file (a temporary file that could not be put in place).
    static uint32_t remove(const char16_t* path);
};

} // namespace zul
