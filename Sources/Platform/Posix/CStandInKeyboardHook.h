#pragma once

#include "Platform/CKeyboardHook.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace zul {

// The native stand-in of the system's keyboard hooks: at most one hook is
// installed (the product's record never holds two), its installation can be
// made to fail, and a test hands keys to it as the system would.
class CStandInKeyboardHook {
public:
    struct Key {
        int code = 0;
        uintptr_t wParam = 0;
        intptr_t lParam = 0;
    };

    static CStandInKeyboardHook& instance();

    // The next installation fails (the system's null handle).
    void failNextInstall();
    // Hands a key to the installed hook and returns its result; without a
    // hook, or from the hook's own passing on, the key reaches the next hook
    // (recorded in passedOn) and 0 is returned.
    intptr_t deliver(int code, uintptr_t wParam, intptr_t lParam);
    void reset();

    std::mutex lock;
    std::vector<Key> passedOn;
    int installs = 0;
    int removals = 0;
    bool isHookInstalled = false;
    bool failInstall = false;
};

} // namespace zul
