/*
 * Answers value and text queries from the vectors a test fills in, falling back to 0, an empty
 * string or "?" outside their range.
 */
#include "UI/Params/Base/TestBridges.h"

#include "Core/CAttrMap.h"

#include <cmath>

namespace zul::uiparams_test {

void CListBridge::getValues(int group, int element, double* out)
{
    // An entry in groupValues replaces element 0 only; the other elements read the same for every
    // group.
    const auto own = groupValues.find(group);
    if (element == 0 && own != groupValues.end())
        out[0] = own->second;
    else
        out[0] = element >= 0 && element < int(values.size()) ? values[size_t(element)] : 0.0;
}

void CListBridge::getValueText(int, int element, int, CString& out, int style)
{
    stylesAsked.push_back(style);
    out = CString(element >= 0 && element < int(texts.size()) ? texts[size_t(element)].c_str() : "");
}

CString& CListBridge::valueToText(CString& out, double value, int, int)
{
    // Texts are counted from min: with min 2, a value of 3.6 rounds to index 2.
    const long index = std::lround(value - min);
    return out = CString(index >= 0 && index < long(enumTexts.size()) ? enumTexts[size_t(index)].c_str() : "?");
}

CString& CListBridge::normToText(CString& out, double normalized, int, int style)
{
    stylesAsked.push_back(style);
    // The text shows rounded hundredths, so 0.256 gives "n26".
    return out = CString(("n" + std::to_string(int(std::lround(normalized * 100.0)))).c_str());
}

CError* CListBridge::changed()
{
    CAttrMap attrs;
    attrs.findOrInsert("group")->setInt(0);
    attrs.findOrInsert("element-offset")->setInt(0);
    attrs.findOrInsert("element-count")->setInt(0);
    return sendEvent(CString("param-change"), attrs, false);
}

} // namespace zul::uiparams_test
