#include "Platform/CModuleFile.h"

#include <climits>
#include <unistd.h>

namespace zul {

// The test platform links everything into the test program, so the module is
// the running executable.
int CModuleFile::fileName(void*, char16_t* buffer, int capacity)
{
    char path[PATH_MAX];
    const ssize_t bytes = readlink("/proc/self/exe", path, sizeof path);
    if (bytes <= 0 || capacity <= 0)
        return -1;
    // Paths of the test machines are ASCII; other bytes are kept as units.
    if (bytes >= capacity)
        return -1;
    for (ssize_t i = 0; i < bytes; ++i)
        buffer[i] = static_cast<unsigned char>(path[i]);
    buffer[bytes] = 0;
    return static_cast<int>(bytes);
}

} // namespace zul
