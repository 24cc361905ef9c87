// Feeds client messages to an instance's interface base through its base
// connector: a chain of records {u8 sender client 0..3, u16 length, bytes}.
// Every message the base sends back must read as its type says, and when the
// base is taken down every host edit that a transaction began has ended.

#include "Audio/Interface/CAudioInterfaceBase.h"
#include "Audio/Interface/CAudioInterfaceBaseConnector.h"
#include "Audio/Interface/CAudioInterfaceInstance.h"
#include "Audio/Interface/CAudioInterfaceMessage.h"
#include "Audio/Interface/CAudioInterfaceVizSource.h"
#include "Audio/Interface/InterfaceCreators.h"
#include "Audio/Params/AudioCreators.h"
#include "Audio/Params/CAudioParam.h"
#include "Audio/Params/CAudioParamCollector.h"
#include "Audio/Params/CAudioParamInfo.h"
#include "Audio/Viz/CAudioVizNamedItem.h"
#include "Core/CBridgeBase.h"
#include "Core/CCoreCreators.h"
#include "Core/CDataBlock.h"
#include "Core/CError.h"
#include "Core/CMemoryReader.h"
#include "Core/CNotifyServer.h"
#include "Core/CObject.h"
#include "Core/COutputStream.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

using namespace zul;

namespace {

// Checks the fixed fields of every message the base sends.
class CFuzzConnector : public CAudioInterfaceBaseConnector {
public:
    // The target client is ignored, because the check is the same for each of them: the type is
    // read first, then the fields from the same reader, which has to continue where the type
    // ended.
    void sendBaseData(int32_t, CDataBlock& message) override
    {
        CMemoryReader reader(message.data(), message.size());
        uint32_t type = 0;
        CError* error = CAudioInterfaceMessage::readType(reader, type);
        // Both bounds are inclusive: 30 and 41 pass, while 29 and 42 abort.
        if (error || type < 30 || type > 41)
            std::abort();
        CAudioInterfaceMessage read(type);
        if (CError* fields = read.readFields(reader)) {
            delete fields;
            std::abort();
        }
    }
};

// Balanced subscription counts are checked when the base goes.
class CFuzzViz : public CObject, public CBridgeBase, public CAudioInterfaceVizSource {
public:
    // Creates the item on the first request. Map nodes keep their address as more names are added,
    // so pointers handed out earlier stay valid. Only the low byte of each code unit goes into the
    // key, so names that differ above it, such as U+0041 and U+0141, share one item and its count.
    CAudioVizNamedItem* getItem(const CString& name) override
    {
        std::string key;
        for (int i = 0; i < name.length(); ++i)
            key += char(name.at(i));
        return &items[key];
    }
    // The last argument is ignored, so the count is a total per item and says nothing about who
    // subscribed.
    void addSubscription(CAudioVizNamedItem* item, int32_t) override { ++item->subscriberCount; }
    void removeSubscription(CAudioVizNamedItem* item, int32_t) override { --item->subscriberCount; }
    void addExportSubscription(int32_t slot, const CString&, int32_t) override { checkSlot(slot, +1); }
    void removeExportSubscription(int32_t slot, const CString&, int32_t) override { checkSlot(slot, -1); }
    CError* takePendingData(COutputStream& stream, int32_t) override { return stream.writeInt(0); }
    CError* writeExportSlotNames(COutputStream& stream) override { return stream.writeInt(0); }
    CBridgeBase* exportSlotNameBase() override { return this; }

    // The range is tested before the array is touched, so a bad slot aborts instead of writing
    // outside exportCounts. The name is not passed on: an add and a remove under different names
    // cancel out within a slot.
    void checkSlot(int32_t slot, int delta)
    {
        if (slot < 0 || slot >= kExportSlotCount)
            std::abort();
        exportCounts[slot] += delta;
    }
    // Compares with zero rather than testing for positive counts, so one removal too many (-1)
    // fails just as a leftover subscription (+1) does. Items stay in the map at zero and do not
    // count against the result.
    bool balanced() const
    {
        for (const auto& item : items)
            if (item.second.subscriberCount != 0)
                return false;
        for (int count : exportCounts)
            if (count != 0)
                return false;
        return true;
    }

    std::map<std::string, CAudioVizNamedItem> items;
    int exportCounts[kExportSlotCount] = {};
};

// Counts the open host edits per parameter element.
class CFuzzInstance : public CAudioInterfaceInstance {
public:
    void beginHostEdit(CAudioParam* param, int32_t group, int32_t element) override { ++open[{param, group, element}]; }
    // A first lookup inserts zero, so an end without a begin gives -1 and aborts at once. Begins
    // may nest: after two of them the count is 2, and two ends are needed to close the edit.
    void endHostEdit(CAudioParam* param, int32_t group, int32_t element) override
    {
        if (--open[{param, group, element}] < 0)
            std::abort();
    }
    void importChannelLabels() override {}
    int32_t interfaceIntChannelCount() override { return 2; }
    int32_t interfaceGroupCount() override { return 2; }
    void interfaceIoChannelCounts(int32_t& inputs, int32_t& outputs, int32_t& sidechain) override
    {
        inputs = outputs = 2;
        sidechain = 0;
    }
    double interfaceSampleRate() override { return 44100.0; }

