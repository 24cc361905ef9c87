/*
 * These tests check what a registry takes from its attributes and from the store while it is
 * built: identifiers, prefixes, flags, banks, the default preset and stored lists. Store items
 * must therefore be written before the registry that reads them is built. Some tests look at the
 * registries of the product's template, others add one registry with chosen attributes to the
 * finished instance. The rest covers the master reset and its undo step, preset data applied as
 * defaults, and the static checks that tell whether a preset's routing entries fit a channel
 * set-up.
 */
#include "Audio/Params/CAudioParamStorage.h"
#include "RegistryTestSupport.h"

namespace zul {
namespace {

using Names = std::vector<std::string>;

// The titles keep the bank's order, so comparing two results also compares the positions of the
// presets.
Names presetNames(const CAudioPresetBank& bank)
{
    Names names;
    for (int i = 0; i < bank.presetCount(); ++i)
        names.push_back(textOf(bank.preset(i)->name()));
    return names;
}

// Has no SetUp() of its own that builds the instance, because some tests must fill the store
// first, one adds a registry to the build, and the routing tests need no instance.
class RegistrySetup : public InstanceTest {};

TEST_F(RegistrySetup, TheShippedRegistries)
{
    buildInstance();
    struct Case {
        const char* name;
        const char* id;
        const char* hierarchy;
        bool master, enumerated;
        const char* presetName;
    } cases[] = {
        {"param-registry-io", "KSIO", "plugin.modMain.io-params.", false, false, nullptr},
        {"param-registry", "y0au", "plugin.modMain.", true, false, "plugin.modMain.preset-name"},
        {"param-registry-uistyle", "KSUS", "plugin.modMain.uistyle-params.", false, true,
         "plugin.modMain.uistyle-params.mode-name"},
        {"param-registry-eq", "y0au0", "plugin.modMain.modTavelEQ.eq-params.", false, false, nullptr},
        {"param-registry-dynmode", "y0au1", "plugin.modMain.modTavelEQ.dyn-params.", false, true,
         "plugin.modMain.modTavelEQ.dyn-params.mode-name"},
        {"param-registry-spectrum", "KSSP", "plugin.modMain.modTavelEQ.spectrum-params.", false, false,
         "plugin.modMain.modTavelEQ.spectrum-params.mode-name"},
        {"param-registry-eqareas", "KSEA", "plugin.modMain.modTavelEQ.eqareas-params.", false, false,
         "plugin.modMain.modTavelEQ.eqareas-params.mode-name"},
    };
    // The template also holds the instance's own services; the test's come first.
    for (const Case& c : cases) {
        // The cast gives null both for a missing child and for a child of another type, so the
        // assertion below covers the two.
        auto* r = dynamic_cast<CAudioParamRegistry*>(m_plugin->findChild(CString(c.name)));
        ASSERT_NE(r, nullptr) << c.name;
        EXPECT_EQ(textOf(r->nameBase()), c.name);
        EXPECT_EQ(textOf(r->id()), c.id);
        EXPECT_EQ(textOf(r->hierarchyPrefix()), c.hierarchy);
        EXPECT_EQ(textOf(r->defNamePrefix()), "");
        EXPECT_EQ(r->isMaster(), c.master) << c.name;
        EXPECT_EQ(r->isEnumerated(), c.enumerated) << c.name;
        EXPECT_FALSE(r->isElementEnum());
        EXPECT_EQ(r->collector(), m_collector);
        EXPECT_EQ(r->undo(), m_undo);
        // A null pointer on either side becomes an empty string, so a registry without a name
        // parameter matches a case without one.
        EXPECT_EQ(r->presetNameParam() ? textOf(r->presetNameParam()->name()) : "", c.presetName ? c.presetName : "");
        EXPECT_EQ(r->groupNamesParam(), param("io-params.group-names"));
    }
    // The master loaded the factory bank; the dynamics-mode list came from
    // its embedded default; the UI-style registry stores none.
    const CAudioParamRegistry* master = registry();
    EXPECT_EQ(textOf(master->factoryBank()->name()), "Factory ROM");
    EXPECT_EQ(textOf(master->sessionBank()->name()), "Session Bank");
    EXPECT_EQ(presetNames(*master->sessionBank()), (Names{"y0au:Default", "y0au:Bright", "y0au:Dark"}));
    // The session bank starts with the same presets as the factory bank, in the same order.
    EXPECT_EQ(presetNames(*master->factoryBank()), presetNames(*master->sessionBank()));
    ASSERT_NE(registry("param-registry-dynmode")->listBank(), nullptr);
    EXPECT_EQ(registry("param-registry-dynmode")->listBank()->presetCount(), 4);
    EXPECT_EQ(registry("param-registry-uistyle")->listBank(), nullptr);
    // Preset 0 is current and preset 2 has not been visited, so neither has a history set aside.
    EXPECT_EQ(master->presetHistory(0), nullptr);
    EXPECT_EQ(master->presetHistory(2), nullptr);
}

TEST_F(RegistrySetup, PrefixesOfTheAttributes)
{
    buildInstance();
    // The hierarchy gets its closing dot even when empty, which gives ".", while an empty
    // definition prefix stays empty. The word "audio" becomes "audio." in both.
    struct Case {
        const char* hierarchy;
        const char* defNamePrefix;
        const char* expectedHierarchy;
        const char* expectedPrefix;
    } cases[] = {{"", "", ".", ""}, {"audio", "audio", "audio.", "audio."}};
    for (const Case& c : cases) {
        CAudioParamRegistry* r =
            buildRegistry("plain", {{"id", "X"}, {"hierarchy", c.hierarchy}, {"def-name-prefix", c.defNamePrefix}});
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(textOf(r->hierarchyPrefix()), c.expectedHierarchy);
        EXPECT_EQ(textOf(r->defNamePrefix()), c.expectedPrefix);
    }
}

TEST_F(RegistrySetup, TheCollectorIsRequired)
{
    buildInstance();
    // Three ways to fail, each with its own message: no name given, a name that leads to no
    // object, and an object of another type. The last two messages also quote the path the name
    // resolved to, so "^nothing" appears as "plugin.nothing".
    struct Case {
        const char* collector;
        const char* message;
    } cases[] = {
        {"", "Object name attribute 'param-collector' cannot be empty."},
        {"^nothing", "Name attribute 'param-collector' refers to a non-existent object '^nothing' ('plugin.nothing')"},
        {"^audio-env",
         "Name attribute 'param-collector' refers to object '^audio-env' ('plugin.audio-env') of incompatible type."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(buildMessage({"audio:param-registry", "r", {{"param-collector", c.collector}}, {}}, m_plugin),
                  c.message);
}

TEST_F(RegistrySetup, AMasterWithoutItsBankStartsWithOneDefaultPreset)
{
    buildInstance();
    // An empty file name and a file that does not exist lead to the same state: the factory bank
    // has its name but no presets, and the build still succeeds.
    for (const char* file : {"", "NoSuchBank.cbf"}) {
        CAudioParamRegistry* r = buildRegistry("master", {{"id", "abcd"}, {"is-master", "true"}, {"file", file}});
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(textOf(r->factoryBank()->name()), "Factory ROM");
        EXPECT_EQ(r->factoryBank()->presetCount(), 0);
        EXPECT_EQ(textOf(r->sessionBank()->name()), "Session Bank");
        // The one preset is named after the registry's id, so "abcd" gives "abcd:Default".
        EXPECT_EQ(presetNames(*r->sessionBank()), Names{"abcd:Default"});
        EXPECT_EQ(r->getPresetCount(), 1) << "the host sees one program";
    }
}

// The collector asks isEnumeratedRegistry() before it offers a parameter;
// a master that also says is-enumerated must not be offered parameters as an
// enumerated registry.
TEST_F(RegistrySetup, AMasterThatIsAlsoEnumeratedIsAMaster)
{
    buildInstance();
    CAudioParamRegistry* both = buildRegistry(
        "both", {{"id", "abcd"}, {"is-master", "true"}, {"is-enumerated", "true"}, {"hierarchy", "plugin.both"}});
    ASSERT_NE(both, nullptr);
    EXPECT_TRUE(both->isMaster());
    // The master flag wins over is-enumerated, and both queries have to agree on it.
    EXPECT_FALSE(both->isEnumerated());
    EXPECT_FALSE(both->isEnumeratedRegistry());
    EXPECT_EQ(both->getPresetCount(), 1);
}

TEST_F(RegistrySetup, AStoredDefaultPresetReplacesSessionPresetZero)
{
    CAudioPreset stored;
    stored.setName(CString("y0au:Mine"));
    stored.setEntry(CString("gain"), entryBytes("defs.gain", {{7}}));
    // Stored before the build, since the master looks for its default preset while it starts.
    writeItem(false, "default-preset", bytesOf(stored), "aprs");
    buildInstance();
    const CAudioParamRegistry* master = registry();
    EXPECT_EQ(presetNames(*master->sessionBank()), (Names{"y0au:Mine", "y0au:Bright", "y0au:Dark"}));
    // The replacement is made in the session bank alone; the factory bank keeps its own first
    // preset.
    EXPECT_EQ(textOf(master->factoryBank()->preset(0)->name()), "y0au:Default");
    EXPECT_EQ(values("gain"), Values{7});
    // Its values are also the defaults after start-up; parameters it does
    // not name take their definition's defaults.
    edit("gain", {3});
    // The reset takes gain from 3 to the stored 7, not to the 1 it has without a stored preset.
    param("gain")->resetToDefaults(-1, -1, nullptr, nullptr, false);
    EXPECT_EQ(values("gain"), Values{7});
    EXPECT_EQ(values("freq"), Values{100});
}

TEST_F(RegistrySetup, StoredListsComeFromTheNamedStore)
{
    // Builds a stored list: the number of banks, then the banks one after another. Each title ends
    // in its bank's number, so "a" becomes "L:a0" in the first bank and "L:a1" in the second,
    // which shows the bank that was read.
    auto listOf = [](const std::vector<std::string>& titles, int32_t count) {
        CMemoryWriteBuffer buffer;
        EXPECT_EQ(messageOf(buffer.writeInt(count)), "");
        for (int32_t b = 0; b < count; ++b) {
            CAudioPresetBank bank;
            for (const std::string& title : titles)
                bank.addPreset(CString(("L:" + title + std::to_string(b)).c_str()));
            EXPECT_EQ(messageOf(bank.write(buffer)), "");
        }
        CDataBlock block;
        EXPECT_EQ(messageOf(buffer.moveTo(block, false)), "");
        return block;
    };
    // The first argument chooses between two stores. The item written with true is the one that
    // "/lists" finds, and the one written with false is found by "lists". Both have the same name
    // but different titles, so a mix-up shows.
    writeItem(true, "lists", listOf({"global"}, 1), "alst");
    writeItem(false, "lists", listOf({"local", "second"}, 1), "alst");
    // Three banks are stored, and the first is the one taken: the expected titles end in 0.
    writeItem(false, "three", listOf({"a", "b"}, 3), "alst");
    // A list with a count of zero ends up like a missing item, with no list bank at all.
    writeItem(false, "none", listOf({"a"}, 0), "alst");
    buildInstance();
    struct Case {
        const char* storeName;
        Names titles;
        bool hasList;
    } cases[] = {
        {"/lists", {"L:global0"}, true},
        {"lists", {"L:local0", "L:second0"}, true},
        {"three", {"L:a0", "L:b0"}, true},
        {"none", {}, false},
        {"missing", {}, false},
    };
    for (const Case& c : cases) {
        CAudioParamRegistry* r =
            buildRegistry("list", {{"id", "L"}, {"is-enumerated", "true"}, {"store-name", c.storeName}});
        ASSERT_NE(r, nullptr);
        // An assertion rather than an expectation, because the bank is dereferenced below when one
        // is expected.
        ASSERT_EQ(r->listBank() != nullptr, c.hasList) << c.storeName;
        if (c.hasList) {
            EXPECT_EQ(presetNames(*r->listBank()), c.titles) << c.storeName;
        }
    }
}

TEST_F(RegistrySetup, ADamagedStoredListIsLoggedAndLeftOut)
{
    CMemoryWriteBuffer buffer;
    ASSERT_EQ(messageOf(buffer.writeInt(1)), "");
    ASSERT_EQ(messageOf(buffer.writeInt(5)), ""); // a name of 5 bytes, then nothing
    CDataBlock block;
    ASSERT_EQ(messageOf(buffer.moveTo(block, false)), "");
    writeItem(false, "damaged", block, "alst");
    buildInstance();
    CAudioParamRegistry* r = buildRegistry("list", {{"id", "L"}, {"is-enumerated", "true"}, {"store-name", "damaged"}});
    // Damaged data does not stop the build: the registry exists without a list, and the log entry
    // carries its path, "plugin.list".
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->listBank(), nullptr);
    EXPECT_TRUE(loggedPart("// plugin.list"));
}

TEST_F(RegistrySetup, TheMasterResetIsOneUndoStepWhenItChangesSomething)
{
    buildInstance();
    CAudioParamRegistry* master = registry();
    // Preset 1 brings a gain of 2 and a freq of 2000 in group 1. Both differ from the defaults, so
    // the reset has storable values to change.
    master->setCurrentPreset(1, nullptr);
    edit("level", {0.9});
    editText("instance-name", "Mine");
    editText("preset-name", "Edited");
    CString name;
    EXPECT_EQ(textOf(master->getCurrentPresetName(name)), "y0au:Edited") << "the name follows its parameter";
    // Taken after all edits, so the reset's own step is the one difference expected between before
    // and after.
    const std::vector<std::string> before = historyLines();
    const int changes = m_undo->changes;

    master->resetToDefaults();
    EXPECT_EQ(values("gain"), Values{1}) << "storable: back to its default";
    // The defaults of freq include a second group, so group 1 returns to 200 and is not emptied.
    EXPECT_EQ(values("freq", 1), Values{200});
    EXPECT_EQ(values("level"), Values{0.9}) << "not storable: unchanged";
    EXPECT_EQ(text("instance-name"), "Mine") << "persistent: unchanged";
    EXPECT_EQ(text("preset-name"), "Default");
    EXPECT_EQ(audioValues("gain"), Values{1});
    std::vector<std::string> after = before;
    after.push_back("Master reset");
    EXPECT_EQ(historyLines(), after);
    // However many parameters the reset changes, the undo object reports a single change.
    EXPECT_EQ(m_undo->changes, changes + 1);
    // The names and the current preset stay.
    EXPECT_EQ(textOf(master->getCurrentPresetName(name)), "y0au:Edited");
    EXPECT_EQ(master->getCurrentPreset(), 1);

    // Nothing left to reset: no further step.
    master->resetToDefaults();
    // Every storable value already equals its default, so the second reset finds no difference and
    // adds no empty step.
    EXPECT_EQ(historyLines(), after);

    // Undo brings back what the reset changed.
    m_undo->goToPosition(static_cast<int32_t>(after.size()) - 2, true);
    // The first history line is the start, so the newest position is the number of lines less one,
    // and less two undoes the reset alone. With five lines the position moves from 4 to 3.
    EXPECT_EQ(values("gain"), Values{2});
    EXPECT_EQ(values("freq", 1), Values{2000});
}

TEST_F(RegistrySetup, WithoutAnUndoObjectTheResetRecordsNothing)
{
    // The name in param-undo leads to no object. Unlike a missing collector this does not fail the
    // build, and the registry simply has no undo object.
    buildInstance({{"audio:param-registry",
                    "bare",
                    {{"param-collector", "^param-collector"},
                     {"param-undo", "^nothing"},
                     {"id", "B"},
                     {"is-master", "true"},
                     {"hierarchy", "plugin.modMain"}},
                    {}}});
    // The hierarchy is the shipped master's, so this registry's reset reaches the same gain
    // parameter.
    CAudioParamRegistry* r = registry("bare");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->undo(), nullptr);
    edit("gain", {5});
    const std::vector<std::string> before = historyLines();
    r->resetToDefaults();
    EXPECT_EQ(values("gain"), Values{1});
    // The value did change, from 5 to 1, but without an undo object there is nowhere to record it;
    // the earlier edit's line is still there.
    EXPECT_EQ(historyLines(), before);
}

TEST_F(RegistrySetup, PresetDataBecomesTheDefaultsWithoutUndo)
{
    buildInstance();
    CAudioParamRegistry* master = registry();
    CAudioPreset data;
    data.setName(CString("y0au:Data"));
    data.setEntry(CString("gain"), entryBytes("defs.gain", {{4}}));
    CDataBlock bytes = bytesOf(data);
    CMemoryReader reader(bytes.data(), bytes.size());
    // The data is read as a whole preset, but its values become defaults only. Gain keeps its
    // current 1 until it is reset, and then takes the 4.
    master->applyPresetData(reader);
    EXPECT_EQ(values("gain"), Values{1});
    // The one line is the start of the history, so no step was added.
    EXPECT_EQ(historyLines().size(), 1u);
    param("gain")->resetToDefaults(-1, -1, nullptr, nullptr, false);
    EXPECT_EQ(values("gain"), Values{4});
    CString name;
    // The name in the data, "y0au:Data", is not taken over by the current preset.
    EXPECT_EQ(textOf(master->getCurrentPresetName(name)), "y0au:Default");
}

TEST_F(RegistrySetup, RoutingEntries)
{
    // A sidechain entry is set when some value differs from its own position: {0, 1, 2} is the
    // identity, {0, 2, 1} is not. The other two kinds are set by a value other than zero. For the
    // pairs, values are rounded first, halves away from zero, so 0.4 counts as 0 while 0.5 and
    // -0.5 count. An empty entry or an unknown mode such as 7 is not set.
    struct Case {
        Values values;
        int32_t mode;
        bool set;
    } cases[] = {
        {{0, 1, 2}, CAudioParamRegistry::kEntrySidechain, false},
        {{0, 2, 1}, CAudioParamRegistry::kEntrySidechain, true},
        {{0.4, -0.4}, CAudioParamRegistry::kEntryMSPairs, false},
        {{0.5}, CAudioParamRegistry::kEntryMSPairs, true},
        {{-0.5}, CAudioParamRegistry::kEntryMSPairs, true},
        {{0, 0}, CAudioParamRegistry::kEntrySidechainMute, false},
        {{0, 1}, CAudioParamRegistry::kEntrySidechainMute, true},
        {{}, CAudioParamRegistry::kEntryMSPairs, false},
        {{1}, 7, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CAudioParamRegistry::isPresetEntrySet(entryBytes("d", {c.values}), c.mode), c.set)
            << c.mode << " " << c.values.size();
    // An entry of another element size does not read as a routing entry.
    CAudioParamStorage pairs;
    pairs.reset({2, 0, 1});
    // Both values are 1, so read one by one they would count as set; the entry is turned down
    // because of its element size alone.
    const double pair[] = {1, 1};
    CAudioParamValueChange change;
    // The count is in elements: one element of size 2 covers both doubles of the array.
    change.count = 1;
    change.replace = true;
    change.elementSize = 2;
    change.revision = 1;
    change.values = pair;
    pairs.applyChange(change);
    EXPECT_FALSE(CAudioParamRegistry::isPresetEntrySet(entryOf("d", pairs), CAudioParamRegistry::kEntryMSPairs));
    // A block without any data is answered with false as well.
    EXPECT_FALSE(CAudioParamRegistry::isPresetEntrySet(CDataBlock(), CAudioParamRegistry::kEntryMSPairs));
}

TEST_F(RegistrySetup, RoutingPresetsFitTheChannelSetUp)
{
    CAudioPreset msPairs;
    msPairs.setEntry(CString("ms-pairs"), entryBytes("d", {{0, 1}}));
    // Each channel maps to itself and nothing is muted, so the entries are present but not set,
    // and the preset fits even a set-up with neither feature.
    CAudioPreset identity;
    identity.setEntry(CString("sidechain"), entryBytes("d", {{0, 1, 2, 3}}));
    identity.setEntry(CString("sidechain-mute"), entryBytes("d", {{0, 0}}));
    CAudioPreset sidechain;
    sidechain.setEntry(CString("sidechain"), entryBytes("d", {{2, 3, 0, 1}}));
    CAudioPreset muted;
    muted.setEntry(CString("sidechain-mute"), entryBytes("d", {{1}}));
    // The fields ms and side say what the channel set-up offers. An entry that is set needs its
    // own feature: msPairs needs ms, while sidechain and muted need side. Having the other feature
    // does not help, so msPairs with side alone is incompatible.
    struct Case {
        // A reference, so the presets have to be declared above the table and outlive it.
        const CAudioPreset& preset;
        bool ms, side, compatible;
    } cases[] = {
        {msPairs, false, true, false},   {msPairs, true, false, true},   {identity, false, false, true},
        {sidechain, true, false, false}, {sidechain, false, true, true}, {muted, true, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CAudioParamRegistry::isRoutingCompatible(c.preset, c.ms, c.side), c.compatible);
}

} // namespace
} // namespace zul
