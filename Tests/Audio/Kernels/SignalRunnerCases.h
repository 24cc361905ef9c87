#pragma once

#include "Audio/FFT/Primitives/CSignalRunners.h"

#include <string>
#include <vector>

namespace zul::test {

// Every runner this machine has for the family, narrowest (the plain one,
// where the family has it) first: the first is the reference the others
// must match to the bit.
inline std::vector<CSignalRunners::Runner> runnersOf(CSignalRunners::Family family)
{
    std::vector<CSignalRunners::Runner> runners;
    for (int r = CSignalRunners::kPlain; r < CSignalRunners::kRunnerCount; ++r)
        if (CSignalRunners::has(family, CSignalRunners::Runner(r)))
            runners.push_back(CSignalRunners::Runner(r));
    return runners;
}

// The family runs on one runner while this lives, on its best one after.
class ForcedRunner {
public:
    ForcedRunner(CSignalRunners::Family family, CSignalRunners::Runner runner) : m_family(family)
    {
        m_forced = CSignalRunners::force(family, runner);
    }
    ~ForcedRunner() { CSignalRunners::release(m_family); }
    ForcedRunner(const ForcedRunner&) = delete;
    ForcedRunner& operator=(const ForcedRunner&) = delete;
    // False when the machine has no such runner for the family (the best one then runs).
    bool forced() const { return m_forced; }

private:
    CSignalRunners::Family m_family;
    bool m_forced = false;
};

inline std::string runnerName(CSignalRunners::Runner runner)
{
    return CSignalRunners::runnerName(runner);
}

} // namespace zul::test
