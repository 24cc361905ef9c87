#pragma once

namespace zul {

// The system's application-data folders, where settings live that outlive one
// run of the host.
class CKnownFolders {
public:
    enum class Folder {
        userAppData,  // the user's roaming application data
        commonAppData // the application data shared by all users
    };

    // Room a caller gives for a path (the system's MAX_PATH).
    static constexpr int kPathCapacity = 260;

    // The folder's path as zero-terminated 16-bit units, without a trailing
    // separator; false when the system has no such folder. capacity is at
    // least kPathCapacity. The native test platform has none: tests name
    // their own roots, so that no test touches a real user folder.
    static bool path(Folder folder, char16_t* buffer, int capacity);
};

} // namespace zul
