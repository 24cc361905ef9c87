/*
 * Tests an instance parameter from definition through change, reset and undo to preset save and
 * load. A record from floatInfo, stringInfo or the shared tree defines the parameter, a change
 * then passes through applyChange, and the result is read in three places: the current storage,
 * the writes noted by m_bridge, and the lines noted by a CRecordingUndo. A bridge has to be
 * attached before the step whose writes it should see. PresetData adds shared definitions, which a
 * load can look up by the name stored in the preset data.
 */
#include "Audio/Params/CAudioParamChangeContext.h"
#include "Audio/Params/CAudioParamDef.h"
#include "Core/CMemoryReader.h"
#include "ParamTreeSupport.h"

#include <thread>

namespace zul {
namespace {

// Parameters of the instance tree with a bridge on each one's channel.
class Params : public ParamsTest {
protected:
    // Fetches a parameter and moves the one bridge to its channel, so writes of a parameter
    // watched earlier are no longer noted. m_bridge.seen is not cleared here, so a test that
    // switches parameters clears it itself.
    CAudioParam* watched(const char* name)
    {
        CAudioParam* p = param(name);
        m_bridge.attach(m_collector, p);
        return p;
    }
    void TearDown() override
    {
        // Detach while the tree still stands: the base TearDown comes second, and the bridge would
        // otherwise still be attached to a channel of that tree.
        m_bridge.attach(nullptr, nullptr);
        ParamsTest::TearDown();
    }

