// The audio value lists on a tree of test bridges: the routing labels of 32
// inputs on 32 internal channels in every label mode against a plain
// function building the same strings with std::string, and the regeneration
// that one value change of a fast parameter causes in a list of its 32
// element texts against building and comparing the same texts in a
// std::vector<std::string>. Each iteration times both on the thread's
// processor clock, so every ratio comes from one run.
#include "Audio/InterfaceClient/InterfaceClientCreators.h"
#include "Core/CCoreCreators.h"
#include "Core/CError.h"
#include "Core/CLog.h"
#include "Core/CNotifyServer.h"
#include "ListsTables.h"
#include "ThreadTime.h"
#include "UI/Params/Base/CTagTemplate.h"
#include "UI/Params/Base/TestBridges.h"
#include "UI/Params/CValueListAudio.h"
#include "UI/Params/UIParamsCreators.h"

#include <map>
#include <string>
#include <vector>

using namespace zul;
using zul::uiparams_test::CListBridge;

namespace {

constexpr int kChannels = 32;
// The position in this array is the mode number that plainLabels tests and that indexes
// CBenchTree::labels, so a reordering or a new mode has to be carried into plainLabels and the
// loops that count to 6.
const char* const kModes[] = {"full",
                              "active-channels",
                              "active-channel-names",
                              "active-groups",
                              "active-groups-with-channels",
                              "active-group-per-channel"};

void quietLog(const CString&, void*) {}

// Input k feeds channel k; channels 0 to 7 form four mid/side pairs; channel
// c is in group c / 8.
struct PlainRouting {
    // Names and groups count from zero, while routing and pairs hold one-based numbers in which 0
    // means not routed or not paired.
    std::vector<std::string> names;
    std::vector<std::string> groupNames;
    std::vector<int> routing;
    std::vector<int> grouping;
    std::vector<int> pairs;

