#pragma once

#include "Audio/Processes/CAudioProcessBase.h"
#include "Audio/Processes/CAudioProcessDefBase.h"
#include "Audio/Processes/CAudioProcessParamRef.h"

#include <cstdint>

namespace zul::test {

// A process that writes gain × (port 0 + port 1) per channel index, the gain
// taken from the parameter of allocation 0 when the definition has one. It
// counts what it processed (its state) and its live instances.
class TestGainProcess : public CAudioProcessBase {
public:
    TestGainProcess(double gain, bool failInit);
    ~TestGainProcess() override;

    CError* init() override;
    void bindParams() override;
    void prepare() override;
    void processBlock() override;

    double currentGain() const;

    static int32_t liveCount;

    double gain;
    bool failInit;
    int64_t samplesProcessed = 0;
    const CAudioProcessParamRef* gainView = nullptr;
    const CAudioProcessParamRef* secondView = nullptr;
    uint32_t gainFlags = 0;
    uint32_t secondFlags = 0;
};

// test:gain, with the attributes "gain" (default 1) and "fail-init".
class CTestGainDef : public CAudioProcessDefBase {
public:
    CError* init() override;
    CAudioProcessBase* newProcess() override;

private:
    double m_gain = 1.0;
    bool m_failInit = false;
};

// Registers test:gain once per test program.
void registerTestGain();

} // namespace zul::test
