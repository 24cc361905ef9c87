#pragma once

// The undo history view in the headless window of the UI parameter tests:
// its four children (real buttons and a manual value list), a counter of
// the list's "values-changed", and the messages the view makes the client
// send.

#include "UI/Controls/History/CHistory.h"
#include "UI/Params/Base/ControlArrayTestSupport.h"
#include "UI/Params/CValueList.h"

#include <string>
#include <vector>

namespace zul::history_test {

using uiparams_test::codeNode;
using uiparams_test::firstLine;
using uiparams_test::text;
using Attrs = std::vector<std::pair<std::string, std::string>>;

// Tag test:values-counter: counts the "values-changed" of the object it
// listens to (listenTo).
class CValuesCounter : public CObject {
public:
    static void declareMembers(CClassInfo* info);
    CError* onValuesChanged();
    void listenTo(const CObject& source);
    int changes = 0;
};

// A button child of the history view; a command on its release runs
// clickMessage on the view ("" for none).
CodeNode historyButton(const char* name, const char* clickMessage = "");
// The view "<name>" with the client path and its usual four children.
CodeNode historyNode(const char* name, const std::string& clientPath);

class HistoryTest : public uiparams_test::ControlArrayTest {
protected:
    static void SetUpTestSuite();
    // The view built under the window's root view (null, with the error's
    // first line through error, when it fails).
    CHistory* makeHistory(const CodeNode& description, std::string* error = nullptr);
    // "undo redo" as the disabled flags of the view's buttons, e.g. "1 0".
    static std::string disabledFlags(CHistory& view);
    static std::vector<std::string> listTexts(CHistory& view);
    static int32_t selectedItem(CHistory& view);
    // Mouse press and release on a child button of the view.
    static void click(CObject* button);
};

} // namespace zul::history_test
