#pragma once

namespace zul {

// Folder tests and creation. Paths are zero-terminated 16-bit units; '/' and
// '\' both separate. The current directory is never touched, so the host's
// relative paths stay valid while these run.
class CFolders {
public:
    // True when a folder (not a file) exists at the path.
    static bool exists(const char16_t* path);
    // Creates one folder whose parent exists; false when that fails.
    static bool create(const char16_t* path);
};

} // namespace zul
