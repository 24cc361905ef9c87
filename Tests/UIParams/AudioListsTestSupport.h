#pragma once

// The audio value lists' side of the UI parameter tests: bridges whose
// elements, texts and range the test writes, the run-time template the
// lists make their UI parameters from, and lists built on the scripted
// client.

#include "UI/Params/CValueListAudio.h"
#include "UIParams/UIParamsTestSupport.h"

#include <map>

namespace zul::uiparams_test {

// One component per element; values and texts by element, a group's own
// element 0 in groupValues, enumeration texts by rounded value.
class CListBridge : public CTextBridge {
public:
    int getElementCount(int) override { return static_cast<int>(values.size()); }
    void getValues(int group, int element, double* out) override;
    void getValueText(int group, int element, int component, CString& out, int style) override;
    CString& valueToText(CString& out, double value, int component, int style) override;
    CString& normToText(CString& out, double normalized, int component, int style) override;
    double getMinValue(int) override { return min; }
    double getMaxValue(int) override { return max; }
    // Tells the UI parameters that everything changed.
    void changed();

    std::vector<double> values;
    std::vector<std::string> texts;
    std::map<int, double> groupValues;
    std::vector<std::string> enumTexts;
    double min = 0.0;
    double max = 0.0;
    std::vector<int> stylesAsked;
};

// The run-time template of a plain object of one tag.
class CTagTemplate : public CObjectDefinition {
public:
    explicit CTagTemplate(const char* tag) : CObjectDefinition(CString(tag)) {}
    CError* applyAttributes(CObject&) const override { return nullptr; }
    CError* buildChildren(CObject&) const override { return nullptr; }
};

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
