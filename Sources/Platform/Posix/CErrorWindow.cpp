#include "Platform/CErrorWindow.h"

#include "Platform/Posix/CPosixPath.h"

#include <cstdio>

namespace zul {

// No windows natively: the message goes to the standard error stream.
void CErrorWindow::show(const char16_t* title, const char16_t* intro, const char16_t* details, uint32_t)
{
    std::fprintf(stderr, "%s\n%s\n%s\n", CPosixPath::utf8(title).c_str(), CPosixPath::utf8(intro).c_str(),
                 CPosixPath::utf8(details).c_str());
}

} // namespace zul