    bool allEnded() const
    {
        for (const auto& entry : open)
            if (entry.second != 0)
                return false;
        return true;
    }

    // The parameter serves as a key by its address and is never dereferenced here.
    std::map<std::tuple<CAudioParam*, int32_t, int32_t>, int> open;
};

const CCreatorRecord kFuzzCreators[] = {
    ZUL_CREATOR("fuzz:base-connector", CFuzzConnector),
    ZUL_CREATOR("fuzz:viz-collector", CFuzzViz),
    ZUL_CREATOR_TABLE_END,
};

// Runs the creation steps in a fixed order, with the attributes in place before init. The first
// error skips the remaining steps and aborts, so a returned child is always fully built.
CObject* buildChild(CObject& parent, const char* tag, const char* name,
                    std::initializer_list<std::pair<const char*, const char*>> attrs)
{
    CObject* child = nullptr;
    CError* error = parent.addChild(child, CString(tag), CString(name), false);
    for (const auto& attr : attrs)
        if (!error)
            error = child->setAttrString(CString(attr.first), CString(attr.second), false);
    if (!error)
        error = child->init();
    if (!error)
        error = child->createChilds();
    if (!error)
        error = child->initChilds();
    if (error)
        std::abort();
    child->setState(CObject::kComplete);
    return child;
}

// A default text that fails to parse does not stop the definition, which goes on with what the
// parser left in info. The result of getParam is used unchecked, so it must give a parameter for a
// new name.
void defineParam(CAudioParamCollector& collector, const char* name, const char* defaults)
{
    CAudioParamInfo info;
    info.isDefined = true;
    info.isStorable = true;
    info.elementSize = 1;
    info.name = CString(name);
    info.minValues.add(-100);
    info.maxValues.add(100);
    if (CError* error = info.parseDefValues(CString(defaults)))
        delete error;
    collector.getParam(CString(name))->define(info, nullptr, nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The fuzzer calls this function many times in one process, so the tables are registered on
    // the first call only, while the trees are built anew for each input.
    static bool registered = false;
    if (!registered) {
        registered = true;
        for (const CCreatorRecord* table : {kCoreCreators, kAudioCreators, kInterfaceCreators, kFuzzCreators})
            if (CError* error = CCreatorRegistry::registerTable(table))
                std::abort();
    }
    CObject* shared = new CObject;
    shared->makeRoot();
    shared->setNotifyServer(nullptr);
    CObject::setSharedRoot(shared);
    CObject* root = new CObject;
    root->makeRoot();
    root->setNotifyServer(new CNotifyServer);

    CObject* plugin = buildChild(*root, "core:object", "plugin", {});
    buildChild(*plugin, "audio:audio-env", "audio-env", {});
    // The static casts here and below rely on the tag creating exactly that class, so tag and type
    // must change together.
    auto* collector = static_cast<CAudioParamCollector*>(
        buildChild(*plugin, "audio:param-collector", "param-collector", {{"env", "^audio-env"}}));
    auto* connector =
        static_cast<CFuzzConnector*>(buildChild(*plugin, "fuzz:base-connector", "interface-base-connector", {}));
    auto* viz = static_cast<CFuzzViz*>(buildChild(*plugin, "fuzz:viz-collector", "viz-collector", {}));
    // Built after the three siblings that its attributes refer to by name.
    auto* base = static_cast<CAudioInterfaceBase*>(buildChild(*plugin, "audio:interface-base", "interface-base",
                                                              {{"undo-count-max", "8"},
                                                               {"base-connector", "^interface-base-connector"},
                                                               {"param-collector", "^param-collector"},
                                                               {"viz-collector", "^viz-collector"}}));
    // Listeners name these as "plugin.a" and "plugin.b".
    defineParam(*collector, "plugin.a", "0.5");
    defineParam(*collector, "plugin.b", "1,2;3");
    // Lives on the stack but outlasts its user, since the base is taken down and the tree
    // destroyed before the function returns.
    CFuzzInstance instance;
    base->attach(&instance);

    size_t at = 0;
    // One or two bytes left at the end cannot form a record header and are ignored.
    while (at + 3 <= size) {
        const int32_t sender = data[at] & 3;
        // Low byte first: the bytes 5 and 1 give 261.
        const size_t length = data[at + 1] | size_t(data[at + 2]) << 8;
        at += 3;
        // Cuts a record at the end of the input. With 10 bytes in all and a first record claiming
        // 500, at is 3, so 7 bytes are taken and the loop ends. The loop condition keeps at within
        // size, so the subtraction cannot wrap.
        const size_t taken = length < size - at ? length : size - at;
        CMemoryReader reader(data + at, int32_t(taken));
        // A refused message does not end the run; later records meet the state it left behind.
        delete connector->processClientData(reader, sender);
        at += taken;
    }

    // The base must go first, as open edits and subscriptions need only be settled by its
    // teardown. The check comes before destroyTree because viz belongs to that tree.
    base->deinit();
    if (!instance.allEnded() || !viz->balanced())
        std::abort();
    root->destroyTree();
    shared->destroyTree();
    return 0;
}
