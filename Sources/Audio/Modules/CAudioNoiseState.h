#pragma once

#include <cstdint>

namespace zul {

class CAudioModule;
class CTRVEKContext;

// The 32-bit state of a module's noise generator, kept in a buffer slot of
// the kernel context that the noise kernels advance.
class CAudioNoiseState {
public:
    CAudioNoiseState() = default;
    ~CAudioNoiseState() { drop(); }
    CAudioNoiseState(const CAudioNoiseState&) = delete;
    CAudioNoiseState& operator=(const CAudioNoiseState&) = delete;

    bool isHeld() const { return m_slot >= 0; }
    // The state's buffer handle, -1 when none is held.
    int32_t slot() const { return m_slot; }
    // Takes a state with the next seed when none is held.
    void ensure(CTRVEKContext& context);
    // Drops a held state and takes a new one with the next seed.
    void reseed(CTRVEKContext& context);
    void drop();
    // Output k of the module becomes n samples of anti-denormal noise of
    // plus or minus 1e-11 from the generator, which advances.
    void submitNoise(CAudioModule& module, int32_t k, int32_t n) const;

private:
    CTRVEKContext* m_context = nullptr;
    int32_t m_slot = -1;
};

} // namespace zul