    // Channel 0 gets In1, routing 1, group 0 and pair 1; channel 7 gets pair 4; channel 8 starts
    // group 1 and has pair 0. Eight groups are named, but 32 channels fill just groups 0 to 3.
    PlainRouting()
    {
        for (int c = 0; c < kChannels; ++c) {
            names.push_back("In" + std::to_string(c + 1));
            routing.push_back(c + 1);
            grouping.push_back(c / 8);
            pairs.push_back(c < 8 ? c / 2 + 1 : 0);
        }
        for (int g = 0; g < 8; ++g)
            groupNames.push_back("G" + std::to_string(g + 1));
    }
};

// Inputs {0, 2} give "In1+In3"; an empty list gives an empty string.
std::string joined(const PlainRouting& r, const std::vector<int>& inputs)
{
    std::string text;
    for (size_t i = 0; i < inputs.size(); ++i)
        text += (i ? "+" : "") + r.names[size_t(inputs[i])];
    return text;
}

// The labels of one mode, every group shown, as std::string does it.
std::vector<std::string> plainLabels(int mode, const PlainRouting& r)
{
    // Turns the input-to-channel table round into the inputs of each channel. Inputs are visited
    // in ascending order, which fixes the order of the names in a joined label.
    std::map<int, std::vector<int>> routing, pairs;
    for (size_t i = 0; i < r.routing.size(); ++i)
        if (r.routing[i] > 0)
            routing[r.routing[i] - 1].push_back(int(i));
    // A channel without inputs is left out of its pair, so a half-routed pair ends up with one
    // member and gets no role below; its routed channel is then labelled like an unpaired one.
    for (size_t c = 0; c < r.pairs.size(); ++c)
        if (r.pairs[c] > 0 && routing.count(int(c)))
            pairs[r.pairs[c] - 1].push_back(int(c));
    std::map<int, std::pair<int, bool>> roles;
    for (const auto& [pair, channels] : pairs)
        if (channels.size() == 2) {
            // Channels were added in ascending order, so the lower one is mid (false) and the
            // higher one side (true).
            roles[channels[0]] = {pair, false};
            roles[channels[1]] = {pair, true};
        }
    std::map<int, int> groups;
    std::vector<std::string> out;
    for (int c = 0; c < int(r.grouping.size()); ++c) {
        const int g = r.grouping[size_t(c)];
        // This mode yields exactly one entry for each channel, -1 standing for a channel without
        // inputs, and needs none of the label work below.
        if (mode == 5) {
            out.push_back(std::to_string(routing.count(c) ? g : -1));
            continue;
        }
        // Enters the group even if none of its channels is routed. emplace leaves an existing
        // entry alone, so the count that mode 4 keeps is not reset by the group's next channel.
        if (mode == 3 || mode == 4)
            groups.emplace(g, 0);
        std::string label;
        bool combined = false;
        // Both halves of a pair show the same two input lists and differ in the prefix: channel 0
        // gives "m(In1 & In2)" and channel 1 "s(In1 & In2)".
        if (roles.count(c)) {
            const std::vector<int>& pair = pairs[roles[c].first];
            label = std::string(roles[c].second ? "s(" : "m(") + joined(r, routing[pair[0]]) + " & " +
                    joined(r, routing[pair[1]]) + ")";
        } else if (routing.count(c)) {
            label = joined(r, routing[c]);
            // Marks a label such as "In1+In2" that needs brackets before its channel letter; a
            // pair's label already has its own.
            combined = routing[c].size() > 1;
            // Names are added here, in the unpaired branch, so paired channels add none: with this
            // routing the mode yields the 24 names In9 to In32.
            if (mode == 2)
                for (int input : routing[c])
                    out.push_back(r.names[size_t(input)]);
        }
        // An empty label means no input feeds the channel, so it gets no letter and does not count
        // for its group.
        if (label.empty())
            continue;
        // Channels 0 to 25 are A to Z and 26 to 31 are a to f; the two alphabets would last for 52
        // channels.
        const std::string letter(1, char(c < 26 ? 'A' + c : 'a' + c - 26));
        // Mode 4 only counts here and mode 0 adds text: channel 8 becomes "In9[SUP]I[/SUP]". Modes
        // 2 and 3 fall through, their entries being made elsewhere.
        if (mode == 4)
            ++groups[g];
        else if (mode == 1)
            out.push_back(letter);
        else if (mode == 0)
            out.push_back((combined ? "(" + label + ")" : label) + "[SUP]" + letter + "[/SUP]");
    }
    // The map lists groups in ascending order. Mode 3 takes every group that has a channel, mode 4
    // those with at least one labelled channel; group 0 becomes "G1;1", its name and one-based
    // number.
    for (const auto& [g, count] : groups)
        if (mode == 3 || count > 0)
            out.push_back(r.groupNames[size_t(g)] + ";" + std::to_string(g + 1));
    return out;
}

std::vector<double> doubles(const std::vector<int>& values)
{
    return std::vector<double>(values.begin(), values.end());
}

// The editor's side: the client's counts, the bridges, a selector and one
// list per label mode (plus a list of a fast parameter's texts).
class CBenchTree {
public:
    // Builds from the bottom up: the client's counts, the bridges and the selector exist before
    // the lists that refer to them. The errors returned along the way are discarded by delete,
    // which does nothing for null, so the benchmarks check the finished lists instead.
    CBenchTree()
    {
        static const CCreatorRecord table[] = {
            ZUL_CREATOR("bench:list-bridge", CListBridge),
            ZUL_CREATOR_TABLE_END,
        };
        // The benchmark library may call a benchmark function several times, each call making a
        // new tree, but the creator tables are registered once per process.
        static bool registered = false;
        if (!registered) {
            registered = true;
            for (const CCreatorRecord* creators : {kCoreCreators, kInterfaceClientCreators, kUIParamsCreators, table})
                delete CCreatorRegistry::registerTable(creators);
        }
        root = new CObject;
        root->makeRoot();
        root->setNotifyServer(new CNotifyServer);
        delete root->addChild(ui, CString("ui:ui-event-bridge"), CString("ui"), false);
        CObject* templ = nullptr;
        delete ui->addChild(templ, CString("core:object"), CString("uiparam-template"), false);
        // The template is stored under "uiparam", the same name the lists pass as ui-param-tag.
        templ->setDefinition(new uiparams_test::CTagTemplate("ui:ui-param"));
        ui->addTemplate(CString("uiparam"), templ);
        CObject* made = nullptr;
        delete ui->addChild(made, CString("audio:interface-client"), CString("interface-client"), false);
        client = dynamic_cast<CAudioInterfaceClient*>(made);
        client->handleIOChannelCounts(kChannels, 2, 0);
        client->handleInternalChannelCount(kChannels);
        // Matches the eight group names, of which the grouping uses four.
        client->handleGroupCount(8);
        bridge("in-channel-names-bridge", std::vector<double>(kChannels), plain.names);
        bridge("group-names-bridge", std::vector<double>(8), plain.groupNames);
        bridge("grouping-bridge", doubles(plain.grouping), {});
        bridge("in-routing-bridge", doubles(plain.routing), {});
        bridge("ms-pairs-bridge", doubles(plain.pairs), {});
        std::vector<std::string> texts;
        for (int e = 0; e < kChannels; ++e)
            texts.push_back("v" + std::to_string(e));
        // Kept because the regeneration benchmark edits its texts; the values list binds to the
        // same bridge through "ui.value-bridge".
        fast = bridge("value-bridge", std::vector<double>(kChannels), texts);
        build("ui:param-group-selector", "selector", {{"interface-client", "ui.interface-client"}});
        // Filled in the order of kModes, so labels[mode] can be compared with plainLabels(mode).
        for (const char* mode : kModes)
            labels.push_back(dynamic_cast<CValueListAudio*>(build("ui:value-list", mode,
                                                                  {{"mode", "audio-routing-labels"},
                                                                   {"routing-label-mode", mode},
                                                                   {"ui-param-tag", "uiparam"},
                                                                   {"group-selector", "ui.selector"},
                                                                   {"routing-label-show-all-groups", "true"}})));
        values = dynamic_cast<CValueListAudio*>(
            build("ui:value-list", "values",
                  {{"mode", "audio-param-values"}, {"ui-param-tag", "uiparam"}, {"bridge", "ui.value-bridge"}}));
    }
    ~CBenchTree() { root->destroyTree(); }

