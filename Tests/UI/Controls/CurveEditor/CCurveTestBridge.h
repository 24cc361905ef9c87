#pragma once

// A parameter bridge that stands for the audio side of one band parameter:
// values per group in plain units, each component with its own range
// (linear, or logarithmic like a frequency), display texts of the plain
// value, and a log of every write. Writes are applied at once; their change
// notices wait until deliver(), as the audio side answers later.

#include "Support/CFakeParamBridge.h"

#include <array>
#include <map>
#include <string>
#include <vector>

namespace zul::curve_test {

class CCurveTestBridge : public test::CFakeParamBridge {
public:
    using Element = std::array<double, 4>;

    struct Range {
        double min = 0.0;
        double max = 1.0;
        bool isLog = false;
    };

    // ---- set up by the test
    void setComponents(std::vector<Range> ranges);
    // Plain values of component 0 of the group's elements (the element count
    // follows).
    void setValues(int group, const std::vector<double>& values);
    void setElements(int group, const std::vector<Element>& elements);
    void setDefaults(const std::vector<double>& flat);
    // Raises "param-change" for a run (count 0: everything).
    CError* notify(int group, int first, int count);
    // The notices of the writes since the last call, in write order.
    CError* deliver();
    double plain(int group, int element, int component = 0) const;

    // ---- CParamBridge
    double normToValue(double normalized, int component) override;
    CString& normToText(CString& out, double normalized, int component, int style) override;
    double valueToNorm(double value, int component) override;
    CString& valueToText(CString& out, double value, int component, int style) override;
    void copyGroup(int sourceGroup, int targetGroup, int transactionId) override;
    void commitChange() override;
    void getNormalizedValues(int group, int element, double* out) override;
    double getDefaultNormalized(int element, int component) override;
    double getDefaultValue(int element, int component) override;
    CString& getDefaultText(CString& out, int element, int component, int style) override;
    int getElementCount(int group) override;
    int getComponentCount() override { return int(m_ranges.size()); }
    bool isChanged() override { return m_changed; }
    double getMaxValue(int component) override { return range(component).max; }
    double getMinValue(int component) override { return range(component).min; }
    void getValues(int group, int element, double* out) override;
    void getValueText(int group, int element, int component, CString& out, int style) override;
    bool isActive() override { return active; }
    bool isSingleGroup() override { return singleGroup; }
    void reset(int group, int element, int transactionId, bool createUndo, bool useFirstElement) override;
    void setNormalizedValue(int group, int element, CUIParamValue normalized) override;
    void setNormalizedValues(int group, int firstElement, int count, const CUIParamValue* values,
                             bool replace) override;
    void setValue(int group, int element, CUIParamValue value) override;
    void attachTransaction(int transactionId) override;
    void beginChange(int group, bool mergeable, int mergeKey, const CArray<int>* groups) override;

    // Every write as "<group>:<first>+<count>" (with "=" and the plain
    // values of component 0 for single writes), "reset <group>:<element>",
    // "copy <from>-><to>".
    std::vector<std::string> writes;
    // When set, every write is also noted there as "<name> <write>", so
    // that the order across bridges shows.
    std::vector<std::string>* journal = nullptr;
    // Notices go out inside the write, as a re-entrant audio side would
    // answer.
    bool echoAtOnce = false;
    bool active = true;
    // A single-group parameter's undo texts name no group.
    bool singleGroup = true;

private:
    const Range& range(int component) const;
    std::vector<Element>& groupValues(int group);
    void store(int group, int element, const Element& plainValues);
    void queueNotice(int group, int first, int count);
    void note(const std::string& write);

    std::vector<Range> m_ranges{Range{}};
    std::map<int, std::vector<Element>> m_groups;
    std::vector<double> m_defaults;
    std::vector<std::array<int, 3>> m_pending;
    bool m_changed = false;
};

} // namespace zul::curve_test
