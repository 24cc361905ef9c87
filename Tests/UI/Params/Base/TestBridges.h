#pragma once

// Bridges whose values and texts a test or a benchmark writes: no audio
// side behind them, and no test framework either, so benchmarks use them too.

#include "Support/CFakeParamBridge.h"

#include <map>
#include <string>
#include <vector>

namespace zul::uiparams_test {

// A bridge whose display text is whatever the test sets: for the numbers
// read back from display texts. Active, one component, plain = 100 x normalized.
class CTextBridge : public test::CFakeParamBridge {
public:
    double normToValue(double normalized, int) override { return 100.0 * normalized; }
    CString& normToText(CString& out, double, int, int) override { return out = CString(displayText.c_str()); }
    double valueToNorm(double value, int) override { return value / 100.0; }
    CString& valueToText(CString& out, double, int, int) override { return out = CString(displayText.c_str()); }
    void getNormalizedValues(int, int, double* out) override { out[0] = normalized; }
    double getMaxValue(int) override { return 100.0; }
    void getValues(int, int, double* out) override { out[0] = 100.0 * normalized; }
    void getValueText(int, int, int, CString& out, int) override { out = CString(displayText.c_str()); }
    bool isActive() override { return active; }

    std::string displayText;
    double normalized = 0.0;
    bool active = true;
};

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
    CError* changed();

    std::vector<double> values;
    std::vector<std::string> texts;
    std::map<int, double> groupValues;
    std::vector<std::string> enumTexts;
    double min = 0.0;
    double max = 0.0;
    std::vector<int> stylesAsked;
};

} // namespace zul::uiparams_test
