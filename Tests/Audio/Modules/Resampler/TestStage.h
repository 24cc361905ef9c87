#pragma once

#include "Audio/Processes/CAudioProcessDefBase.h"
#include "Audio/Processes/CModNode.h"

#include <string>
#include <vector>

namespace zul::test {

// A stage that passes its input on unchanged (a node), and notes its resets
// and disconnections in one list shared by all stages. Its init fails when
// the definition says so or while failInits is set.
class TestStageProcess : public CModNode {
public:
    explicit TestStageProcess(bool failInit) : m_failInit(failInit) {}

    CError* init() override;
    void reset() override;
    void disconnectAll() override;

    static bool failInits;
    static std::vector<std::string> calls;

private:
    std::string ownName() const;

    bool m_failInit;
};

// test:stage, with "fail-init" and "make-process" (false: a definition of
// which no process can be made).
class CTestStageDef : public CAudioProcessDefBase {
public:
    CError* init() override;
    CAudioProcessBase* newProcess() override;

private:
    bool m_failInit = false;
    bool m_makeProcess = true;
};

// Registers test:stage once per test program.
void registerTestStage();

} // namespace zul::test
