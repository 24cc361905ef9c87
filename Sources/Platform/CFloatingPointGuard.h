#pragma once

namespace zul {

// Brackets every entry from the host or the system (window procedures
// included): the framework's arithmetic runs with all floating-point
// exceptions masked, round to nearest and, on 32-bit x86, 53-bit precision;
// the caller's control word is put back on leaving when it differed.
class CFloatingPointGuard {
public:
    CFloatingPointGuard();
    ~CFloatingPointGuard();
    CFloatingPointGuard(const CFloatingPointGuard&) = delete;
    CFloatingPointGuard& operator=(const CFloatingPointGuard&) = delete;

private:
    unsigned m_callerWord;
    bool m_restore;
};

} // namespace zul
