#include "UI/Params/Base/UIParamsTestSupport.h"

#include "Core/CMemoryReader.h"
#include "UI/Params/CUIParamUndoGroup.h"

#include <algorithm>
#include <memory>

namespace zul::uiparams_test {

namespace {

CUIParamValue undoValue(double v)
{
    CUIParamValue result;
    result[0] = v;
    return result;
}

// Parameters P and Q (per group) and S (single group) under one owner, the
// client's groups named A, B and C, an undo group over the client.
class UndoGroup : public UIParamsTest {
protected:
    void SetUp() override
    {
        UIParamsTest::SetUp();
        sendGroupNames({"A", "B", "C"});
        owner = built<CTestParamOwner>(ui, "test:param-owner", "owner");
        p = param("P", false);
        q = param("Q", false);
        s = param("S", true);
        clearSent();
    }

    CUIParam* param(const char* name, bool singleGroup)
    {
        ParamDesc desc;
        desc.visualName = name;
        desc.singleGroup = singleGroup;
        const std::string bridgeName = std::string(name) + "-bridge";
        CParamBridgeAudio* bridge = makeBridge(bridgeName.c_str());
        sendInfo(bridge->listenerId(), desc);
        sendValues(bridge->listenerId(), 0, 0, {1, 2}, true, desc);
        return built<CUIParam>(owner, "ui:ui-param", name, {{"bridge", "ui." + bridgeName}});
    }

    // Each client message as "begin 0|1", "commit <text>", "cancel" or "values".
    std::vector<std::string> messages() const
    {
        std::vector<std::string> described;
        for (const Bytes& message : connector->sent) {
            const int32_t type = interface_test::typeOf(message);
            if (type == 0)
                described.push_back("begin " + std::to_string(mergeableFlag(message)));
            else if (type == 2)
                described.push_back("commit " + beginText(message));
            else
                described.push_back(type == 1 ? "cancel" : type == 7 ? "values" : std::to_string(type));
        }
        return described;
    }

    static int32_t mergeableFlag(const Bytes& message)
    {
        CMemoryReader reader(message.data(), static_cast<int32_t>(message.size()));
        int32_t field = 0;
        CString text;
        EXPECT_EQ(firstLine(reader.readInt(field)), "");
        EXPECT_EQ(firstLine(reader.readInt(field)), "");
        EXPECT_EQ(firstLine(reader.readString(text)), "");
        EXPECT_EQ(firstLine(reader.readInt(field)), "");
        return field;
    }