    // The values and texts are filled in after build has run the bridge's init, but before any
    // list is built.
    CListBridge* bridge(const char* name, std::vector<double> values, std::vector<std::string> texts)
    {
        auto* made = dynamic_cast<CListBridge*>(build("bench:list-bridge", name, {}));
        made->values = std::move(values);
        made->texts = std::move(texts);
        return made;
    }

    // Attributes are set before init, and the children are created before they are initialised;
    // every object of the tree made through here goes through this same order.
    CObject* build(const char* tag, const char* name, const std::vector<std::pair<const char*, const char*>>& attrs)
    {
        CObject* child = nullptr;
        delete ui->addChild(child, CString(tag), CString(name), false);
        for (const auto& [attr, value] : attrs)
            delete child->setAttrString(CString(attr), CString(value), false);
        delete child->init();
        delete child->createChilds();
        delete child->initChilds();
        return child;
    }

    // A member with its own constructor, so its tables are complete before the tree's constructor
    // body copies them into the bridges.
    PlainRouting plain;
    CObject* root = nullptr;
    CObject* ui = nullptr;
    CAudioInterfaceClient* client = nullptr;
    CListBridge* fast = nullptr;
    std::vector<CValueListAudio*> labels;
    CValueListAudio* values = nullptr;
};

// Narrows each character to char, which is enough for the ASCII texts made here, so that a list
// can be compared with the plain result.
std::vector<std::string> strings(const CStringList& list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list.count(); ++i) {
        std::string text;
        for (int k = 0; k < list[i]->length(); ++k)
            text += char(list[i]->at(k));
        out.push_back(text);
    }
    return out;
}

// The mean times per iteration and their ratio, measured against plain.
void setCounters(benchmark::State& state, const char* measuredName, double measured, double plain)
{
    // The arguments are sums over all iterations, so each is divided once; the ratio needs no
    // division because both sums cover the same iterations.
    const double runs = double(state.iterations());
    state.counters[measuredName] = measured / runs;
    state.counters["plain_ns"] = plain / runs;
    state.counters["ratio"] = plain > 0 ? measured / plain : 0.0;
}

