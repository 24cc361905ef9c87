#pragma once

// A parameter bridge that stands for the audio side of one parameter as a
// value control sees it: per group a list of elements (normalized
// components), each component with a linear plain range, display texts of
// the plain value ("%.2f"), and a journal of every change a control makes:
//   "begin m<mergeable> k<merge key> g<listed groups>"  the undo transaction
//   "<group>:<element>=<v>"  a normalized write (components joined by '/')
//   "commit"                  the end of the transaction (one undo entry)
//   "reset <group>:<element>[ first]"  a reset with its own undo entry
//   "text <group>:<element>=<text>"    a typed value
// Writes are applied at once and their change notices go out with them, as
// the audio side answers.

#include "Support/CFakeParamBridge.h"

#include <array>
#include <map>
#include <string>
#include <vector>

namespace zul::controls_test {

class CValueTestBridge : public test::CFakeParamBridge {
public:
    using Element = std::array<double, 4>;

    // ---- set up by the test
    // Component count and each component's plain range.
    void setRanges(std::vector<std::pair<double, double>> ranges);
    // Normalized component 0 of the group's elements (the count follows).
    void setValues(int group, const std::vector<double>& normalized);
    void setElements(int group, const std::vector<Element>& normalized);
    double value(int group, int element, int component = 0) const;
    // The journal since the last call.
    std::vector<std::string> take();

    // ---- CParamBridge
    double normToValue(double normalized, int component) override;
    CString& normToText(CString& out, double normalized, int component, int style) override;
    double valueToNorm(double value, int component) override;
    CString& valueToText(CString& out, double value, int component, int style) override;
    void commitChange() override { note("commit"); }
    void getNormalizedValues(int group, int element, double* out) override;
    double getDefaultNormalized(int element, int component) override;
    double getDefaultValue(int element, int component) override;
    CString& getDefaultText(CString& out, int element, int component, int style) override;
    int getElementCount(int group) override;
    int getComponentCount() override { return int(m_ranges.size()); }
    double getMaxValue(int component) override { return m_ranges[size_t(component)].second; }
    double getMinValue(int component) override { return m_ranges[size_t(component)].first; }
    void getValues(int group, int element, double* out) override;
    void getValueText(int group, int element, int component, CString& out, int style) override;
    bool isActive() override { return active; }
    bool isDiscrete() override { return discrete; }
    bool isSingleGroup() override { return false; }
    void reset(int group, int element, int transactionId, bool createUndo, bool useFirstElement) override;
    void setNormalizedValue(int group, int element, CUIParamValue normalized) override;
    void setNormalizedValues(int group, int firstElement, int count, const CUIParamValue* values,
                             bool replace) override;
    void setValue(int group, int element, CUIParamValue value) override;
    void setValueText(int group, int element, int component, const CString& text) override;
    void beginChange(int group, bool mergeable, int mergeKey, const CArray<int>* groups) override;

    // Raises "param-change" for one element of a group.
    CError* notify(int group, int element);

    std::vector<std::string> journal;
    // Normalized defaults by element (0.5 where none is given).
    std::vector<double> defaults;
    // Display texts of group 0's elements that replace the numbers.
    std::map<int, std::string> texts;
    bool active = true;
    bool discrete = false;

private:
    Element* element(int group, int index);
    void note(const std::string& entry) { journal.push_back(entry); }

    std::vector<std::pair<double, double>> m_ranges{{0.0, 1.0}};
    std::map<int, std::vector<Element>> m_groups;
};

// A normalized value as the journal writes it.
std::string journalNumber(double value);

} // namespace zul::controls_test
