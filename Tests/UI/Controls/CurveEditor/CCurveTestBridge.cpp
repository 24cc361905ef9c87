/*
 * Keeps the elements of each group in plain units and converts through the component's range where
 * a caller gives or asks for normalized values. A value write is first noted in the log, then
 * stored, and last announced through queueNotice(), so a listener that reads back on the notice
 * finds the new values. The notice goes out at once or is collected for deliver(), depending on
 * echoAtOnce. setValues() and setElements() fill the same groups without a log entry, a change
 * mark or a notice, so a test that wants the editor to react calls notify() afterwards.
 */
#include "UI/Controls/CurveEditor/CCurveTestBridge.h"

#include "Audio/Params/CAudioParamValueRow.h"
#include "Core/CAttrMap.h"
#include "Core/CError.h"
#include "Core/TestText.h"

#include <cmath>
#include <cstdio>

namespace zul::curve_test {

namespace {

std::string number(double value)
{
    char text[40];
    // Ten significant digits hide the rounding of a trip through normalized values, so a frequency
    // of 80 is logged as "80" and tests can compare texts exactly.
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

} // namespace

// The number of ranges is also the component count. At most four fit, since an element has four
// slots.
void CCurveTestBridge::setComponents(std::vector<Range> ranges)
{
    m_ranges = std::move(ranges);
}

void CCurveTestBridge::setValues(int group, const std::vector<double>& values)
{
    std::vector<Element>& elements = groupValues(group);
    // The old elements are discarded and components 1 to 3 start at 0, so the group has exactly as
    // many elements as values were given.
    elements.assign(values.size(), Element{});
    for (size_t i = 0; i < values.size(); ++i)
        elements[i][0] = values[i];
}

void CCurveTestBridge::setElements(int group, const std::vector<Element>& elements)
{
    groupValues(group) = elements;
}

// The list runs element by element with the components side by side. Call setComponents() first,
// as the element size published in info is the component count at this moment.
void CCurveTestBridge::setDefaults(const std::vector<double>& flat)
{
    m_defaults = flat;
    // Clearing first keeps a single row of defaults when a test sets them again.
    info.defaultGroups.clear();
    auto* row = new CAudioParamValueRow;
    row->assign(flat.data(), int(flat.size()));
    info.defaultGroups.add(row);
    info.elementSize = getComponentCount();
}

CError* CCurveTestBridge::notify(int group, int first, int count)
{
    CAttrMap attrs;
    attrs.findOrInsert("group")->setInt(group);
    attrs.findOrInsert("element-offset")->setInt(first);
    attrs.findOrInsert("element-count")->setInt(count);
    return sendEvent(CString("param-change"), attrs, false);
}

CError* CCurveTestBridge::deliver()
{
    std::vector<std::array<int, 3>> pending;
    // The list is swapped out before the loop because a listener may write again and queue new
    // notices. Those wait for the next call instead of changing the list being walked. After an
    // error the remaining notices are not sent.
    pending.swap(m_pending);
    for (const auto& notice : pending)
        if (CError* error = notify(notice[0], notice[1], notice[2]))
            return error;
    return nullptr;
}

double CCurveTestBridge::plain(int group, int element, int component) const
{
    // Uses find() so that reading an unknown group does not create it. A missing group or element
    // reads as 0; the component is not checked and must be 0 to 3.
    const auto found = m_groups.find(group);
    if (found == m_groups.end() || element < 0 || element >= int(found->second.size()))
        return 0.0;
    return found->second[size_t(element)][size_t(component)];
}

const CCurveTestBridge::Range& CCurveTestBridge::range(int component) const
{
    // A component without a range is treated as linear from 0 to 1. The fallback is static because
    // a reference to it is returned.
    static const Range none;
    return component >= 0 && component < int(m_ranges.size()) ? m_ranges[size_t(component)] : none;
}

std::vector<CCurveTestBridge::Element>& CCurveTestBridge::groupValues(int group)
{
    // Creates an empty group on first use, which the writing methods rely on.
    return m_groups[group];
}

double CCurveTestBridge::normToValue(double normalized, int component)
{
    const Range& r = range(component);
    // A logarithmic range needs positive ends. With 20 to 20000, 0.5 gives 20 * 1000^0.5, about
    // 632.46.
    if (r.isLog)
        return r.min * std::pow(r.max / r.min, normalized);
    return r.min + normalized * (r.max - r.min);
}

// The inverse of normToValue(): on a linear range of -24 to 24 the value 6 gives 30 / 48 = 0.625.
// The two ends must differ.
double CCurveTestBridge::valueToNorm(double value, int component)
{
    const Range& r = range(component);
    if (r.isLog)
        return std::log(value / r.min) / std::log(r.max / r.min);
    return (value - r.min) / (r.max - r.min);
}

CString& CCurveTestBridge::normToText(CString& out, double normalized, int component, int)
{
    return out = CString(number(normToValue(normalized, component)).c_str());
}

CString& CCurveTestBridge::valueToText(CString& out, double value, int, int)
{
    return out = CString(number(value).c_str());
}

CString& CCurveTestBridge::getDefaultText(CString& out, int element, int component, int style)
{
    return valueToText(out, getDefaultValue(element, component), component, style);
}

void CCurveTestBridge::copyGroup(int sourceGroup, int targetGroup, int)
{
    // The copy is only logged; no element moves, so a test checks the request and not the target's
    // values.
    note("copy " + std::to_string(sourceGroup) + "->" + std::to_string(targetGroup));
}

void CCurveTestBridge::commitChange() {}

void CCurveTestBridge::getNormalizedValues(int group, int element, double* out)
{
    for (int c = 0; c < getComponentCount(); ++c)
        out[c] = valueToNorm(plain(group, element, c), c);
}

void CCurveTestBridge::getValues(int group, int element, double* out)
{
    for (int c = 0; c < getComponentCount(); ++c)
        out[c] = plain(group, element, c);
}

void CCurveTestBridge::getValueText(int group, int element, int component, CString& out, int style)
{
    valueToText(out, plain(group, element, component), component, style);
}

double CCurveTestBridge::getDefaultValue(int element, int component)
{
    // With two components, component 1 of element 3 is entry 3 * 2 + 1 = 7.
    const size_t index = size_t(element * getComponentCount() + component);
    if (index < m_defaults.size())
        return m_defaults[index];
    // Elements behind the list reuse the defaults of the first one: with the single default 2.5,
    // element 5 also gets 2.5. Without a list the lower end of the range serves.
    return m_defaults.empty() ? range(component).min : m_defaults[size_t(component) % m_defaults.size()];
}

double CCurveTestBridge::getDefaultNormalized(int element, int component)
{
    return valueToNorm(getDefaultValue(element, component), component);
}

int CCurveTestBridge::getElementCount(int group)
{
    const auto found = m_groups.find(group);
    return found == m_groups.end() ? 0 : int(found->second.size());
}

void CCurveTestBridge::store(int group, int element, const Element& plainValues)
{
    std::vector<Element>& elements = groupValues(group);
    if (element < 0)
        return;
    // Writing behind the end grows the group, and the elements skipped over are zero. Negative
    // elements have been ignored above.
    if (element >= int(elements.size()))
        elements.resize(size_t(element) + 1, Element{});
    elements[size_t(element)] = plainValues;
    m_changed = true;
}

void CCurveTestBridge::queueNotice(int group, int first, int count)
{
    // The writing methods return nothing, so an error from a listener can only be logged here.
    if (echoAtOnce)
        CError::logAndDelete(notify(group, first, count));
    else
        m_pending.push_back({group, first, count});
}

void CCurveTestBridge::note(const std::string& write)
{
    writes.push_back(write);
    if (journal)
        journal->push_back(narrowOf(nameBase()) + " " + write);
}

void CCurveTestBridge::reset(int group, int element, int, bool createUndo, bool)
{
    note("reset " + std::to_string(group) + ":" + std::to_string(element) + (createUndo ? " undo" : ""));
    // A negative element resets the whole group. If that group is empty, last is -1, the loop does
    // nothing and the notice carries count 0, which stands for everything.
    const int first = element < 0 ? 0 : element;
    const int last = element < 0 ? getElementCount(group) - 1 : element;
    for (int e = first; e <= last; ++e) {
        Element values{};
        for (int c = 0; c < getComponentCount(); ++c)
            values[size_t(c)] = getDefaultValue(e, c);
        store(group, e, values);
    }
    queueNotice(group, first, last - first + 1);
}

void CCurveTestBridge::setNormalizedValue(int group, int element, CUIParamValue normalized)
{
    Element values{};
    for (int c = 0; c < getComponentCount(); ++c)
        values[size_t(c)] = normToValue(normalized[c], c);
    note(std::to_string(group) + ":" + std::to_string(element) + "=" + number(values[0]));
    store(group, element, values);
    queueNotice(group, element, 1);
}

void CCurveTestBridge::setValue(int group, int element, CUIParamValue value)
{
    Element values{value[0], value[1], value[2], value[3]};
    note(std::to_string(group) + ":" + std::to_string(element) + "=" + number(values[0]));
    store(group, element, values);
    queueNotice(group, element, 1);
}

void CCurveTestBridge::setNormalizedValues(int group, int firstElement, int count, const CUIParamValue* values,
                                           bool replace)
{
    note(std::to_string(group) + ":" + std::to_string(firstElement) + "+" + std::to_string(count));
    // Replacing makes the group end right after the run: two values from element 0 cut a group of
    // three down to two. Without it, elements behind the run keep their values.
    if (replace)
        groupValues(group).resize(size_t(firstElement + count), Element{});
    for (int i = 0; i < count; ++i) {
        Element plainValues{};
        for (int c = 0; c < getComponentCount(); ++c)
            plainValues[size_t(c)] = normToValue(values[i][c], c);
        store(group, firstElement + i, plainValues);
    }
    // One notice covers the whole run, however many elements it has.
    queueNotice(group, firstElement, count);
}

// A change counts for the transaction the bridge is attached to.
void CCurveTestBridge::attachTransaction(int)
{
    m_changed = false;
}

void CCurveTestBridge::beginChange(int, bool, int, const CArray<int>*) {}

} // namespace zul::curve_test
