// The items of the value list modes other than the routing labels.

#include "Core/ParamRounding.h"
#include "UI/Params/CParamBridge.h"
#include "UI/Params/CUIParam.h"
#include "UI/Params/CValueListAudio.h"

namespace zul {

namespace {

// Compared with state texts in collectEnumValues: as the lowest state's text it turns the whole
// list into numbers, and as a later one it can end the list.
const CString kReserve("Reserve");

} // namespace

// Channel 25 gives "Z", 26 gives "a" and 51 gives "z". The modulo wraps the lower case only, so 52
// gives "a" again and letters are unique only for the first 52 channels.
uint32_t CValueListAudio::channelLetter(int32_t channel)
{
    return channel < 26 ? uint32_t('A' + channel) : uint32_t('a' + (channel - 26) % 26);
}

void CValueListAudio::collectGroups(CStringList& items)
{
    // Without a client the count is 0 and the list stays empty; the channel, input and output
    // modes do the same.
    const int32_t count = m_client.lastTarget() ? m_client.lastTarget()->groupCount() : 0;
    for (int32_t g = 0; g < count; ++g)
        items.add(textOrUnknown(kGroupNames, g));
}

void CValueListAudio::collectCurrentGroup(CStringList& items)
{
    // -1 means that no group is current, so there is no element to read a name from.
    items.add(m_currentGroup == -1 ? CString("?") : textOrUnknown(kGroupNames, m_currentGroup));
}

void CValueListAudio::collectChannels(CStringList& items)
{
    const int32_t count = m_client.lastTarget() ? m_client.lastTarget()->internalChannelCount() : 0;
    for (int32_t c = 0; c < count; ++c) {
        CString letter;
        letter.appendChar(channelLetter(c));
        items.add(letter);
    }
}

void CValueListAudio::collectInputs(CStringList& items)
{
    const CAudioInterfaceClient* client = m_client.lastTarget();
    const int32_t count = client ? client->inputChannelCount() : 0;
    const int32_t sidechains = client ? client->sidechainChannelCount() : 0;
    for (int32_t k = 0; k < count; ++k) {
        const CString name = textOrUnknown(kInChannelNames, k);
        // Side-chain inputs are the last ones: with 6 inputs, 2 of them side-chains, items 4 and 5
        // are put in brackets.
        items.add(k >= count - sidechains ? CString("(").append(name).append(")") : name);
    }
}

void CValueListAudio::collectOutputs(CStringList& items)
{
    const int32_t count = m_client.lastTarget() ? m_client.lastTarget()->outputChannelCount() : 0;
    for (int32_t k = 0; k < count; ++k)
        items.add(CString("OUT").append(CString::fromInt(k + 1)));
}

void CValueListAudio::collectMinMax(CStringList& items)
{
    const int32_t count = m_valueCount;
    CUIParam* param = paramOf(kValue);
    for (int32_t i = 0; i < count; ++i) {
        // Five values give 0, 0.25, 0.5, 0.75 and 1. A single value takes the middle, which also
        // avoids dividing by zero.
        const double t = count == 1 ? 0.5 : double(i) / double(count - 1);
        // With no text style set, i is an element index of the parameter and t plays no part.
        if (param && m_textStyle == -1) {
            items.add(textOf(kValue, i));
        } else if (param) {
            // Here t is taken as a normalised value and the bridge words it. Without a bridge the
            // text stays empty but is still added, so the list keeps its count.
            CString text;
            if (CParamBridge* bridge = param->bridge())
                bridge->normToText(text, t, 0, m_textStyle);
            items.add(text);
        } else {
            // With no parameter the values run linearly between the limits: -10 to 10 in five
            // steps has 0 as its third item.
            items.add(formatted(m_minValue + (m_maxValue - m_minValue) * t));
        }
    }
}

CString CValueListAudio::formatted(double value) const
{
    // Longer results are cut to the item's size.
    return m_format.format(value, kMaxFormattedLength + 1);
}

void CValueListAudio::collectEnumValues(CStringList& items)
{
    CUIParam* param = paramOf(kValue);
    CParamBridge* bridge = param ? param->bridge() : nullptr;
    if (!bridge)
        return;
    const int32_t lo = roundToInt32(param->getMinValue(0));
    const int32_t hi = roundToInt32(param->getMaxValue(0));
    // The difference is taken in 64 bits because a wide range would overflow 32. A range with a
    // single state, such as 0 to 0, gives no items.
    if (int64_t(hi) - int64_t(lo) <= 0)
        return;
    // A range from a definition may be huge; a list offers a bounded number.
    const int32_t last = int64_t(hi) - int64_t(lo) >= kMaxEnumItems ? lo + kMaxEnumItems - 1 : hi;
    const int style = bridge->getDefaultTextStyle();
    auto textOfValue = [&](int32_t v) {
        CString text;
        return bridge->valueToText(text, double(v), 0, style);
    };
    const bool numbers = textOfValue(lo) == kReserve;
    const bool addEmpty = addsEmptyValue();
    for (int32_t v = lo; v <= last; ++v) {
        if (numbers) {
            if (v == 0 && addEmpty)
                continue;
            CString item = CString::fromInt(v);
            // With ";" as the separator, state 3 becomes "3;3".
            if (!separator().isEmpty() && addEmpty)
                item.append(separator()).append(CString::fromInt(v));
            items.add(item);
            continue;
        }
        const CString text = textOfValue(v);
        // The first such state ends the list instead of being skipped, so states after it are not
        // offered even if they have texts of their own.
        if (m_hideReserve && v > lo && text == kReserve)
            return;
        items.add(text);
    }
}

void CValueListAudio::collectParamValues(CStringList& items)
{
    CUIParam* param = paramOf(kValue);
    if (!param)
        return;
    const int32_t count = param->getElementCount(-1);
    // Uses text style 1 whatever m_textStyle says.
    for (int32_t e = 0; e < count; ++e)
        items.add(textOf(kValue, e, 1));
}

} // namespace zul