void BM_RoutingLabels(benchmark::State& state)
{
    // The observer stays set while the inner block lives, so messages logged while the tree is
    // built or destroyed also go to quietLog.
    CLog::setObserver(&quietLog, nullptr);
    {
        CBenchTree tree;
        // Checks, outside the timing, that both sides produce identical strings in every mode. An
        // error set before the loop keeps the loop from running, so differing work gives no ratio.
        for (int mode = 0; mode < 6; ++mode) {
            CStringList items;
            delete tree.labels[size_t(mode)]->buildRoutingLabels(items);
            if (strings(items) != plainLabels(mode, tree.plain))
                state.SkipWithError((std::string("the plain labels differ in mode ") + kModes[mode]).c_str());
        }
        double lists = 0.0, plain = 0.0;
        for (auto _ : state) {
            // One sample covers all six lists, including making and freeing the string list of
            // each.
            lists += timed([&] {
                for (CValueListAudio* list : tree.labels) {
                    CStringList items;
                    delete list->buildRoutingLabels(items);
                    benchmark::DoNotOptimize(items.count());
                }
            });
            plain += timed([&] {
                for (int mode = 0; mode < 6; ++mode)
                    benchmark::DoNotOptimize(plainLabels(mode, tree.plain).size());
            });
        }
        setCounters(state, "labels_ns", lists, plain);
    }
    CLog::setObserver(nullptr, nullptr);
}
// The argument only puts the size in the benchmark's name; the function itself reads kChannels.
BENCHMARK(BM_RoutingLabels)->Arg(kChannels);

void BM_FastParameterRegeneration(benchmark::State& state)
{
    CLog::setObserver(&quietLog, nullptr);
    {
        CBenchTree tree;
        // Errors were discarded while building, so the number of texts is what shows that the list
        // is bound to its bridge.
        if (tree.values->texts().count() != kChannels)
            state.SkipWithError("the value list was not built");
        std::vector<std::string> stored(tree.fast->texts);
        double regenerate = 0.0, plain = 0.0;
        int change = 0;
        for (auto _ : state) {
            // Done outside both timers. The counter goes v1, v2 and so on from the initial v0, so
            // the text differs from the stored one in every iteration and neither side gets an
            // unchanged round.
            tree.fast->texts[0] = "v" + std::to_string(++change);
            regenerate += timed([&] { delete tree.fast->changed(); });
            plain += timed([&] {
                // Copies all 32 texts, as a rebuild would. The changed text is the first, so the
                // comparison stops there and the swap follows each time.
                std::vector<std::string> built(tree.fast->texts.begin(), tree.fast->texts.end());
                if (built != stored)
                    stored.swap(built);
                benchmark::DoNotOptimize(stored.data());
            });
        }
        // After the loop stored holds the last texts, so this proves that the list really followed
        // the changes that were timed.
        if (strings(tree.values->texts()) != stored)
            state.SkipWithError("the list did not follow the parameter");
        setCounters(state, "change_ns", regenerate, plain);
    }
    CLog::setObserver(nullptr, nullptr);
}
BENCHMARK(BM_FastParameterRegeneration)->Arg(kChannels);

} // namespace

// The counter names must match those the benchmarks pass to setCounters, which itself adds
// "plain_ns" and "ratio".
void addRoutingTables(RatioReporter& reporter)
{
    reporter.addTable(
        "BM_RoutingLabels", "routing labels, six modes, against the same strings with std::string (ns)",
        {{"labels", "labels_ns", "%12.0f"}, {"plain", "plain_ns", "%12.0f"}, {"ratio", "ratio", "%12.1f"}});
    reporter.addTable(
        "BM_FastParameterRegeneration",
        "one value change regenerating a list of 32 texts, against a vector of strings (ns)",
        {{"change", "change_ns", "%12.0f"}, {"plain", "plain_ns", "%12.0f"}, {"ratio", "ratio", "%12.1f"}});
}
