// The routing labels: how the inputs reach the internal channels, their
// pairs, side-chains, mutes and groups, as list items.

#include "Core/CError.h"
#include "Core/ParamRounding.h"
#include "UI/Params/CDynListColorSwatch.h"
#include "UI/Params/CUIParam.h"
#include "UI/Params/CValueListAudio.h"

namespace zul {

namespace {

using Channels = CArray<int32_t>;

// A channel of a mid/side pair: the pair and which half it is. Kept as two
// fields, so that no pair number can pass for the other half.
struct PairRole {
    // A key of RoutingTables::pairs, counted from zero.
    int32_t pair = -1;
    bool side = false;
};

} // namespace

// Filled anew for each buildRoutingLabels call. Channels, inputs, pairs and groups are all counted
// from zero here, although some parameters deliver them counted from one.
struct CValueListAudio::RoutingTables {
    // Used as a set: only the presence of a channel counts, not its value.
    CMap<int32_t, uint8_t> muted;
    CStringList names;
    // The inputs of each channel in ascending order. A channel without an entry is fed by no input
    // and gets no label, so an entry is never empty.
    CMap<int32_t, Channels> routing;
    CMap<int32_t, Channels> pairs;
    CMap<int32_t, PairRole> pairRoles;
    // The source channel by the channel it feeds. The source itself may have no inputs, which
    // routingLabelItem checks before naming it.
    CMap<int32_t, int32_t> sidechains;
    // Labelled channels per group. The number grows only in kActiveGroupsWithChannels; in
    // kActiveGroups the keys alone matter.
    CMap<int32_t, int32_t> groups;

