#pragma once

namespace zul {

// The shell's "open" verb for web addresses. In the product this is
// ShellExecuteW; the native build records the addresses (CStandInShell) and
// never starts a program.
class CShell {
public:
    // Hands the address to the user's browser without waiting; the outcome is
    // not reported.
    static void openAddress(const char16_t* address);
};

} // namespace zul
