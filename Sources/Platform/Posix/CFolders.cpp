#include "Platform/CFolders.h"

#include "Platform/Posix/CPosixPath.h"

#include <sys/stat.h>

namespace zul {

bool CFolders::exists(const char16_t* path)
{
    struct stat info;
    return stat(CPosixPath::path(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool CFolders::create(const char16_t* path)
{
    return mkdir(CPosixPath::path(path).c_str(), 0777) == 0;
}

} // namespace zul
