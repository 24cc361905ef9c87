#pragma once

#include "Audio/Processes/CAudioModule.h"
#include "Audio/Processes/CAudioModuleDef.h"
#include "Audio/Processes/CAudioProcessTerminal.h"

#include <cstdint>
#include <vector>

namespace zul::test {

// A module that passes its channels on by reference and counts what the
// terminal asks of it. It registers the keys of registeredKeys. Where key 0
// has a value other than one it scales its input by it instead, and key 1
// is a latency in samples that it announces (without delaying anything).
class ProbeModule : public CAudioModule {
public:
    static constexpr int32_t kValues = 4;

    ProbeModule() { ++constructed; }
    ~ProbeModule() override { ++destroyed; }

    void regParams() override;
    void update();
    void configure() { ++configures; }
    void submitJobs(int32_t n);

    static std::vector<int32_t> registeredKeys;
    static int32_t constructed;
    static int32_t destroyed;

    CAudioModuleValue values[kValues];
    double scale = 1.0;
    int32_t updates = 0;
    int32_t fullUpdates = 0;
    int32_t configures = 0;
    std::vector<bool> changedAtLastUpdate;
};

class ProbeTerminal : public CAudioProcessTerminal<ProbeModule> {};

// test:module-probe.
class ProbeDef : public CAudioModuleDef {
public:
    CAudioProcessBase* newProcess() override { return new ProbeTerminal; }
};

} // namespace zul::test
