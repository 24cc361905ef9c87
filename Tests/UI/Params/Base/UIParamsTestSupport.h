#pragma once

// The editor's side as the UI parameter tests see it: the product's shared
// tree (its converters), an editor tree with the real interface client over
// the scripted connector (every client message recorded, base messages
// injected as the audio side sends them), bridges and their "param-change"
// events, and the audio side's messages built from real records.

#include "Audio/InterfaceClient/InterfaceClientTestSupport.h"
#include "Audio/Params/CAudioParamInfo.h"
#include "Audio/Params/CAudioParamValueChange.h"
#include "Core/CApplicationHolder.h"
#include "Core/CEmbeddedResource.h"
#include "Core/CObjectDefinition.h"
#include "Support/LogLines.h"
#include "UI/CDisablable.h"
#include "UI/Params/Base/TestBridges.h"
#include "UI/Params/CParamBridgeAudio.h"
#include "UI/Params/CParamGroupSource.h"
#include "UI/Params/CUIParam.h"
#include "UI/Params/CUIParamUpdateHandler.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zul::uiparams_test {

using interface_test::Bytes;
using interface_test::firstLine;
using interface_test::Message;
using test::text;

// The product's shared description and factory bank as the executable
// embeds them (each executable that uses this support defines it).
const CEmbeddedResource* uiParamsTestResourceTable();

// The bytes a record writes.
Bytes savedBytes(const std::function<CError*(COutputStream&)>& write);

// Records every "param-change" of the bridges it listens to as
// "group offset count replacing" ("-" for an absent "is-replacing").
class CParamChangeProbe : public CObject {
public:
    static void declareMembers(CClassInfo* info);
    CError* onParamChange(CAttrMap& attrs);
    std::vector<std::string> events;
};

// The run-time template an exchange makes its timer from: a plain timer.
class CTimerTemplate : public CObjectDefinition {
public:
    CTimerTemplate() : CObjectDefinition(CString("core:timer")) {}
    CError* applyAttributes(CObject&) const override { return nullptr; }
    CError* buildChildren(CObject&) const override { return nullptr; }
};

// A float parameter's definition: per component a converter of the shared
// tree (for example "shared::audio.paramcvt.real") and its range.
struct ParamDesc {
    std::string visualName = "Gain";
    std::vector<std::string> converters = {"shared::audio.paramcvt.real"};
    double min = -10.0;
    double max = 10.0;
    std::vector<double> defaults = {1.0};
    uint32_t dataType = CAudioParamInfo::kDataFloat;
    uint32_t revision = 1;
    bool singleGroup = false;
};

CAudioParamInfo makeInfo(const ParamDesc& desc);

// An owner of UI parameters that records every report as text ("register a",
// "activate a", "deactivate a", "update a 2 3", "registered a 2 3 id 1") and,
// as a view would, its disabled state.
class CTestParamOwner : public CObject, public CUIParamUpdateHandler, public CDisablable {
public:
    void performRegisterUIParam(CUIParam* param) override;
    void performActivateUIParam(CUIParam* param) override;
    void performDeactivateUIParam(CUIParam* param) override;
    CError* updateParamState(CUIParam* param, int32_t first, int32_t count) override;
    CError* updateRegisteredParam(const CUIParamUpdateInfo& info) override;
    CError* setDisabled(bool disabled) override;
    void setPolicy(bool disableIfMissing, bool disableIfInactive, bool missingAllowed, bool trace);

    std::vector<std::string> calls;
    bool disabled = false;
    int disabledWrites = 0;
};

// A group selector as a UI parameter sees it: a current group and the event
// "group-change" (raised by select).
class CTestGroupSource : public CObject, public CParamGroupSource {
public:
    int32_t currentGroupIndex() const override { return current; }
    CError* select(int32_t group);
    int32_t current = 0;
};

// Adds a child of tag under parent, sets attrs and runs init, createChilds
// and initChilds; the first error's line ("" when none).
std::string build(CObject* parent, const char* tag, const char* name,
                  const std::vector<std::pair<const char*, std::string>>& attrs, CObject** made = nullptr);
template <class T>
T* built(CObject* parent, const char* tag, const char* name,
         const std::vector<std::pair<const char*, std::string>>& attrs = {})
{
    CObject* made = nullptr;
    EXPECT_EQ(build(parent, tag, name, attrs, &made), "") << name;
    return dynamic_cast<T*>(made);
}

class UIParamsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // A bridge "ui.<name>" through its whole life cycle, on the client
    // (or on clientPath), following param.
    CParamBridgeAudio* makeBridge(const char* name, const char* param = "plugin.test.gain",
                                  const char* clientPath = "ui.interface-client");
    // The audio side's answers to a listener: its definition, values.
    void sendInfo(int32_t listenerId, const ParamDesc& desc);
    void sendInfo(int32_t listenerId, const CAudioParamInfo& info);
    void sendValues(int32_t listenerId, int32_t group, int32_t first, const std::vector<double>& values, bool replace,
                    const ParamDesc& desc = ParamDesc());
    // Message 32 for a listener: one applied change.
    void sendChange(int32_t listenerId, const CAudioParamValueChange& change);
    void queue(const Message& message);
    // A message of type for a listener whose body is what write writes.
    void queueRecord(int32_t type, int32_t listenerId, const std::function<CError*(COutputStream&)>& write);
    // The values of the client's group-names parameter ("plugin.test.group-names",
    // a single-group string list): its definition, then the names in group 0.
    void sendGroupNames(const std::vector<std::string>& names);

    // The client messages of one type sent since the last clearSent.
    std::vector<Bytes> sentOfType(int32_t type) const;
    std::vector<int32_t> sentTypes() const;
    void clearSent() { connector->sent.clear(); }

    CObject* root = nullptr;
    CObject* ui = nullptr;
    interface_test::CTestClientConnector* connector = nullptr;
    CAudioInterfaceClient* client = nullptr;
    CParamChangeProbe* probe = nullptr;
    // The client's own subscription to the group names.
    int32_t groupNamesListener = -1;
    std::unique_ptr<test::LogLines> log;

private:
    static std::unique_ptr<CApplicationHolder> s_holder;
};

// The fields of a message 7 (value write) as the audio side reads them.
struct SentValues {
    int32_t listenerId = 0;
    int32_t transactionId = 0;
    int32_t group = 0;
    int32_t first = 0;
    int32_t count = 0;
    bool replace = false;
    std::vector<double> values;
    std::vector<std::string> texts;
};
SentValues readSentValues(const Bytes& message);
// The undo text of a message 0 (begin transaction).
std::string beginText(const Bytes& message);

} // namespace zul::uiparams_test
