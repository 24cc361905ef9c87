#pragma once

// The editor tree of the control-array tests: a window without a window
// (the shared data and a headless renderer), a root view holding the
// control array "ui.root.array", its title list "ui.titles" and value list
// "ui.values", and the run-time template "routing-button" of its objects: a
// button view whose two labels read the object's number ("IN{object-index-
// incr}") and follow its value title ("{*/^ object-value-title}").

#include "Core/Object/ObjectTestSupport.h"
#include "Support/UI/CHeadlessRenderer.h"
#include "UI/Params/Base/UIParamsTestSupport.h"
#include "UI/Params/CControlArray.h"
#include "UI/Params/CDynListObject.h"

#include <string>
#include <utility>
#include <vector>

namespace zul::uiparams_test {

// Tag test:routing-button: the object of the arrays under test. It paints
// itself by its states: green, red for "error", grey when disabled, a
// lighter band on the left whose width shows its value.
class CRoutingButton : public CView {
public:
    void draw() override;
    void fill(int clipIndex, const CColor& color);
    bool hasState(const char* name) const { return isStateActive(CString(name)); }
    int bandClip = -1;
};

// Tag test:value-list: a dynamic list whose items (text and value) the test
// sets; every list id gives them.
class CTestValueList : public CDynListObject {
public:
    CError* getListItems(int32_t listId, CStringList& out) override;
    CError* setItems(std::vector<std::pair<std::string, int32_t>> newItems);
    std::vector<std::pair<std::string, int32_t>> items;
    int fetches = 0;
};

// Tag test:command-recorder: the target of a description's commands; its
// message "record" keeps what a command handed it, "name=text" per
// attribute in name order.
class CCommandRecorder : public CObject {
public:
    static void declareMembers(CClassInfo* info);
    CError* onRecord(CAttrMap& attrs);
    std::vector<std::string> records;
};

class ControlArrayTest : public UIParamsTest {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    // The window, the lists, the root view and the template under an
    // editor's "ui" (the scripted one unless told).
    void buildWindow(CObject* editorUi);

    // Builds the array under the root view with the attributes and children
    // given; the first error's text ("" on success).
    std::string makeArray(std::vector<std::pair<std::string, std::string>> attrs, std::vector<CodeNode> children = {});
    // A bridge "ui.<name>" whose parameter has these element values in
    // group 0, plain range min..max, and these defaults.
    CParamBridgeAudio* elementsBridge(const char* name, const std::vector<double>& values, double min = 0,
                                      double max = 32, std::vector<double> defaults = {0});
    void setTitles(const std::vector<std::string>& titles);
    CRoutingButton* button(int32_t index) const;
    std::string attr(CObject* object, const char* name) const;
    // "title|value|value-title|e" for each object ("e" with the error state).
    std::vector<std::string> shownObjects() const;
    // Runs the deferred work of the editor's event bridge.
    static void pump();

    CWindowSharedData* sharedData = nullptr;
    CHeadlessRenderer* renderer = nullptr;
    CView* rootView = nullptr;
    CValueList* titles = nullptr;
    CTestValueList* values = nullptr;
    CControlArray* array = nullptr;
    CObject* windowUi = nullptr;
};

CodeNode codeNode(const char* tag, const char* name, std::vector<std::pair<std::string, std::string>> attrs = {},
                  std::vector<CodeNode> children = {});

} // namespace zul::uiparams_test
