#include "Platform/CShell.h"

#include "Platform/Posix/CStandInShell.h"

namespace zul {

std::vector<std::u16string>& CStandInShell::openedAddresses()
{
    static std::vector<std::u16string> addresses;
    return addresses;
}

void CShell::openAddress(const char16_t* address)
{
    CStandInShell::openedAddresses().emplace_back(address);
}

} // namespace zul
