/*
 * Builds, drives and inspects one complete audio parameter instance for the registry tests. SetUp
 * points the application-data stores at a fresh temporary folder and builds the shared
 * definitions; buildInstance has to follow, because it creates the plugin tree and looks those
 * definitions up. edit and editText then change values and hand the recorded entry to the undo
 * history, while values and text read the parameter side and audioValues the audio side. The entry
 * and item helpers produce stored bytes that a test can place in the stores before the instance is
 * built.
 */
#include "RegistryTestSupport.h"

#include "Audio/Params/CAudioEnv.h"
#include "Audio/Params/CAudioParamStorage.h"
#include "Core/CFourCC.h"

#include <atomic>
#include <chrono>

namespace zul {

namespace {

CString pathText(const std::filesystem::path& path)
{
    CString text;
    text.assignUtf8(path.generic_string().c_str());
    return text;
}

// The name becomes a child of "defs"; the second strings of kParams refer to it.
struct Definition {
    const char* name;
    Attrs attrs;
};

// All numbers stay attribute text. A semicolon in the defaults separates groups, so "100;200"
// starts group 0 at 100 and group 1 at 200.
Attrs floatDef(const char* min, const char* max, const char* defaults, bool storable = true)
{
    Attrs attrs{{"converter", "shared::audio.paramcvt.real"},
                {"min-values", min},
                {"max-values", max},
                {"def-values", defaults}};
    // A false storable leaves the attribute out instead of writing "false"; among the float
    // definitions only "level" does so.
    if (storable)
        attrs.push_back({"is-storable", "true"});
    return attrs;
}

// The flag is the name of one attribute to set to "true", so a text is persistent, storable or,
// with null, neither.
Attrs textDef(const char* defaults, const char* flag)
{
    Attrs attrs{{"data-type", "string"}, {"converter", "shared::audio.paramcvt.text"}, {"def-values", defaults}};
    if (flag)
        attrs.push_back({flag, "true"});
    return attrs;
}

// The definitions of the test instance, and the parameters they define.
const Definition kDefinitions[] = {
    {"gain", floatDef("0", "10", "1")},
    {"freq", floatDef("20", "20000", "100;200")},
    {"level", floatDef("0", "1", "0.5", false)},
    {"oversampling", floatDef("0", "4", "0")},
    {"instance-name", textDef("Instance", "is-persistent")},
    {"preset-name", textDef("Default", nullptr)},
    {"group-names", textDef("Main,Side", nullptr)},
    {"dynmode",
     [] {
         // Built in a lambda called on the spot, because floatDef has no argument for the registry
         // attribute.
         Attrs attrs = floatDef("0", "7", "0;0");
         attrs.push_back({"param-registry", "plugin.param-registry-dynmode"});
         return attrs;
     }()},
    {"attack", floatDef("0", "100", "10;10")},
    {"release", floatDef("0", "1000", "100;100")},
    {"dyn-mode-name", textDef("Off;Off", "is-storable")},
    {"spectrum-mode-name", textDef("Standard", "is-storable")},
    {"eq-gain", floatDef("-20", "20", "0;0")},
};

// Pairs a parameter name relative to kMain with the definition it takes. Similar names can differ
// here: "modTavelEQ.eq-params.gain" takes "eq-gain", not "gain". The first string is also the key
// into m_audioViews, so audioValues works for these names only.
const std::pair<const char*, const char*> kParams[] = {
    {"gain", "gain"},
    {"freq", "freq"},
    {"level", "level"},
    {"oversampling", "oversampling"},
    {"instance-name", "instance-name"},
    {"preset-name", "preset-name"},
    {"io-params.group-names", "group-names"},
    {"modTavelEQ.dynmode", "dynmode"},
    {"modTavelEQ.dyn-params.attack", "attack"},
    {"modTavelEQ.dyn-params.release", "release"},
    {"modTavelEQ.dyn-params.mode-name", "dyn-mode-name"},
    {"modTavelEQ.spectrum-params.mode-name", "spectrum-mode-name"},
    {"modTavelEQ.eq-params.gain", "eq-gain"},
};

// Fixtures set up within the same clock tick of one process still get different folder names.
std::atomic<int> folderCounter{0};

} // namespace

void InstanceTest::SetUp()
{
    // Registers "test:param-undo", the class that interfaceBaseNode names, so it must run before
    // an instance is built.
    RegistryTest::SetUp();
    // The index is static state shared between tests, so it is emptied before this test's own
    // table goes in.
    CResourceIndex::clear();
    ASSERT_TRUE(CResourceIndex::addTable(registryTestResources));
    m_temp = std::filesystem::temp_directory_path() /
             ("zul-registry-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "-" +
              std::to_string(folderCounter++));
    std::filesystem::create_directories(m_temp);
    // Both stores are singletons that outlive a test, so their roots are set again for each one.
    // Separate subfolders keep an item written to one store from turning up in the other.
    CLocalData::instance().setRoots(pathText(m_temp / "local"), CString());
    CGlobalData::instance().setRoots(pathText(m_temp / "global"), CString());

    // Success is an empty message here; on failure the assertion prints the error's text.
    ASSERT_EQ(messageOf(CCompiledTreeBuilder::createFromResource(*m_shared, CString("SharedData.xml"), false)), "");
    // Collecting the definitions under one node gives them paths such as "defs.gain", which
    // buildInstance looks up.
    CodeNode defs{"core:object", "defs", {}, {}};
    for (const Definition& def : kDefinitions)
        defs.children.push_back({"audio:param", def.name, def.attrs, {}});
    build<CObject>(defs);
}

void InstanceTest::TearDown()
{
    RegistryTest::TearDown();
    CResourceIndex::clear();
    // The overload with an error code does not throw, so a folder that cannot be removed does not
    // fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(m_temp, ignored);
}

void InstanceTest::buildInstance(const std::vector<CodeNode>& extraRegistries)
{
    // Each service is listed after the one it refers to: the collector names the environment, and
    // the interface base, added last, names the collector.
    std::vector<CodeNode> services{{"audio:audio-env", "audio-env", {}, {}},
                                   {"audio:param-collector", "param-collector", {{"env", "^audio-env"}}, {}}};
    for (const CodeNode& service : interfaceServiceNodes())
        services.push_back(service);
    services.push_back(interfaceBaseNode());
    m_plugin = build<CObject>({"core:object", "plugin", {}, services}, m_root);
    ASSERT_NE(m_plugin, nullptr);
    m_env = dynamic_cast<CAudioEnv*>(m_plugin->findChild(CString("audio-env")));
    m_collector = dynamic_cast<CAudioParamCollector*>(m_plugin->findChild(CString("param-collector")));
    m_undoObject = dynamic_cast<CAudioParamUndo*>(m_plugin->findChild(CString("interface-base")));
    m_undo = dynamic_cast<CCountingUndo*>(m_undoObject);
    ASSERT_NE(m_collector, nullptr);
    ASSERT_NE(m_undoObject, nullptr);

    // The shipped registries, exactly as the instance template holds them.
    CObject* templ = m_root->findTemplate(CString("plugin"));
    ASSERT_NE(templ, nullptr);
    // Only the template's children are built, straight into the plugin object that already holds
    // the services, so registries and services end up as siblings.
    ASSERT_EQ(messageOf(templ->definition()->buildChildren(*m_plugin)), "");
    for (const CodeNode& extra : extraRegistries)
        ASSERT_NE(build<CAudioParamRegistry>(extra, m_plugin), nullptr);

    for (const auto& entry : kParams) {
        // For the last pair this finds "defs.eq-gain" and uses it to define
        // "plugin.modMain.modTavelEQ.eq-params.gain".
        std::string path = std::string("defs.") + entry.second;
        auto* def = dynamic_cast<CAudioParamDef*>(m_shared->findObject(CString(path.c_str())));
        ASSERT_NE(def, nullptr) << path;
        CAudioParam* defined = param(entry.first);
        defined->define(def->info(), nullptr, nullptr);
        // The collector receives the addresses of the view's members, so the view must not move.
        // It lives on the heap, and moving the pointer into the map leaves those addresses valid.
        auto view = std::make_unique<AudioView>();
        ASSERT_NE(m_collector->subscribe(defined, &view->batch, &view->storage, &view->dirty, -1, -1), nullptr);
        m_audioViews[entry.first] = std::move(view);
    }
    // Runs last, when the parameters are defined and the extra registries exist.
    m_collector->bindRegistries();
}

CodeNode InstanceTest::interfaceBaseNode()
{
    return {
        "test:param-undo", "interface-base", {{"undo-count-max", "32"}, {"param-collector", "^param-collector"}}, {}};
}

// Needs the plugin object from buildInstance as its parent. The binding there has already run by
// then, and this method makes no bind call of its own.
CAudioParamRegistry* InstanceTest::buildRegistry(const char* name, const Attrs& attrs)
{
    Attrs all{{"param-collector", "^param-collector"}, {"param-undo", "^interface-base"}};
    all.insert(all.end(), attrs.begin(), attrs.end());
    return build<CAudioParamRegistry>({"audio:param-registry", name, all, {}}, m_plugin);
}

// The result is null both when no child has this name and when the child is of another class.
CAudioParamRegistry* InstanceTest::registry(const char* name)
{
    return dynamic_cast<CAudioParamRegistry*>(m_plugin->findChild(CString(name)));
}

CAudioParam* InstanceTest::fullParam(const std::string& fullName)
{
    return m_collector->getParam(CString(fullName.c_str()));
}

// Copies the group while the guard is held, so the result stays usable afterwards. Its length is
// the element count times the element size; a group without data gives an empty vector.
Values InstanceTest::values(const std::string& relativeName, int32_t group)
{
    CAudioParam* p = param(relativeName);
    CAudioParamGuard guard(*p, nullptr);
    const CAudioParamStorage& current = p->current();
    const double* data = current.values(group);
    return data ? Values(data, data + current.elementCount(group) * current.elementSize()) : Values();
}

std::string InstanceTest::text(const std::string& relativeName, int32_t group, int32_t element)
{
    CAudioParam* p = param(relativeName);
    CAudioParamGuard guard(*p, nullptr);
    return textOf(p->getStringValue(group, element));
}

Values InstanceTest::audioValues(const std::string& relativeName, int32_t group)
{
    // The dispatch fills the view's batch, and the loop applies the events in order. The view's
    // storage survives between calls, so each call only adds what changed since the last one.
    m_collector->dispatchEvents(0);
    AudioView& view = *m_audioViews.at(relativeName);
    while (CAudioParamEvent* event = view.batch.takeFirst()) {
        view.storage.applyChange(event->change);
        // Dropped only after the change is applied, since the change belongs to the event.
        event->dropReference();
    }
    const double* data = view.storage.values(group);
    return data ? Values(data, data + view.storage.elementCount(group) * view.storage.elementSize()) : Values();
}

void InstanceTest::edit(const std::string& relativeName, const Values& newValues, int32_t group, const char* text,
                        bool mergeable, int32_t mergeKey)
{
    CAudioParam* p = param(relativeName);
    // Taken before the parameter guard and held until the entry is added, so no other holder of
    // this lock can alter the history between the edit and its entry.
    CCriticalSection::CLock hold(m_undoObject->lock());
    CAudioParamUndoEntry* entry = new CAudioParamUndoEntry(CString(text), mergeable, mergeKey);
    CAudioParamChangeContext context;
    context.undoEntry = entry;
    {
        // This scope ends before addEntry, so the parameter is already released when the history
        // takes the entry.
        CAudioParamGuard guard(*p, nullptr);
        CAudioParamValueChange change;
        change.group = group;
        change.count = static_cast<int32_t>(newValues.size());
        change.replace = true;
        change.origin = this;
        // Size, type and revision are read under the guard, so they match the definition the
        // change is applied to.
        change.elementSize = p->current().elementSize();
        change.dataType = p->current().dataType();
        change.revision = p->current().revision();
        change.values = newValues.data();
        p->applyChange(change, &guard, &context);
    }
    m_undoObject->addEntry(entry);
}

void InstanceTest::editText(const std::string& relativeName, const char* value, int32_t group)
{
    CAudioParam* p = param(relativeName);
    CCriticalSection::CLock hold(m_undoObject->lock());
    // Not mergeable, so two text edits in a row give two history lines. As in edit, addEntry takes
    // the entry over and nothing here deletes it.
    CAudioParamUndoEntry* entry = new CAudioParamUndoEntry(CString("Edit"), false, -1);
    p->setStringValue(group, 0, CString(value), this, entry, nullptr);
    m_undoObject->addEntry(entry);
}

std::vector<std::string> InstanceTest::historyLines(int32_t* position)
{
    CStringList lines;
    // The list begins with a start line, so entry n stands at index n and the position is the
    // index of the last applied entry.
    const int32_t at = m_undoObject->getHistory(lines);
    if (position)
        *position = at;
    std::vector<std::string> texts;
    for (const CString* line : lines)
        texts.push_back(textOf(*line));
    return texts;
}

CDataBlock InstanceTest::entryBytes(const char* definition, const std::vector<Values>& groups)
{
    CAudioParamStorage storage;
    // Element size 1, data type 0 for floats, revision 1. The changes below carry the same size
    // and revision. Groups {{1, 2}, {3}} give group 0 two elements and group 1 one.
    storage.reset({1, 0, 1});
    for (size_t g = 0; g < groups.size(); ++g) {
        CAudioParamValueChange change;
        change.group = static_cast<int32_t>(g);
        change.count = static_cast<int32_t>(groups[g].size());
        change.replace = true;
        change.elementSize = 1;
        change.revision = 1;
        change.values = groups[g].data();
        storage.applyChange(change);
    }
    return entryOf(definition, storage);
}

CDataBlock InstanceTest::entryOf(const char* definition, const CAudioParamStorage& storage)
{
    CMemoryWriteBuffer buffer;
    CDataBlock block;
    // These are EXPECT checks because a fatal assertion cannot be used in a function that returns
    // a value.
    EXPECT_EQ(messageOf(buffer.writeString(CString(definition))), "");
    EXPECT_EQ(messageOf(storage.save(buffer, -1)), "");
    EXPECT_EQ(messageOf(buffer.moveTo(block, false)), "");
    return block;
}

void InstanceTest::writeItem(bool global, const char* name, const CDataBlock& data, const char* type)
{
    // The first character goes into the lowest byte, so "abcd" gives 0x64636261. The step through
    // uint8_t keeps a negative char from spreading its sign into the higher bytes. The type needs
    // at least four characters.
    const uint32_t tag = static_cast<uint32_t>(static_cast<uint8_t>(type[0])) |
                         static_cast<uint32_t>(static_cast<uint8_t>(type[1])) << 8 |
                         static_cast<uint32_t>(static_cast<uint8_t>(type[2])) << 16 |
                         static_cast<uint32_t>(static_cast<uint8_t>(type[3])) << 24;
    // The two store classes have no common type in a conditional, so one side is cast to the base
    // and the other converts to it.
    CApplicationData& store = global ? static_cast<CApplicationData&>(CGlobalData::instance()) : CLocalData::instance();
    ASSERT_TRUE(store.writeItem(CString(name), data, nullptr, tag));
}

} // namespace zul
