#include "Platform/CKnownFolders.h"

#include <windows.h>

#include <shlobj.h>

namespace zul {

bool CKnownFolders::path(Folder folder, char16_t* buffer, int capacity)
{
    if (capacity < MAX_PATH)
        return false;
    const int id = folder == Folder::userAppData ? CSIDL_APPDATA : CSIDL_COMMON_APPDATA;
    return SUCCEEDED(SHGetFolderPathW(nullptr, id, nullptr, SHGFP_TYPE_CURRENT, reinterpret_cast<LPWSTR>(buffer)));
}

} // namespace zul
