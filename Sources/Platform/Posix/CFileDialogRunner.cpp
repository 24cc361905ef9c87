#include "Platform/CFileDialogRunner.h"

#include "Platform/Posix/CStandInFileDialogs.h"

namespace zul {

WindowHandle CFileDialogRunner::createOwnerWindow(const char16_t* className, int32_t x, int32_t y)
{
    WindowHandle window = CWindowSystem::createHiddenWindow(className);
    if (window)
        CStandInFileDialogs::instance().recordOwner(x, y);
    return window;
}

std::vector<std::u16string> CFileDialogRunner::run(const FileDialogSpec& spec)
{
    return CStandInFileDialogs::instance().run(spec);
}

bool CFileDialogRunner::cancelDialogOf(WindowHandle)
{
    // The stand-in's dialogs answer at once and are never open.
    return false;
}

} // namespace zul
