/*
 * A definition reads its attributes in init and hands the failure flag to each process that
 * newProcess makes. Resets and disconnections go into one static list, so their order across
 * stages can be checked. registerTestStage must run before a tree that uses test:stage is built.
 */
#include "TestStage.h"

#include "Core/CCreatorRegistry.h"
#include "Core/CError.h"
#include "Core/CObject.h"
#include "Core/Object/ObjectTestSupport.h"

#include <gtest/gtest.h>

namespace zul::test {

bool TestStageProcess::failInits = false;
std::vector<std::string> TestStageProcess::calls;

std::string TestStageProcess::ownName() const
{
    return fullName() ? textOf(*fullName()) : std::string();
}

CError* TestStageProcess::init()
{
    // Either flag suffices: m_failInit is fixed per definition, while failInits hits every stage
    // initialised while it is set.
    if (m_failInit || failInits)
        return ZUL_ERROR(fullName() ? *fullName() : CString(),
                         "@zulstr_Test_TestStage_init_Fails The stage cannot be made.");
    return CModNode::init();
}

void TestStageProcess::reset()
{
    calls.push_back("reset " + ownName());
    CModNode::reset();
}

void TestStageProcess::disconnectAll()
{
    calls.push_back("disconnect " + ownName());
    CModNode::disconnectAll();
}

CError* CTestStageDef::init()
{
    if (CError* error = CAudioProcessDefBase::init())
        return ZUL_ERROR_PASS(error, fullName());
    m_failInit = getAttrBool(CString("fail-init"), false);
    m_makeProcess = getAttrBool(CString("make-process"), true);
    return nullptr;
}

CAudioProcessBase* CTestStageDef::newProcess()
{
    return m_makeProcess ? new TestStageProcess(m_failInit) : nullptr;
}

namespace {

const CCreatorRecord kTestCreators[] = {
    ZUL_CREATOR("test:stage", CTestStageDef),
    ZUL_CREATOR_TABLE_END,
};

} // namespace

void registerTestStage()
{
    // The fixture's SetUp calls this for each test, so the static flag keeps the table from being
    // registered again.
    static bool registered = false;
    if (!registered) {
        registered = true;
        EXPECT_EQ(messageOf(CCreatorRegistry::registerTable(kTestCreators)), "");
    }
}

} // namespace zul::test