    // The names of the inputs that feed channel, joined by "+".
    CString inputsOf(int32_t channel) const
    {
        CString joined;
        const auto* inputs = routing.find(channel);
        for (int i = 0; inputs && i < inputs->value.count(); ++i) {
            if (i > 0)
                joined.append("+");
            // The index is within names because readRouting routes no input beyond the names it
            // has read.
            joined.append(*names[inputs->value[i]]);
        }
        return joined;
    }
};

CError* CValueListAudio::buildRoutingLabels(CStringList& items)
{
    RoutingTables tables;
    // Must come first: readPairs and readSidechains keep only channels that already have an entry
    // in tables.routing.
    readRouting(tables);
    readPairs(tables);
    readSidechains(tables);
    const int32_t count = countOf(kGrouping);
    for (int32_t c = 0; c < count; ++c) {
        const int32_t g = roundedOf(kGrouping, c);
        const bool muted = tables.muted.contains(c);
        const bool otherGroup = g != m_currentGroup && !m_showAllGroups;
        if (m_routingLabelMode == kActiveGroupPerChannel) {
            // This mode adds an item for every channel, so an item's position is its channel.
            // Groups 0, 1, 0 with group 0 current and all channels fed and unmuted give "0", "-1",
            // "0".
            const bool listed = !muted && !otherGroup && tables.routing.contains(c);
            items.add(CString::fromInt(listed ? g : -1));
            continue;
        }
        // Tested before the groups are entered, so a group whose channels are all muted does not
        // appear in the group modes.
        if (muted)
            continue;
        const bool countsGroups =
            m_routingLabelMode == kActiveGroups || m_routingLabelMode == kActiveGroupsWithChannels;
        // Entered with 0 before the label is known, so kActiveGroups lists a group even if no
        // input reaches its channels, while kActiveGroupsWithChannels later leaves out those still
        // at 0.
        if (countsGroups && !tables.groups.contains(g))
            tables.groups.set(g, 0);
        if (!countsGroups && otherGroup)
            continue;
        bool combined = false;
        // In kActiveChannelNames the items are added inside channelLabel, one per input, and
        // nothing more is added below for that mode.
        const CString label =
            channelLabel(tables, c, combined, m_routingLabelMode == kActiveChannelNames ? &items : nullptr);
        if (label.isEmpty())
            continue;
        if (m_routingLabelMode == kActiveGroupsWithChannels)
            tables.groups.findOrInsert(g)->value += 1;
        else if (m_routingLabelMode == kActiveChannels || m_routingLabelMode == kFull)
            items.add(routingLabelItem(tables, c, label, combined));
    }
    if (m_routingLabelMode != kActiveGroups && m_routingLabelMode != kActiveGroupsWithChannels)
        return nullptr;
    return ZUL_ERROR_PASS(addGroupItems(tables, items), fullName());
}

void CValueListAudio::readRouting(RoutingTables& tables)
{
    if (isUsable(kChannelMute)) {
        const int32_t count = countOf(kChannelMute);
        // A value of 0.5 or more counts as muted. Without a usable mute parameter no channel does.
        for (int32_t e = 0; e < count; ++e)
            if (valueOf(kChannelMute, e) >= 0.5)
                tables.muted.set(e, 1);
    }
    const int32_t inputs = m_client.lastTarget() ? m_client.lastTarget()->inputChannelCount() : 0;
    for (int32_t i = 0; i < inputs; ++i)
        tables.names.add(textOrUnknown(kInChannelNames, i));
    // Bounded by both counts, since each routed input needs a name as well as a routing element.
    const int32_t routed = tables.names.count() < countOf(kInRouting) ? tables.names.count() : countOf(kInRouting);
    for (int32_t i = 0; i < routed; ++i) {
        // The parameter counts channels from one, and 0 leaves an input unrouted. Values 1, 1, 2
        // send inputs 0 and 1 to channel 0 and input 2 to channel 1.
        const int32_t channel = roundedOf(kInRouting, i) - 1;
        if (channel >= 0)
            tables.routing.findOrInsert(channel)->value.add(i);
    }
}

void CValueListAudio::readPairs(RoutingTables& tables)
{
    if (!isUsable(kMsPairs))
        return;
    const int32_t count = countOf(kMsPairs);
    for (int32_t c = 0; c < count; ++c) {
        // Pairs are counted from one as well, with 0 for a channel in no pair.
        const int32_t pair = roundedOf(kMsPairs, c) - 1;
        if (pair >= 0 && tables.routing.contains(c))
            tables.pairs.findOrInsert(pair)->value.add(c);
    }
    // Only a pair of exactly two channels is a mid/side pair.
    for (auto pair = tables.pairs.begin(); pair; ++pair) {
        if (pair.value().count() != 2)
            continue;
        // Channels were added in ascending order, so the lower one is the mid half: channels 2 and
        // 3 with value 1 form pair 0, labelled "m" and "s" in turn.
        tables.pairRoles.set(pair.value()[0], PairRole{pair.key(), false});
        tables.pairRoles.set(pair.value()[1], PairRole{pair.key(), true});
    }
}

void CValueListAudio::readSidechains(RoutingTables& tables)
{
    if (!isUsable(kSidechain))
        return;
    const int32_t count = countOf(kSidechain);
    for (int32_t c = 0; c < count; ++c) {
        const int32_t source = roundedOf(kSidechain, c);
        // Unlike routing and pairs, the source is counted from zero, so nothing is subtracted. A
        // channel naming itself counts as having no side-chain.
        if (source >= 0 && source != c && tables.routing.contains(c))
            tables.sidechains.set(c, source);
    }
}

CString CValueListAudio::channelLabel(const RoutingTables& tables, int32_t channel, bool& combined,
                                      CStringList* inputNames) const
{
    // Both halves name the inputs of both channels, as in "m(L & R)" and "s(L & R)". The label
    // brings its own brackets, so combined stays false, and inputNames receives nothing for a
    // paired channel.
    if (const auto* role = tables.pairRoles.find(channel)) {
        // The lookup finds an entry because readPairs sets a role only for a pair it holds.
        const Channels& pair = tables.pairs.find(role->value.pair)->value;
        CString label(role->value.side ? "s(" : "m(");
        return label.append(tables.inputsOf(pair[0])).append(" & ").append(tables.inputsOf(pair[1])).append(")");
    }
    const auto* inputs = tables.routing.find(channel);
    if (!inputs)
        return CString();
    combined = inputs->value.count() > 1;
    // Runs only when the caller passed a list, which it does in kActiveChannelNames alone.
    for (int i = 0; inputNames && i < inputs->value.count(); ++i)
        inputNames->add(*tables.names[inputs->value[i]]);
    return tables.inputsOf(channel);
}

CString CValueListAudio::routingLabelItem(const RoutingTables& tables, int32_t channel, const CString& label,
                                          bool combined) const
{
    CString item;
    item.appendChar(channelLetter(channel));
    if (m_routingLabelMode == kActiveChannels)
        return item;
    // Brackets keep several inputs together ahead of the side-chain suffix: L and R with a
    // side-chain source fed by SC read "(L+R):sc(SC)", followed by the raised channel letter.
    CString full = combined ? CString("(").append(label).append(")") : label;
    const auto* source = tables.sidechains.find(channel);
    if (source && tables.routing.contains(source->value))
        full.append(":sc(").append(tables.inputsOf(source->value)).append(")");
    return full.append("[SUP]").append(item).append("[/SUP]");
}

CError* CValueListAudio::addGroupItems(RoutingTables& tables, CStringList& items)
{
    if (getAttrBool(CString("routing-label-disable-current"), false) && !m_groupSelector.resolve())
        bindGroupSelector();
    CStringList colours;
    // Read before the loop, so an error returns before any group item is added.
    if (CError* error = readGroupColours(colours))
        return error;
    for (auto group = tables.groups.begin(); group; ++group) {
        const int32_t g = group.key();
        if (m_routingLabelMode == kActiveGroupsWithChannels && group.value() <= 0)
            continue;
        CString item = textOrUnknown(kGroupNames, g);
        // A colour value outside the swatch's colours shows the name alone.
        const int32_t k = colours.isEmpty() ? -1 : roundToInt32(valueOf(kGroupColor, 0, g));
        if (k >= 0 && k < colours.count())
            item = CString(*colours[k]).append(" ").append(item);
        // The number after ";" counts groups from one: group 0 named Drums ends in "Drums;1".
        item.append(";").append(CString::fromInt(g + 1));
        items.add(g == m_currentGroup ? setNAPrefix(item, false) : item);
    }
    return nullptr;
}

CError* CValueListAudio::readGroupColours(CStringList& colours)
{
    // Without a usable colour parameter the swatch is not looked up, and the empty list makes
    // addGroupItems show names alone.
    if (!isUsable(kGroupColor))
        return nullptr;
    CDynListColorSwatch* swatch = nullptr;
    if (CError* error = findObjectByAttr(swatch, CString("group-color-swatch"), true))
        return error;
    return swatch->requestListItems(0, colours, false);
}

} // namespace zul
