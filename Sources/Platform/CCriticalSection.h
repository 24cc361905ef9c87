#pragma once

#include <cstdint>

namespace zul {

// A lock that the owning thread may take again (each enter needs a leave).
// Win32: a critical section with a spin count of 4000. POSIX: a recursive
// mutex (the test platform).
class CCriticalSection {
public:
    static constexpr uint32_t kSpinCount = 4000;

    CCriticalSection();
    ~CCriticalSection();
    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;

    void enter();
    void leave();
    // Takes the lock without waiting; true when it is now held.
    bool tryEnter();

    // Holds a critical section for the scope.
    class CLock {
    public:
        explicit CLock(CCriticalSection& section) : m_section(section) { m_section.enter(); }
        ~CLock() { m_section.leave(); }
        CLock(const CLock&) = delete;
        CLock& operator=(const CLock&) = delete;

    private:
        CCriticalSection& m_section;
    };

private:
    // Room for the system's lock object; its size is checked where it is built.
    alignas(8) unsigned char m_storage[64];
};

} // namespace zul
