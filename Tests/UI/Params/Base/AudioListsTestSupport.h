#pragma once

// The audio value lists' side of the UI parameter tests: bridges whose
// elements, texts and range the test writes, the run-time template the
// lists make their UI parameters from, and lists built on the scripted
// client.

#include "UI/Params/Base/CTagTemplate.h"
#include "UI/Params/Base/UIParamsTestSupport.h"
#include "UI/Params/CValueListAudio.h"

namespace zul::uiparams_test {

class AudioListsTest : public UIParamsTest {
protected:
    static void SetUpTestSuite();
    void SetUp() override;

    // A bridge "ui.<name>" with the given values and texts.
    CListBridge* makeListBridge(const char* name, std::vector<double> values, std::vector<std::string> texts = {});
    // A list "ui.<name>" of mode through its whole life cycle; the first
    // error's line in error.
    CValueListAudio* makeList(const char* name, const char* mode,
                              std::vector<std::pair<const char*, std::string>> attrs, std::string* error = nullptr);
    static std::vector<std::string> items(const CValueList& list);
};

// The item texts of a list.
std::vector<std::string> itemTexts(const CValueList& list);

// Adds the template "uiparam" (a plain ui:ui-param) to parent.
void addUIParamTemplate(CObject& parent);

} // namespace zul::uiparams_test
