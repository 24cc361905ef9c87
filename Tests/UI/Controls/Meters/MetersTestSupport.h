#pragma once

// The editor of the meter tests: the UI parameters' scripted editor with a
// visualisation exchange "ui.viz-exchange" (items handed to it as its timer
// would), a window without a window for the meter views, an owner that
// stands for the filter response (raw band gains), and the UI clock set by
// hand.

#include "Core/Object/ObjectTestSupport.h"
#include "UI/Controls/Meters/CLevelMeterBase.h"
#include "UI/Controls/Meters/CLevelMeterListener.h"
#include "UI/Controls/Meters/CLevelMeterListenerOwner.h"
#include "UI/Params/Base/TestBridges.h"
#include "UI/Params/Base/UIParamsTestSupport.h"
#include "UI/Params/CVizExchange.h"

#include <map>

#include <string>
#include <vector>

namespace zul::meters_test {

using uiparams_test::CTestGroupSource;
using uiparams_test::firstLine;
using uiparams_test::text;
using Attrs = std::vector<std::pair<std::string, std::string>>;

CodeNode node(const char* tag, const char* name, Attrs attrs = {}, std::vector<CodeNode> children = {});
CodeNode listenerNode(const char* name, Attrs attrs = {}, std::vector<CodeNode> children = {});

// Tag test:meter-owner: an owner as the filter response is one (Part of
// the response views): it attaches its listener children in initChilds,
// keeps the latest item time per band (older ones ignored) and copies the
// band values as linear gains (1.0 for bands the listener lacks; all 1.0 on
// a reset with band -1). "is-raw-data" (default true) and
// "is-multiband-display" (default false) answer the owner's questions. It
// records what its listeners call as text: "channel 1", "band 0",
// "update", "thresholds", "updated 0".
class CTestMeterOwner : public CObject, public CLevelMeterListenerOwner {
public:
    CError* init() override;
    CError* initChilds() override;
    CError* updateLevels() override;
    void setBandLevel(int32_t listener, int32_t band, double time) override;
    void setChannelLevel(int32_t listener, int32_t channel, double time) override;
    bool isRawData() const override { return raw; }
    bool isMultibandDisplay() const override { return multiband; }
    void listenerUpdated(int32_t listener) override;
    void updateThresholds() override;

    std::vector<std::string> calls;
    std::vector<double> gains;
    std::vector<double> bandTimes;
    bool raw = true;
    bool multiband = false;
};

// Tag test:update-counter: counts the "update" events of the object it
// listens to (listenTo).
class CUpdateCounter : public CObject {
public:
    static void declareMembers(CClassInfo* info);
    CError* onUpdate();
    void listenTo(const CObject& source);
    int updates = 0;
};

// A window without a window under an editor's ui (its shared data, a
// headless renderer "ui.window", the palette) and its root view "ui.root".
CView* buildWindow(CObject& ui);

// Tag test:group-text-bridge: a list bridge whose value texts are the
// group's own text, whatever the element.
class CGroupTextBridge : public uiparams_test::CListBridge {
public:
    void getValueText(int group, int element, int component, CString& out, int style) override;
    std::map<int, std::string> groupTexts;
};

class MetersTest : public uiparams_test::UIParamsTest {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // An owner "ui.<name>" with the attributes and children given; the first
    // error's text through error.
    CTestMeterOwner* makeOwner(const char* name, Attrs attrs, std::vector<CodeNode> children,
                               std::string* error = nullptr);
    // A meter base "ui.root.<name>" under the window's root view.
    CLevelMeterBase* makeMeter(const char* name, Attrs attrs, std::vector<CodeNode> children,
                               std::string* error = nullptr);
    // A manual value list "ui.<name>" with these item texts.
    CValueList* makeList(const char* name, const std::vector<std::string>& items);
    // A meter item of the name, handed over by the exchange now.
    void deliver(const char* vizName, int32_t channel, double value, double peak, int32_t band = 0, int32_t group = 0,
                 double time = 1.0);

    CVizExchange* exchange = nullptr;
    CView* rootView = nullptr;
};

// The item texts of a list.
std::vector<std::string> textsOf(const CValueList& list);

} // namespace zul::meters_test