    CTestParamOwner* owner = nullptr;
    CUIParam* p = nullptr;
    CUIParam* q = nullptr;
    CUIParam* s = nullptr;
    CUIParamUndoGroup group;
};

} // namespace

// With nothing changed a commit cancels the waiting transaction; each end of
// a gesture opens the next one at once.
TEST_F(UndoGroup, aCommitWithoutChangesCancelsAndOpensTheNextTransaction)
{
    const int32_t first = group.init(client);
    EXPECT_EQ(messages(), std::vector<std::string>{"begin 0"});
    group.addParam(p);
    const int32_t second = group.commit(CString("Control point position change"));
    EXPECT_NE(first, second);
    EXPECT_EQ(messages(), (std::vector<std::string>{"begin 0", "cancel", "begin 0"}));
    EXPECT_EQ(group.transactionId(), second);
    EXPECT_EQ(group.paramCount(), 0);
}

// The text names what changed and the groups it changed in, each group once
// in name order; single-group parameters carry no group.
TEST_F(UndoGroup, theUndoTextNamesTheChangedParametersAndEveryGroup)
{
    struct Write {
        CUIParam* param;
        int32_t group;
    };
    struct Case {
        std::vector<CUIParam*> added;
        std::vector<Write> writes;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {{p, q}, {{p, 0}}, "", "commit P change (A)"},
        {{p, q}, {{p, 0}, {q, 0}}, "T", "commit T (A)"},
        {{p, q}, {{p, 0}, {q, 1}}, "T", "commit P change (A) (B)"},
        {{p, q}, {{p, 0}, {q, 0}, {p, 1}, {q, 1}}, "", "commit P change (A) (B)"},
        {{p, p}, {{p, 2}, {p, 2}}, "", "commit P change (C)"},
        {{s}, {{s, 0}}, "", "commit S change"},
        {{s, p}, {{s, 0}}, "", "commit S change (A)"},
        {{p}, {{p, 1}}, "", "commit P change (B)"},
    };
    group.init(client);
    for (const Case& c : cases) {
        for (CUIParam* added : c.added)
            group.addParam(added);
        for (const Write& write : c.writes)
            write.param->setValue(0, undoValue(double(write.group) + 0.5), write.group);
        clearSent();
        group.commit(CString(c.text));
        EXPECT_EQ(messages(), (std::vector<std::string>{c.expected, "begin 0"})) << c.expected;
    }
}

// A cancel drops the gesture whatever was sent and lets the bridges go.
TEST_F(UndoGroup, aCancelDropsTheGestureAndDetachesTheBridges)
{
    const int32_t transaction = group.init(client);
    group.addParam(p);
    auto* bridge = dynamic_cast<CParamBridgeAudio*>(p->bridge());
    EXPECT_EQ(bridge->transactionId(), transaction);
    p->setValue(0, undoValue(3.0), -1);
    EXPECT_EQ(readSentValues(sentOfType(7)[0]).transactionId, transaction);
    clearSent();
    group.cancel();
    EXPECT_EQ(messages(), (std::vector<std::string>{"cancel", "begin 0"}));
    EXPECT_EQ(bridge->transactionId(), -1);
}

// Mouse-wheel steps: one transaction opened per call, only the one opened
// before the step's change mergeable.
TEST_F(UndoGroup, wheelStepsOpenOneMergeableTransactionEach)
{
    group.init(client);
    for (int step = 0; step < 2; ++step) {
        group.commitContinuous();
        group.addParam(p);
        p->setValue(0, undoValue(step + 4.0), -1);
        group.commit(CString());
    }
    EXPECT_EQ(messages(),
              (std::vector<std::string>{"begin 0", "cancel", "begin 1", "values", "commit P change (A)", "begin 0",
                                        "cancel", "begin 1", "values", "commit P change (A)", "begin 0"}));
}

// At the owner's end the waiting transaction is cancelled once.
TEST_F(UndoGroup, closingCancelsTheWaitingTransaction)
{
    group.init(client);
    group.addParam(p);
    clearSent();
    group.close();
    group.close();
    EXPECT_EQ(messages(), std::vector<std::string>{"cancel"});
    EXPECT_EQ(p->bridge()->isChanged(), false);
    EXPECT_EQ(dynamic_cast<CParamBridgeAudio*>(p->bridge())->transactionId(), -1);
}

// An owner that never closes its undo group: the group's end cancels the
// waiting transaction. One that outlives the client sends nothing at its
// end: the client cancelled the transaction when it went.
TEST_F(UndoGroup, theEndOfAnUnclosedGroupCancelsItsTransaction)
{
    {
        CUIParamUndoGroup unclosed;
        unclosed.init(client);
        unclosed.addParam(p);
        clearSent();
    }
    EXPECT_EQ(messages(), std::vector<std::string>{"cancel"});
    auto outliving = std::make_unique<CUIParamUndoGroup>();
    outliving->init(client);
    clearSent();
    client->destroyTree();
    client = nullptr;
    const std::vector<std::string> atClientEnd = messages();
    EXPECT_EQ(std::count(atClientEnd.begin(), atClientEnd.end(), "cancel"), 1);
    EXPECT_EQ(atClientEnd.front(), "cancel");
    clearSent();
    outliving.reset();
    EXPECT_EQ(messages(), std::vector<std::string>{});
}

// A second parameter on the same bridge that takes part but writes nothing
// names no group of its own: the written groups alone name the step.
TEST_F(UndoGroup, aParameterThatWroteNothingNamesNoGroup)
{
    CUIParam* other = built<CUIParam>(owner, "ui:ui-param", "P2", {{"bridge", "ui.P-bridge"}});
    ASSERT_NE(other, nullptr);
    group.init(client);
    group.addParam(p);
    group.addParam(other);
    p->setValue(0, undoValue(1.5), 1);
    clearSent();
    group.commit(CString());
    EXPECT_EQ(messages(), (std::vector<std::string>{"commit P change (B)", "begin 0"}));
}

} // namespace zul::uiparams_test
