#pragma once

// An editor tree for the state switch: an event bridge "ui" (so that
// deferred applications are posted and pumped), the run-time template of
// the UI parameters, bridges "a", "b" and "ui.c" whose values the test sets,
// and plain objects to switch.

#include "Core/Object/ObjectTestSupport.h"
#include "Support/CFakeParamBridge.h"
#include "UI/Views/StateSwitch/CStateSwitch.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace zul::stateswitch_test {

// A bridge whose plain values (component 0 per element) the test sets;
// change() raises "param-change" as a bridge does when the audio side
// reports a value.
class CValueBridge : public test::CFakeParamBridge {
public:
    void change(int element, double value);

    int getElementCount(int) override { return 8; }
    double getMaxValue(int) override { return 100.0; }
    double getMinValue(int) override { return -100.0; }
    void getValues(int, int element, double* out) override { out[0] = values[element]; }
    bool isDiscrete() override { return true; }

    std::map<int, double> values;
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
