#pragma once

#include <string>
#include <vector>

namespace zul {

// The native build's shell: the addresses it was asked to open, in order.
class CStandInShell {
public:
    static std::vector<std::u16string>& openedAddresses();
};

} // namespace zul
