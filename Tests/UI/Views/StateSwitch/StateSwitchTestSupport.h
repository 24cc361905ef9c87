#pragma once

// An editor tree for the state switch: an event bridge "ui" (so that
// deferred applications are posted and pumped), the run-time template of
// the UI parameters, bridges "a", "b" and "ui.c" whose values the test sets,
// and plain objects to switch.

#include "Audio/Params/CAudioParamInfo.h"
#include "Core/CDataBlock.h"
#include "Core/Object/ObjectTestSupport.h"
#include "UI/Params/CParamBridge.h"
#include "UI/Views/StateSwitch/CStateSwitch.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace zul::stateswitch_test {

// A bridge whose plain values (component 0 per element) the test sets;
// change() raises "param-change" as a bridge does when the audio side
// reports a value.
class CValueBridge : public CParamBridge {
public:
    void change(int element, double value);

    double normToValue(double normalized, int) override { return normalized; }
    CString& normToText(CString& out, double, int, int) override { return out; }
    double valueToNorm(double value, int) override { return value; }
    CString& valueToText(CString& out, double, int, int) override { return out; }
    void copyGroup(int, int, int) override {}
    void commitChange() override {}
    void getNormalizedValues(int group, int element, double* out) override { getValues(group, element, out); }
    double getDefaultNormalized(int, int) override { return 0.0; }
    double getDefaultValue(int, int) override { return 0.0; }
    int getDefaultTextStyle() override { return 0; }
    CString& getDefaultText(CString& out, int, int, int) override { return out; }
    int getElementCount(int) override { return 8; }
    int getComponentCount() override { return 1; }
    bool isChanged() override { return false; }
    double getMaxValue(int) override { return 100.0; }
    double getMinValue(int) override { return -100.0; }
    const CAudioParamInfo& getParamInfo() override { return info; }
    void getValues(int, int element, double* out) override { out[0] = values[element]; }
    void getValueText(int, int, int, CString& out, int) override { out = CString(); }
    const CDataBlock& getDataItem(int, int, int) override { return empty; }
    bool isActive() override { return true; }
    bool isDiscrete() override { return true; }
    bool isSingleGroup() override { return true; }
    void reset(int, int, int, bool, bool) override {}
    void setNormalizedValue(int, int, CUIParamValue) override {}
    void setNormalizedValues(int, int, int, const CUIParamValue*, bool) override {}
    void setValue(int, int, CUIParamValue) override {}
    void setValueText(int, int, int, const CString&) override {}
    void setDataItem(int, int, int, const CDataBlock&) override {}
    void attachTransaction(int) override {}
    void beginChange(int, bool, int, const CArray<int>*) override {}

    std::map<int, double> values;
    CAudioParamInfo info;
    CDataBlock empty{};
};

class StateSwitchTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds a switch "ui.sw" with the attributes and ui:state-data children
    // (each given by its attributes); the first error line ("" on success).
    std::string buildSwitch(std::vector<std::pair<std::string, std::string>> attrs,
                            std::vector<std::vector<std::pair<std::string, std::string>>> states);
    CObject* addPlain(const char* name, std::vector<std::pair<std::string, std::string>> attrs = {});
    std::string attr(const char* path, const char* name);
    // The entry written back in the grammar: "a[0]=1 2|b[2]!=3".
    static std::string describe(const CStateSwitch::CStateEntry& entry);
    bool logged(const std::string& part) const;
    int dynamicParams() const;

    CObject* m_shared = nullptr;
    CObject* m_root = nullptr;
    CObject* m_ui = nullptr;
    CValueBridge* m_a = nullptr;
    CValueBridge* m_b = nullptr;
    CValueBridge* m_c = nullptr;
    CStateSwitch* m_switch = nullptr;
    std::vector<std::string> m_log;

private:
    static void captureLine(const CString& line, void* context);
};

} // namespace zul::stateswitch_test
