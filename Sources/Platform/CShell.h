#pragma once

namespace zul {

// The shell's "open" verb for web addresses. In the product this is
// ShellExecuteW, run on a short-lived thread of its own so that the calling
// (editor) thread never waits for the browser; the native build records the
// addresses (CStandInShell) and never starts a program.
class CShell {
public:
    // Hands the address to the user's browser without waiting; the outcome is
    // not reported.
    static void openAddress(const char16_t* address);
};

} // namespace zul
