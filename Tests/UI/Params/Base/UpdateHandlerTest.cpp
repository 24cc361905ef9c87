#include "UI/Params/Base/UIParamsTestSupport.h"

namespace zul::uiparams_test {

namespace {

using Attrs = std::vector<std::pair<const char*, std::string>>;

// An owner in registry mode once it registers names, over a gain bridge
// "ui.gain-bridge" (active, six elements) and an idle one "ui.idle-bridge".
class UpdateHandler : public UIParamsTest {
protected:
    void SetUp() override
    {
        UIParamsTest::SetUp();
        owner = built<CTestParamOwner>(ui, "test:param-owner", "owner");
        ASSERT_NE(owner, nullptr);
        gain = makeBridge("gain-bridge");
        sendInfo(gain->listenerId(), ParamDesc());
        sendValues(gain->listenerId(), 0, 0, {1, 2, 3, 4, 5, 6}, true);
        idle = makeBridge("idle-bridge");
    }

    CUIParam* param(const char* name, const Attrs& attrs) { return built<CUIParam>(owner, "ui:ui-param", name, attrs); }

    CTestParamOwner* owner = nullptr;
    CParamBridgeAudio* gain = nullptr;
    CParamBridgeAudio* idle = nullptr;
};

} // namespace

// Without registered names every report goes to the owner's hooks, for any
// parameter.
TEST_F(UpdateHandler, withoutNamesEveryReportReachesTheHooks)
{
    param("a", {{"bridge", "ui.gain-bridge"}});
    param("b", {{"bridge", "ui.idle-bridge"}});
    EXPECT_EQ(owner->calls, (std::vector<std::string>{"register a", "activate a", "update a 0 0", "register b",
                                                      "deactivate b", "update b 0 0"}));
    EXPECT_EQ(owner->disabledWrites, 0);
}

// Registered names are matched by full name as the parameters register; the
// owner hears changes, with the registered id, only while every one is
// present and active, and is disabled meanwhile.
TEST_F(UpdateHandler, registeredParametersReportByIdOnceAllAreActive)
{
    EXPECT_EQ(owner->registerUIParamName(CString(".a")), 0);
    EXPECT_EQ(owner->registerUIParamName(CString(".b")), 1);
    CUIParam* b = param("b", {{"bridge", "ui.gain-bridge"}});
    EXPECT_EQ(owner->registry().find(1)->value.param, b);
    EXPECT_FALSE(owner->isUIParamsActive());
    EXPECT_TRUE(owner->disabled);
    sendValues(gain->listenerId(), 0, 2, {7, 8, 9}, false);
    EXPECT_TRUE(owner->calls.empty());
    CUIParam* a = param("a", {{"bridge", "ui.gain-bridge"}});
    EXPECT_EQ(owner->registry().find(0)->value.param, a);
    EXPECT_TRUE(owner->isUIParamsActive());
    EXPECT_FALSE(owner->disabled);
    owner->calls.clear();
    sendValues(gain->listenerId(), 0, 2, {7, 8, 9}, false);
    EXPECT_EQ(owner->calls, (std::vector<std::string>{"registered b 2 3 id 1", "registered a 2 3 id 0"}));
}

// A view owner is disabled while a registered parameter is inactive and
// enabled when the last one becomes active; missing ones count unless
// allowed; a name registered twice leaves its second entry missing.
TEST_F(UpdateHandler, theOwnerIsDisabledWhileAParameterIsMissingOrInactive)
{
    owner->registerUIParamName(CString(".a"));
    owner->registerUIParamName(CString(".a"));
    owner->registerUIParamName(CString(".late"));
    param("a", {{"bridge", "ui.idle-bridge"}});
    EXPECT_TRUE(owner->disabled);
    sendInfo(idle->listenerId(), ParamDesc());
    EXPECT_TRUE(owner->registry().find(0)->value.param->isActive());
    EXPECT_EQ(owner->registry().find(1)->value.param, nullptr);
    EXPECT_FALSE(owner->isUIParamsActive());
    EXPECT_TRUE(owner->disabled);
    owner->setPolicy(true, true, true, false);
    ASSERT_EQ(firstLine(owner->checkUIParamActivity()), "");
    EXPECT_TRUE(owner->isUIParamsActive());
    EXPECT_FALSE(owner->disabled);
    owner->setPolicy(false, false, false, false);
    const int writes = owner->disabledWrites;
    ASSERT_EQ(firstLine(owner->checkUIParamActivity()), "");
    EXPECT_FALSE(owner->isUIParamsActive());
    EXPECT_EQ(owner->disabledWrites, writes);
}

// The trace names what it matched and what it did not, and an inactive
// parameter by its bridge, or by itself when it has none.
TEST_F(UpdateHandler, theTraceNamesUnmatchedAndInactiveParameters)
{
    owner->setPolicy(true, true, false, true);
    owner->registerUIParamName(CString(".a"));
    owner->registerUIParamName(CString(".b"));
    param("stranger", {{"bridge", "ui.gain-bridge"}});
    EXPECT_TRUE(log->contains("performRegisterUIParam NOT HANDLED ui.owner.stranger"));
    EXPECT_TRUE(log->contains("registerUIParam 1 .b"));
    param("a", {{"bridge", "ui.idle-bridge"}});
    EXPECT_TRUE(log->contains("param ui.idle-bridge is inactive"));
    param("b", {});
    sendInfo(idle->listenerId(), ParamDesc());
    EXPECT_TRUE(log->contains("param ui.owner.b is inactive"));
    EXPECT_TRUE(log->contains("checkUIParamActivity active=0 disable=1"));
    owner->setPolicy(true, true, false, false);
    log->lines.clear();
    param("quiet", {});
    EXPECT_FALSE(log->contains("NOT HANDLED"));
    EXPECT_FALSE(log->contains("checkUIParamActivity"));
}

// A parameter that turns active while the handler walks its entries reports
// back into the walk: the walk takes the new state in and the owner's
// disabled state is written once.
TEST_F(UpdateHandler, anActivityReportInsideTheWalkIsFoldedIntoIt)
{
    owner->registerUIParamName(CString(".a"));
    owner->registerUIParamName(CString(".b"));
    CUIParam* a = param("a", {{"bridge", "ui.gain-bridge"}, {"element", "-1"}});
    param("b", {{"bridge", "ui.gain-bridge"}});
    ASSERT_TRUE(owner->disabled);
    const int writes = owner->disabledWrites;
    owner->calls.clear();
    ASSERT_EQ(firstLine(a->setAttrString(CString("element"), CString("0"), true)), "");
    EXPECT_TRUE(a->isActive());
    EXPECT_FALSE(owner->disabled);
    EXPECT_EQ(owner->disabledWrites, writes + 1);
    EXPECT_EQ(owner->calls, std::vector<std::string>{"registered a 0 0 id 0"});
}

} // namespace zul::uiparams_test