    CRecordingBridge m_bridge;
};

using Seen = std::vector<std::string>;

TEST_F(Params, DefineAnnouncesTheFormatThenEveryDefaultGroup)
{
    CAudioParam* p = watched("plugin.a");
    const CAudioParamInfo info = floatInfo("defs.a", 1, {{1, 2}, {3}});
    p->define(info, nullptr, nullptr);
    // The first record uses group 9999 and counts groups, here 2. The others replace one group
    // each and count elements, so {1, 2} gives "0 0+2 r" and {3} gives "1 0+1 r".
    EXPECT_EQ(m_bridge.seen, (Seen{"9999 0+2 r", "0 0+2 r", "1 0+1 r"}));
    EXPECT_EQ(m_bridge.senders, (std::vector<const void*>{p, p, p}));
    EXPECT_EQ(p->info().revision, 1u);
    EXPECT_EQ(groupOf(p->current(), 1), (Doubles{3}));
    EXPECT_EQ(groupOf(p->defaults(), 0), (Doubles{1, 2}));
    EXPECT_EQ(m_collector->pendingCount(), 3);

    // Defining again with an equal record has no effect: no new writes, no new revision, no new
    // pending events.
    p->define(info, nullptr, nullptr);
    EXPECT_EQ(m_bridge.seen.size(), 3u);
    EXPECT_EQ(p->info().revision, 1u);
    EXPECT_EQ(m_collector->pendingCount(), 3);

    // The 2 is the element size, not a revision; floatInfo sets no revision, and the parameter
    // counts its own up from 1 to 2. With two values per element, {5, 6} is a single element,
    // hence "0 0+1 r", and the old group 1 is gone.
    p->define(floatInfo("defs.a", 2, {{5, 6}}), nullptr, nullptr);
    EXPECT_EQ(p->info().revision, 2u);
    EXPECT_EQ(p->current().revision(), 2u);
    EXPECT_EQ(p->current().groupCount(), 1);
    EXPECT_EQ(m_bridge.seen, (Seen{"9999 0+2 r", "0 0+2 r", "1 0+1 r", "9999 0+1 r", "0 0+1 r"}));
}

// Elements of a group stay contiguous: a write may start inside the group or exactly at its end,
// never past it. With {1, 2, 3} a start at 3 appends, while a start at 5 would leave 3 and 4
// without values. An absent group counts as empty, so only a start at 0 creates it; group 4 may
// appear although groups 1 to 3 do not exist.
TEST_F(Params, ApplyChangeRejectsGapsAndBadRanges)
{
    struct Case {
        const char* what;
        int32_t group, first, count;
        bool accepted;
        Doubles group0;
    } cases[] = {
        {"gap at 5", 0, 5, 1, false, {1, 2, 3}},
        {"extends at 3", 0, 3, 1, true, {1, 2, 3, 9}},
        {"new group from 0", 4, 0, 1, true, {1, 2, 3}},
        {"new group from 1", 4, 1, 1, false, {1, 2, 3}},
        {"negative first", 0, -1, 1, false, {1, 2, 3}},
        {"negative count", 0, 0, -1, false, {1, 2, 3}},
        {"redefinition group", CAudioParamValueChange::kGroupDefinition, 0, 1, false, {1, 2, 3}},
    };
    m_env->active = true; // every accepted change is one more pending event
    for (const Case& c : cases) {
        // The case text doubles as the parameter name, so each case starts from a fresh parameter
        // that no earlier case has changed.
        CAudioParam* p = watched(c.what);
        p->define(floatInfo("defs.x", 1, {{1, 2, 3}}), nullptr, nullptr);
        // Defining has already caused writes and events of its own, so both baselines are taken
        // after it.
        m_bridge.seen.clear();
        const int32_t pending = m_collector->pendingCount();
        const Doubles values{9};
        CAudioParamValueChange change = floatChange(c.group, c.first, false, values);
        // floatChange derives a count of 1 from the single value. The table's count overrides it,
        // which is how -1 gets into a change.
        change.count = c.count;
        p->applyChange(change, nullptr, nullptr);
        EXPECT_EQ(m_bridge.seen.size(), c.accepted ? 1u : 0u) << c.what;
        EXPECT_EQ(m_collector->pendingCount() > pending, c.accepted) << c.what;
        EXPECT_EQ(groupOf(p->current(), 0), c.group0) << c.what;
        if (c.accepted && c.group == 4) {
            EXPECT_EQ(groupOf(p->current(), 4), values);
        }
    }
}

// The recorder gets the whole group before and after the change, not just the element written:
// changing element 1 from 2 to 7 records "1 2" and then "1 7".
TEST_F(Params, UndoEntryRecordsOldAndNewValues)
{
    CAudioParam* p = param("plugin.u");
    p->define(floatInfo("defs.u", 1, {{1, 2}}), nullptr, nullptr);
    CRecordingUndo undo;
    CAudioParamChangeContext context;
    context.undoEntry = &undo;
    const Doubles values{7};
    p->applyChange(floatChange(0, 1, false, values), nullptr, &context);
    EXPECT_EQ(undo.lines, (Seen{"old plugin.u 0 1 2", "new plugin.u 0 1 7"}));
}

TEST_F(Params, ResetToDefaults)
{
    CAudioParam* p = watched("plugin.r");
    p->define(floatInfo("defs.r", 1, {{1, 2, 3}, {4}, {5, 6}}), nullptr, nullptr);
    // Leave only group 0, changed: the default storage still has three groups.
    const Doubles nine{9};
    const Doubles none{};
    // A replacing change without values empties its group. Group 2 is emptied this way and group 0
    // shrinks to {9}, while group 1 still holds its default {4}.
    p->applyChange(floatChange(2, 0, true, none), nullptr, nullptr);
    p->applyChange(floatChange(0, 0, true, nine), nullptr, nullptr);
    m_bridge.seen.clear();
    // Group 3 exists neither in the current values nor in the defaults, so nothing is written.
    p->resetToDefaults(3, -1, nullptr, nullptr, false);
    EXPECT_TRUE(m_bridge.seen.empty());
    // Group -1 with element -1 resets every default group, each by one replacing write. Group 1 is
    // written too, although it already holds its default.
    p->resetToDefaults(-1, -1, nullptr, nullptr, false);
    EXPECT_EQ(m_bridge.seen, (Seen{"0 0+3 r", "1 0+1 r", "2 0+2 r"}));
    EXPECT_EQ(groupOf(p->current(), 2), (Doubles{5, 6}));

    // One element beyond the group's end: the gap comes from the default vector.
    p->applyChange(floatChange(1, 0, true, none), nullptr, nullptr);
    m_bridge.seen.clear();
    // Group 1 is empty and element 2 is asked for, so elements 0 and 1 must be filled first to
    // keep the group contiguous. That makes three writes of one element each, without replace. The
    // values are 1, 2, 3 by element index, not group 1's own default 4.
    p->resetToDefaults(1, 2, nullptr, nullptr, false);
    EXPECT_EQ(m_bridge.seen, (Seen{"1 0+1", "1 1+1", "1 2+1"}));
    EXPECT_EQ(groupOf(p->current(), 1), (Doubles{1, 2, 3}));
    // The last argument picks the source of the default. Group 2 is {5, 9} after this change; with
    // true, element 1 becomes 1, the first value of all the defaults, and with false it becomes 6,
    // the group's own default at that index.
    p->applyChange(floatChange(2, 1, false, nine), nullptr, nullptr);
    p->resetToDefaults(2, 1, nullptr, nullptr, true);
    EXPECT_EQ(groupOf(p->current(), 2), (Doubles{5, 1}));
    p->resetToDefaults(2, 1, nullptr, nullptr, false);
    EXPECT_EQ(groupOf(p->current(), 2), (Doubles{5, 6}));
}

// An element index arrives from an editor's message: one that no group can
// hold is refused before any write, however far away it lies.
TEST_F(Params, ResetOfAnElementNoGroupCanHoldDoesNothing)
{
    CAudioParam* p = watched("plugin.far");
    p->define(floatInfo("defs.far", 1, {{1, 2, 3}}), nullptr, nullptr);
    m_bridge.seen.clear();
    // kMaxElements itself is already out of range, so the highest usable index is one less. Both
    // modes are tried, since a reset past the end normally fills the gap element by element and
    // would start writing at element 3 here.
    for (int32_t element : {CAudioParamStorage::kMaxElements, 1335754752, INT32_MAX}) {
        p->resetToDefaults(0, element, nullptr, nullptr, false);
        p->resetToDefaults(0, element, nullptr, nullptr, true);
    }
    EXPECT_TRUE(m_bridge.seen.empty());
    EXPECT_EQ(groupOf(p->current(), 0), (Doubles{1, 2, 3}));
}

// Resetting one element here gives it the first default value, 1, and not a default from its own
// group: {9, 9} becomes {9, 1}. Resetting everything restores group 0 to {1, 2} but leaves group 1
// empty instead of giving it back its default {3}.
TEST_F(Params, ResetToStorageDefaults)
{
    CAudioParam* p = param("plugin.s");
    p->define(floatInfo("defs.s", 1, {{1, 2}, {3}}), nullptr, nullptr);
    const Doubles nine{9, 9};
    p->applyChange(floatChange(1, 0, true, nine), nullptr, nullptr);
    p->resetToStorageDefaults(1, 1, nullptr, nullptr);
    EXPECT_EQ(groupOf(p->current(), 1), (Doubles{9, 1}));
    p->resetToStorageDefaults(-1, -1, nullptr, nullptr);
    EXPECT_EQ(groupOf(p->current(), 0), (Doubles{1, 2}));
    EXPECT_EQ(groupOf(p->current(), 1), Doubles{});
}

TEST_F(Params, StringValues)
{
    CAudioParam* number = param("plugin.number");
    number->define(floatInfo("defs.number", 1, {{1}}), nullptr, nullptr);
    // A text sent to a numeric parameter is ignored, and reading a text from one gives an empty
    // string instead of an error.
    number->setStringValue(0, 0, CString("text"), nullptr, nullptr, nullptr);
    EXPECT_EQ(groupOf(number->current(), 0), (Doubles{1}));
    EXPECT_EQ(textOf(number->getStringValue(0, 0)), "");

    CAudioParam* names = watched("plugin.names");
    names->define(stringInfo("defs.names", {"L", "R"}), nullptr, nullptr);
    int sender = 0;
    names->setStringValue(0, 1, CString("Right"), &sender, nullptr, nullptr);
    // The sender pointer passed to the setter reaches the bridge unchanged, so a listener can
    // recognise its own writes.
    EXPECT_EQ(m_bridge.senders.back(), &sender);
    EXPECT_EQ(textsOf(names->current(), 0), (std::vector<std::string>{"L", "Right"}));
    EXPECT_EQ(textOf(names->getStringValue(0, 1)), "Right");
    // Missing values read as their default, beyond the defaults as the first.
    EXPECT_EQ(textOf(names->getStringValue(3, 1)), "R");
    EXPECT_EQ(textOf(names->getStringValue(0, 7)), "L");
}

TEST_F(Params, MarkPresetNamesUser)
{
    CAudioParam* name = param("plugin.preset-name");
    name->define(stringInfo("defs.preset-name", {"Default"}), nullptr, nullptr);
    CAudioParam* gain = param("plugin.gain");
    // Linking the same name parameter twice keeps one link, so marking does not handle it twice.
    gain->addLinkedPresetName(name);
    gain->addLinkedPresetName(name);
    EXPECT_EQ(gain->linkedPresetNameCount(), 1);
    CRecordingUndo undo;
    gain->markPresetNamesUser(0, &undo);
    EXPECT_EQ(textOf(name->getStringValue(0, 0)), "User");
    EXPECT_EQ(undo.lines.size(), 2u);
    // The first call recorded one old and one new line. The text is "User" by now, so a second
    // call adds no undo lines.
    gain->markPresetNamesUser(0, &undo);
    EXPECT_EQ(undo.lines.size(), 2u);
}

// Notes each deferred call and whether another thread could take the lock.
class CDeferredProbe : public CAudioParamDeferredTarget {
public:
    explicit CDeferredProbe(CAudioParam& param) : m_param(param) {}
    void runDeferredCall(int32_t code, double value) override
    {
        bool free = false;
        // The attempt runs on a second thread because a lock that its holder can enter again would
        // look free from the calling thread. Whoever enters also leaves on that same thread, and
        // join comes before free is read.
        std::thread([&] {
            free = m_param.lock().tryEnter();
            if (free)
                m_param.lock().leave();
        }).join();
        calls.push_back(std::to_string(code) + ":" + std::to_string(int(value)) + (free ? " unlocked" : " locked"));
    }
    std::vector<std::string> calls;

private:
    CAudioParam& m_param;
};

// A deferred call belongs to the outermost guard: releasing an inner one runs nothing, and the
// calls start only once the lock is free. They are keyed by target and code, and adding a known
// code replaces its value while keeping its place in the order.
TEST_F(Params, DeferredCallsRunAfterTheOutermostGuard)
{
    CAudioParam* p = watched("plugin.d");
    p->define(floatInfo("defs.d", 1, {{0}}), nullptr, nullptr);
    CDeferredProbe probe(*p);
    m_bridge.deferTo = &probe;
    // The bridge uses the size of seen as the code, so clearing it makes the next write code 1.
    // The first change queues code 1 with value 0 (its group), the second code 2 with value 1; the
    // inner guard then turns call 1's value into 5.
    m_bridge.seen.clear();
    {
        // The extra scope ends the outer guard before the last check; probe is declared outside it
        // because the queued calls reach it as the guard goes.
        CAudioParamGuard outer(*p, nullptr);
        const Doubles a{1}, b{2};
        p->applyChange(floatChange(0, 0, true, a), &outer, nullptr);
        p->applyChange(floatChange(1, 0, true, b), &outer, nullptr);
        CAudioParamGuard inner(*p, &outer);
        inner.addDeferredCall(&probe, 1, 5); // replaces the value of call 1
        inner.release();
        EXPECT_TRUE(probe.calls.empty());
    }
    EXPECT_EQ(probe.calls, (Seen{"1:5 unlocked", "2:1 unlocked"}));
}

// Definitions in the shared tree for preset data.
class PresetData : public Params {
protected:
    void SetUp() override
    {
        Params::SetUp();
        // The converter tree is built before the definitions, as each of them names
        // shared::audio.paramcvt.real as its converter.
        build<CObject>({"core:object",
                        "audio",
                        {},
                        {{"core:object", "paramcvt", {}, {{"audio:cvt-real", "real", {{"decimals", "2"}}, {}}}}}});
        // In def-values a semicolon separates groups and a comma separates elements, so "1,2;3"
        // gives the groups {1, 2} and {3}. A null flag leaves the definition without any of the
        // three storage attributes.
        auto def = [](const char* name, const char* defValues, const char* flag) {
            std::vector<std::pair<std::string, std::string>> attrs{{"converter", "shared::audio.paramcvt.real"},
                                                                   {"min-values", "-10"},
                                                                   {"max-values", "10"},
                                                                   {"def-values", defValues}};
            if (flag)
                attrs.push_back({flag, "true"});
            return CodeNode{"audio:param", name, attrs, {}};
        };
        build<CObject>({"core:object",
                        "defs",
                        {},
                        {def("gain", "1,2;3", "is-storable"), def("plain", "4", nullptr),
                         def("global", "5", "is-global"), def("kept", "6", "is-persistent")}});
    }

