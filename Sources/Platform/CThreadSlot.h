#pragma once

namespace zul {

// One pointer of each thread's own, in a slot of the system's taken when the
// object is made and given back when it goes. The library is loaded and
// unloaded many times in one host process (a plug-in scan, a project reload):
// the compiler's thread_local takes a slot of its own on first use and never
// gives it back, one more each load; a slot held by a global object goes with
// the library. Without a slot (the system had none left) get gives null and
// set keeps nothing.
// Win32: TlsAlloc. POSIX (the test platform, loaded once): an entry of a
// thread_local table.
class CThreadSlot {
public:
    CThreadSlot();
    ~CThreadSlot();
    CThreadSlot(const CThreadSlot&) = delete;
    CThreadSlot& operator=(const CThreadSlot&) = delete;

    void* get() const;
    void set(void* value);

private:
    unsigned long m_index;
    bool m_held;
};

} // namespace zul
