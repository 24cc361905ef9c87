#include "CValueTestBridge.h"

#include "Core/CAttrMap.h"
#include "Core/CAttrValue.h"
#include "Core/CError.h"
#include "Support/LogLines.h"

#include <cstdio>
#include <cstdlib>

namespace zul::controls_test {

std::string journalNumber(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

void CValueTestBridge::setRanges(std::vector<std::pair<double, double>> ranges)
{
    m_ranges = std::move(ranges);
}

void CValueTestBridge::setValues(int group, const std::vector<double>& normalized)
{
    std::vector<Element>& elements = m_groups[group];
    elements.assign(normalized.size(), Element{0.0, 0.0, 0.0, 0.0});
    for (size_t i = 0; i < normalized.size(); ++i)
        elements[i][0] = normalized[i];
}

void CValueTestBridge::setElements(int group, const std::vector<Element>& normalized)
{
    m_groups[group] = normalized;
}

CValueTestBridge::Element* CValueTestBridge::element(int group, int index)
{
    auto found = m_groups.find(group);
    if (found == m_groups.end() || index < 0 || index >= int(found->second.size()))
        return nullptr;
    return &found->second[size_t(index)];
}

double CValueTestBridge::value(int group, int index, int component) const
{
    return const_cast<CValueTestBridge*>(this)->element(group, index)
               ? (*const_cast<CValueTestBridge*>(this)->element(group, index))[size_t(component)]
               : -1.0;
}

std::vector<std::string> CValueTestBridge::take()
{
    std::vector<std::string> taken;
    taken.swap(journal);
    return taken;
}

double CValueTestBridge::normToValue(double normalized, int component)
{
    const auto& range = m_ranges[size_t(component)];
    return range.first + normalized * (range.second - range.first);
}

double CValueTestBridge::valueToNorm(double plain, int component)
{
    const auto& range = m_ranges[size_t(component)];
    return (plain - range.first) / (range.second - range.first);
}

CString& CValueTestBridge::valueToText(CString& out, double plain, int, int)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", plain);
    return out = CString(text);
}

CString& CValueTestBridge::normToText(CString& out, double normalized, int component, int style)
{
    return valueToText(out, normToValue(normalized, component), component, style);
}

void CValueTestBridge::getNormalizedValues(int group, int index, double* out)
{
    const Element* found = element(group, index);
    for (int c = 0; c < 4; ++c)
        out[c] = found ? (*found)[size_t(c)] : 0.0;
}

void CValueTestBridge::getValues(int group, int index, double* out)
{
    getNormalizedValues(group, index, out);
    for (int c = 0; c < getComponentCount(); ++c)
        out[c] = normToValue(out[c], c);
}

double CValueTestBridge::getDefaultNormalized(int index, int)
{
    return index >= 0 && index < int(defaults.size()) ? defaults[size_t(index)] : 0.5;
}

double CValueTestBridge::getDefaultValue(int index, int component)
{
    return normToValue(getDefaultNormalized(index, component), component);
}

CString& CValueTestBridge::getDefaultText(CString& out, int index, int component, int style)
{
    return normToText(out, getDefaultNormalized(index, component), component, style);
}

int CValueTestBridge::getElementCount(int group)
{
    auto found = m_groups.find(group);
    return found == m_groups.end() ? 0 : int(found->second.size());
}

void CValueTestBridge::getValueText(int group, int index, int component, CString& out, int style)
{
    const Element* found = element(group, index);
    if (!found) {
        out = CString();
        return;
    }
    if (group == 0 && texts.count(index)) {
        out = CString(texts[index].c_str());
        return;
    }
    normToText(out, (*found)[size_t(component)], component, style);
}

CError* CValueTestBridge::notify(int group, int index)
{
    CAttrMap attrs;
    attrs.findOrInsert("group")->setInt(group);
    attrs.findOrInsert("element-offset")->setInt(index);
    attrs.findOrInsert("element-count")->setInt(1);
    return sendEvent(CString("param-change"), attrs, false);
}

void CValueTestBridge::reset(int group, int index, int, bool createUndo, bool useFirstElement)
{
    note("reset " + std::to_string(group) + ":" + std::to_string(index) + (createUndo ? "" : " no-undo") +
         (useFirstElement ? " first" : ""));
    if (Element* found = element(group, index)) {
        for (int c = 0; c < getComponentCount(); ++c)
            (*found)[size_t(c)] = getDefaultNormalized(useFirstElement ? 0 : index, c);
        CError::logAndDelete(notify(group, index));
    }
}

void CValueTestBridge::setNormalizedValue(int group, int index, CUIParamValue normalized)
{
    std::string entry = std::to_string(group) + ":" + std::to_string(index) + "=";
    for (int c = 0; c < getComponentCount(); ++c)
        entry += (c ? "/" : "") + journalNumber(normalized[c]);
    note(entry);
    if (Element* found = element(group, index)) {
        for (int c = 0; c < 4; ++c)
            (*found)[size_t(c)] = normalized[c];
        CError::logAndDelete(notify(group, index));
    }
}

void CValueTestBridge::setNormalizedValues(int group, int firstElement, int count, const CUIParamValue* values, bool)
{
    for (int i = 0; i < count; ++i)
        setNormalizedValue(group, firstElement + i, values[i]);
}

void CValueTestBridge::setValue(int group, int index, CUIParamValue plain)
{
    for (int c = 0; c < getComponentCount(); ++c)
        plain[c] = valueToNorm(plain[c], c);
    setNormalizedValue(group, index, plain);
}

void CValueTestBridge::setValueText(int group, int index, int component, const CString& text)
{
    const std::string typed = test::text(text);
    note("text " + std::to_string(group) + ":" + std::to_string(index) + "=" + typed);
    char* end = nullptr;
    const double plain = std::strtod(typed.c_str(), &end);
    Element* found = element(group, index);
    if (!found || end == typed.c_str())
        return;
    (*found)[size_t(component)] = valueToNorm(plain, component);
    CError::logAndDelete(notify(group, index));
}

void CValueTestBridge::beginChange(int, bool mergeable, int mergeKey, const CArray<int>* groups)
{
    std::string listed;
    if (groups)
        for (int g : *groups)
            listed += (listed.empty() ? "" : ",") + std::to_string(g);
    note("begin m" + std::to_string(mergeable ? 1 : 0) + " k" + std::to_string(mergeKey) + " g" + listed);
}

} // namespace zul::controls_test
