#include "Platform/CKnownFolders.h"

namespace zul {

// The test platform answers like a system without application-data folders;
// tests that need them set their own roots.
bool CKnownFolders::path(Folder, char16_t* buffer, int capacity)
{
    if (capacity > 0)
        buffer[0] = 0;
    return false;
}

} // namespace zul