    // The path must name a parameter definition in the shared tree, because the cast result is
    // used directly. The reference points into that definition, so it is good only as long as the
    // tree is.
    const CAudioParamInfo& infoOf(const char* path)
    {
        return dynamic_cast<CAudioParamDef*>(m_shared->findObject(CString(path)))->info();
    }

    // Group -1 saves all groups. prefixLength is the number of leading characters cut from the
    // definition's name before it is stored.
    CDataBlock saved(CAudioParam* p, int32_t group, int32_t prefixLength)
    {
        CDataBlock block;
        p->savePresetData(block, nullptr, group, prefixLength);
        return block;
    }

    std::string storedName(const CDataBlock& block)
    {
        // The name is the first field of the block, so it can be read without decoding the values
        // behind it.
        CMemoryReader reader(block.data(), block.size());
        CString name;
        EXPECT_TRUE(noError(reader.readString(name)));
        return textOf(name);
    }
};

// "defs.gain" has 9 characters: cutting 5 leaves "gain", cutting 9 leaves nothing, and a length of
// 50 is limited to the name instead of reading past its end.
TEST_F(PresetData, SavedNameLosesThePrefix)
{
    CAudioParam* p = param("plugin.g");
    p->define(infoOf("defs.gain"), nullptr, nullptr);
    EXPECT_EQ(storedName(saved(p, -1, 0)), "defs.gain");
    EXPECT_EQ(storedName(saved(p, -1, 5)), "gain");
    EXPECT_EQ(storedName(saved(p, -1, 9)), "");
    EXPECT_EQ(storedName(saved(p, -1, 50)), "");
}

TEST_F(PresetData, LoadDefinesFromTheStoredName)
{
    CAudioParam* source = param("plugin.source");
    source->define(infoOf("defs.gain"), nullptr, nullptr);
    const Doubles values{-20, 5, 20};
    source->applyChange(floatChange(0, 0, true, values), nullptr, nullptr);
    const CDataBlock all = saved(source, -1, 5);

    // Undefined, found by prefix + name, loaded and clamped.
    CAudioParam* target = watched("plugin.target");
    CRecordingUndo undo;
    CAudioParamChangeContext context;
    context.undoEntry = &undo;
    // The data was saved without its first 5 characters, so the prefix "defs." plus the stored
    // "gain" finds the definition again. The parameter is defined first and takes its values after
    // that.
    EXPECT_TRUE(noError(target->loadPresetData(all, nullptr, false, &context, -1, -1, CString("defs."))));
    EXPECT_EQ(target->info().revision, 1u);
    EXPECT_EQ(groupOf(target->current(), 0), (Doubles{-10, 5, 10}));
    EXPECT_EQ(groupOf(target->current(), 1), (Doubles{3}));
    // The first three writes come from the definition with its defaults, the last two from the
    // loaded groups. All old values are recorded before any new ones, and since the definition is
    // already in place the old values are the defaults 1 2 and 3.
    EXPECT_EQ(m_bridge.seen, (Seen{"9999 0+2 r", "0 0+2 r", "1 0+1 r", "0 0+3 r", "1 0+1 r"}));
    EXPECT_EQ(undo.lines, (Seen{"old plugin.target 0 1 2", "old plugin.target 1 3", "new plugin.target 0 -10 5 10",
                                "new plugin.target 1 3"}));

    // One group into group 1 from element 1, and as defaults.
    const CDataBlock group0 = saved(source, 0, 0);
    // Target group 1 and first element 1 redirect the saved group 0: element 0 keeps its 3 and the
    // three loaded values follow it.
    EXPECT_TRUE(noError(target->loadPresetData(group0, nullptr, false, nullptr, 1, 1, CString())));
    EXPECT_EQ(groupOf(target->current(), 1), (Doubles{3, -10, 5, 10}));
    // With the third argument true the load goes to the default storage and replaces it as a
    // whole, so the former default group 1 disappears.
    EXPECT_TRUE(noError(target->loadPresetData(group0, nullptr, true, nullptr, -1, -1, CString())));
    EXPECT_EQ(groupOf(target->defaults(), 0), (Doubles{-10, 5, 10}));
    EXPECT_EQ(target->defaults().groupCount(), 1);
}

TEST_F(PresetData, UnknownOrUnstoredDefinitions)
{
    // An undefined parameter takes the definition the entry names; one that
    // presets do not store keeps its default whatever the entry holds.
    struct Case {
        const char* definition;
        // The stored value is 7 in every case. Only the definitions flagged is-persistent or
        // is-storable take it; "plain" and "global" end up defined but keep 4 and 5, and the load
        // still reports no error.
        Doubles expected;
    } cases[] = {{"plain", {4}}, {"global", {5}}, {"kept", {7}}, {"gain", {7}}};
    for (const Case& c : cases) {
        const std::string defName = std::string("defs.") + c.definition;
        CAudioParam* source = param(("plugin.source-" + std::string(c.definition)).c_str());
        source->define(infoOf(defName.c_str()), nullptr, nullptr);
        const Doubles stored{7};
        source->applyChange(floatChange(0, 0, true, stored), nullptr, nullptr);
        CAudioParam* target = param(("plugin.target-" + std::string(c.definition)).c_str());
        EXPECT_TRUE(noError(target->loadPresetData(saved(source, -1, 0), nullptr, false, nullptr, -1, -1, CString())));
        EXPECT_TRUE(target->isDefined()) << c.definition;
        EXPECT_EQ(groupOf(target->current(), 0), c.expected) << c.definition;
    }

    CAudioParam* plain = param("plugin.plain");
    plain->define(infoOf("defs.plain"), nullptr, nullptr);
    const CDataBlock plainData = saved(plain, -1, 0);

    CAudioParam* unknown = param("plugin.unknown");
    CDataBlock renamed = saved(param("plugin.source"), -1, 0); // an undefined parameter stores an empty name
    // The empty stored name leaves just the prefix "nowhere.", which matches no definition. The
    // entry is skipped without an error and the parameter stays undefined.
    EXPECT_TRUE(noError(unknown->loadPresetData(renamed, nullptr, false, nullptr, -1, -1, CString("nowhere."))));
    EXPECT_FALSE(unknown->isDefined());

    // Three missing bytes make the load fail even though presets do not store this parameter, so
    // the entry is still read and checked.
    CDataBlock truncated(plainData.data(), plainData.size() - 3);
    EXPECT_NE(firstLine(plain->loadPresetData(truncated, nullptr, false, nullptr, -1, -1, CString())), "(no error)");
    EXPECT_EQ(groupOf(plain->current(), 0), (Doubles{4}));
}

} // namespace
} // namespace zul
