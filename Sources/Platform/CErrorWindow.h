#pragma once

#include <cstdint>

namespace zul {

// The last-resort message window: modal, top-most, with its own message loop
// on the calling thread. Never call it while the loader lock is held (inside
// the library's entry function): the loop would block the loader.
class CErrorWindow {
public:
    static constexpr const char16_t* kClassName = u"ErrorWindowClass";

    // Returns when the window is closed, or at once when it cannot be made.
    // autoCloseMs > 0 closes the window after that time; only tests use it.
    static void show(const char16_t* title, const char16_t* intro, const char16_t* details, uint32_t autoCloseMs = 0);
};

} // namespace zul
