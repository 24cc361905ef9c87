/*
 * Builds a UI object tree on top of a test connector, so that a test can play the audio side by
 * hand. The application and the test classes are set up once per suite, the tree anew for each
 * test. Records travel towards the UI through queueRecord and the connector's queue; what the UI
 * sends back collects in connector->sent, where sentOfType and sentTypes pick it up and
 * readSentValues and beginText decode it. The owner and probe classes write the calls they receive
 * as plain strings, which tests compare. Objects get their attributes before init, because init
 * works from them.
 */
#include "UI/Params/Base/UIParamsTestSupport.h"

#include "Audio/Params/CAudioParamValueBuffer.h"
#include "Core/CApplication.h"
#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CMemoryReader.h"
#include "Core/CMemoryWriteBuffer.h"
#include "Core/CNotifyServer.h"
#include "Core/CStdEventBridge.h"
#include "Platform/CWindowSystem.h"
#include "Support/AppDataFolder.h"
#include "Support/ProductApplication.h"
#include "UI/CWindowClass.h"

namespace zul::uiparams_test {

namespace {

// Lives as long as the suite: created before the application starts and released only after it has
// stopped, so the folder outlasts its user.
std::unique_ptr<test::AppDataFolder> g_folder;

// Creates the child without initialising it, so the caller can still set attributes and must call
// init itself where it is needed. The result is null when the child is not a T.
template <class T> T* addChild(CObject* parent, const char* tag, const char* name)
{
    CObject* child = nullptr;
    EXPECT_EQ(firstLine(parent->addChild(child, CString(tag), CString(name), false)), "");
    return dynamic_cast<T*>(child);
}

// A missing attribute gives 0 with present set to false, which lets the caller tell it from a
// stored 0.
int32_t attrInt(CAttrMap& attrs, const char* name, bool& present)
{
    CAttrValue* value = attrs.findValue(CString(name));
    int32_t read = 0;
    present = value && value->readInt(read);
    return read;
}

} // namespace

std::unique_ptr<CApplicationHolder> UIParamsTest::s_holder;

// Runs a writer against a memory buffer and returns what it wrote. A failing writer fails the test
// but does not stop it, as EXPECT is used in a function that returns a value.
Bytes savedBytes(const std::function<CError*(COutputStream&)>& write)
{
    CMemoryWriteBuffer buffer;
    EXPECT_EQ(firstLine(write(buffer)), "");
    CDataBlock block;
    EXPECT_EQ(firstLine(buffer.moveTo(block, false)), "");
    return interface_test::bytesOf(block);
}

void CParamChangeProbe::declareMembers(CClassInfo* info)
{
    CObject::declareMembers(info);
    // The handler name must match the one given to listenObject, as in makeBridge, or the events
    // do not get here.
    ZUL_MESSAGE_ATTRS_HANDLER(info, CParamChangeProbe, "on-param-change", onParamChange);
}

CError* CParamChangeProbe::onParamChange(CAttrMap& attrs)
{
    bool present = false;
    std::string event;
    for (const char* name : {"group", "element-offset", "element-count"})
        event += std::to_string(attrInt(attrs, name, present)) + " ";
    // Read last on purpose: present is overwritten by every attrInt call, and the line below needs
    // it for this attribute. A change of group 0, offset 4, count 2 is recorded as "0 4 2 1" when
    // replacing and as "0 4 2 -" when the flag is absent.
    const int32_t replacing = attrInt(attrs, "is-replacing", present);
    events.push_back(event + (present ? std::to_string(replacing) : "-"));
    return nullptr;
}

void CTestParamOwner::performRegisterUIParam(CUIParam* param)
{
    calls.push_back("register " + text(param->nameBase()));
}

void CTestParamOwner::performActivateUIParam(CUIParam* param)
{
    calls.push_back("activate " + text(param->nameBase()));
}

void CTestParamOwner::performDeactivateUIParam(CUIParam* param)
{
    calls.push_back("deactivate " + text(param->nameBase()));
}

// All notifications share the one calls list, so a test can check the order between different
// kinds, such as "deactivate p" followed by "update p 0 0".
CError* CTestParamOwner::updateParamState(CUIParam* param, int32_t first, int32_t count)
{
    calls.push_back("update " + text(param->nameBase()) + " " + std::to_string(first) + " " + std::to_string(count));
    return nullptr;
}

CError* CTestParamOwner::updateRegisteredParam(const CUIParamUpdateInfo& info)
{
    calls.push_back("registered " + text(info.param->nameBase()) + " " + std::to_string(info.first) + " " +
                    std::to_string(info.count) + " id " + std::to_string(info.id));
    return nullptr;
}

CError* CTestParamOwner::setDisabled(bool isDisabled)
{
    disabled = isDisabled;
    // Counts repeated writes of the same state too, so a test can notice redundant ones.
    ++disabledWrites;
    return nullptr;
}

void CTestParamOwner::setPolicy(bool disableIfMissing, bool disableIfInactive, bool missingAllowed, bool trace)
{
    m_disableIfMissing = disableIfMissing;
    m_disableIfInactive = disableIfInactive;
    m_missingAllowed = missingAllowed;
    m_trace = trace;
}

CError* CTestGroupSource::select(int32_t group)
{
    // Set before the event goes out, so a listener that reads it while handling the event sees the
    // new group.
    current = group;
    CAttrMap attrs;
    attrs.findOrInsert("index")->setInt(group);
    return sendEvent(CString("group-change"), attrs, false);
}

// Takes an object through its whole start: create, set attributes, init, create children, init
// children. The first failing step ends it and its first line is returned; an empty string means
// success.
std::string build(CObject* parent, const char* tag, const char* name,
                  const std::vector<std::pair<const char*, std::string>>& attrs, CObject** made)
{
    CObject* child = nullptr;
    CError* error = parent->addChild(child, CString(tag), CString(name), false);
    // Handed over before the error checks, so the caller can look at an object whose init was
    // refused.
    if (made)
        *made = child;
    if (error)
        return firstLine(error);
    for (const auto& [attr, value] : attrs)
        child->setAttrString(CString(attr), CString(value.c_str()), false);
    error = child->init();
    error = error ? error : child->createChilds();
    error = error ? error : child->initChilds();
    return firstLine(error);
}

CAudioParamInfo makeInfo(const ParamDesc& desc)
{
    CAudioParamInfo info;
    info.isDefined = true;
    info.isSingleGroup = desc.singleGroup;
    info.isDiscrete = desc.dataType != CAudioParamInfo::kDataFloat;
    info.visualName = CString(desc.visualName.c_str());
    info.name = CString("shared::test.param");
    // Each converter stands for one component of an element, and all components get the same min
    // and max in the loop below.
    info.elementSize = static_cast<int32_t>(desc.converters.size());
    info.dataType = desc.dataType;
    info.revision = desc.revision;
    for (const std::string& converter : desc.converters) {
        info.converterNames.add(CString(converter.c_str()));
        info.minValues.add(desc.min);
        info.maxValues.add(desc.max);
    }
    std::vector<double> defaults;
    for (double value : desc.defaults) {
        // Text parameters keep strings in info.data and put only their ids in the row. A default
        // of 1.5 is stored as "1.500000", the six decimals of std::to_string.
        const bool isText = desc.dataType == CAudioParamInfo::kDataString;
        defaults.push_back(isText ? double(info.data.addString(CString(std::to_string(value).c_str()))) : value);
    }
    auto* row = new CAudioParamValueRow;
    row->assign(defaults.data(), static_cast<int>(defaults.size()));
    info.defaultGroups.add(row);
    return info;
}

void UIParamsTest::SetUpTestSuite()
{
    g_folder = std::make_unique<test::AppDataFolder>("ui-params-");
    s_holder = test::startProductApplication(uiParamsTestResourceTable());
    ASSERT_EQ(firstLine(s_holder->takeError()), "");
    // Static storage keeps the table valid after this function returns.
    static const CCreatorRecord table[] = {
        ZUL_CREATOR("test:client-connector", interface_test::CTestClientConnector),
        ZUL_CREATOR("test:param-change-probe", CParamChangeProbe),
        ZUL_CREATOR("test:param-owner", CTestParamOwner),
        ZUL_CREATOR("test:group-source", CTestGroupSource),
        ZUL_CREATOR("test:text-bridge", CTextBridge),
        ZUL_CREATOR_TABLE_END,
    };
    ASSERT_EQ(firstLine(CCreatorRegistry::registerTable(table)), "");
    ASSERT_EQ(firstLine(CWindowClass::instance().init(CString("Test UI Params "))), "");
}

void UIParamsTest::TearDownTestSuite()
{
    test::stopProductApplication(s_holder);
    g_folder.reset();
}

void UIParamsTest::SetUp()
{
    log = std::make_unique<test::LogLines>();
    root = new CObject;
    root->makeRoot();
    root->setNotifyServer(new CNotifyServer);
    ui = addChild<CStdEventBridge>(root, "ui:ui-event-bridge", "ui");
    ASSERT_NE(ui, nullptr);
    connector = addChild<interface_test::CTestClientConnector>(ui, "test:client-connector", "connector");
    ASSERT_NE(connector, nullptr);
    ASSERT_EQ(firstLine(connector->init()), "");
    connector->setClientId(0);
    client = addChild<CAudioInterfaceClient>(ui, "audio:interface-client", "interface-client");
    ASSERT_NE(client, nullptr);
    ASSERT_EQ(firstLine(client->setAttrString(CString("client-connector"), connector->fullName(), true)), "");
    ASSERT_EQ(firstLine(client->setAttrString(CString("group-names-param"), CString("plugin.test.group-names"), true)),
              "");
    ASSERT_EQ(firstLine(client->init()), "");
    // The client's init must have sent exactly one message of type 5. Its last word is the
    // listener id of the group names parameter, which sendGroupNames addresses later.
    ASSERT_EQ(sentOfType(5).size(), 1u);
    groupNamesListener = interface_test::lastWord(sentOfType(5)[0]);
    probe = addChild<CParamChangeProbe>(ui, "test:param-change-probe", "probe");
    // Drops the traffic of the setup itself, so that a test sees only what it caused.
    clearSent();
}

void UIParamsTest::TearDown()
{
    // The root can be null here, because TearDown also runs after a SetUp that failed. The tree
    // goes first, then pending window messages are pumped, and the log goes last so that it is
    // still there during both.
    if (root)
        root->destroyTree();
    root = nullptr;
    CWindowSystem::pumpMessages();
    log.reset();
}

CParamBridgeAudio* UIParamsTest::makeBridge(const char* name, const char* param, const char* clientPath)
{
    auto* bridge = addChild<CParamBridgeAudio>(ui, "ui:param-bridge", name);
    if (!bridge)
        return nullptr;
    if (clientPath)
        bridge->setAttrString(CString("interface-client"), CString(clientPath), false);
    bridge->setAttrString(CString("param"), CString(param), false);
    EXPECT_EQ(firstLine(bridge->init()), "");
    EXPECT_EQ(firstLine(bridge->createChilds()), "");
    EXPECT_EQ(firstLine(bridge->initChilds()), "");
    // The probe subscribes after initialisation, so changes reported while the bridge starts are
    // not recorded. Bridges made in one test share this probe.
    probe->listenObject(bridge->fullName(), CString("param-change"), CString("on-param-change"));
    return bridge;
}

void UIParamsTest::sendInfo(int32_t listenerId, const CAudioParamInfo& info)
{
    queueRecord(31, listenerId, [&](COutputStream& out) { return info.save(out); });
}

// Lays a record out as message type, listener id and then the saved bytes, copied one at a time.
// Type 31 carries a parameter description, type 32 a value change.
void UIParamsTest::queueRecord(int32_t type, int32_t listenerId, const std::function<CError*(COutputStream&)>& write)
{
    Message message(static_cast<uint32_t>(type));
    message.i32(listenerId);
    for (uint8_t byte : savedBytes(write))
        message.bytes(1, byte);
    queue(message);
}

void UIParamsTest::sendInfo(int32_t listenerId, const ParamDesc& desc)
{
    sendInfo(listenerId, makeInfo(desc));
}

// Values are given flat, component after component. The count is in elements: six values with two
// converters make three elements. The description needs at least one converter, as their number is
// the divisor.
void UIParamsTest::sendValues(int32_t listenerId, int32_t group, int32_t first, const std::vector<double>& values,
                              bool replace, const ParamDesc& desc)
{
    CAudioParamValueChange change;
    change.group = group;
    change.first = first;
    change.elementSize = static_cast<int32_t>(desc.converters.size());
    change.count = static_cast<int32_t>(values.size()) / change.elementSize;
    change.replace = replace;
    change.dataType = desc.dataType;
    change.revision = desc.revision;
    change.values = values.data();
    // Declared outside the branch because change holds bare pointers to both, which must stay
    // valid until sendChange has written the bytes.
    CAudioParamData items;
    std::vector<double> ids;
    if (desc.dataType == CAudioParamInfo::kDataString) {
        for (double value : values)
            ids.push_back(items.addString(CString(std::to_string(value).c_str())));
        change.values = ids.data();
        change.items = &items;
    }
    sendChange(listenerId, change);
}

void UIParamsTest::sendGroupNames(const std::vector<std::string>& names)
{
    ParamDesc desc;
    desc.visualName = "Group names";
    desc.converters = {"shared::audio.paramcvt.text"};
    desc.dataType = CAudioParamInfo::kDataString;
    desc.singleGroup = true;
    // The description goes out ahead of the values, and both take their revision from the same
    // desc.
    sendInfo(groupNamesListener, desc);
    CAudioParamData items;
    std::vector<double> ids;
    for (const std::string& name : names)
        ids.push_back(items.addString(CString(name.c_str())));
    CAudioParamValueChange change;
    change.count = static_cast<int32_t>(ids.size());
    // The list replaces the previous one as a whole; an empty list is sent as a replacing change
    // with count 0.
    change.replace = true;
    change.elementSize = 1;
    change.dataType = CAudioParamInfo::kDataString;
    change.revision = desc.revision;
    change.values = ids.data();
    change.items = &items;
    sendChange(groupNamesListener, change);
}

void UIParamsTest::sendChange(int32_t listenerId, const CAudioParamValueChange& change)
{
    queueRecord(32, listenerId, [&](COutputStream& out) { return change.write(out); });
}

void UIParamsTest::queue(const Message& message)
{
    CDataBlock block = message.block();
    connector->queueBaseData(block);
}

// Returns copies in sending order, so they stay usable after clearSent.
std::vector<Bytes> UIParamsTest::sentOfType(int32_t type) const
{
    std::vector<Bytes> found;
    for (const Bytes& message : connector->sent)
        if (interface_test::typeOf(message) == type)
            found.push_back(message);
    return found;
}

// Keeps the sending order, so a whole gesture can be compared at once: 0, 7, 2 is a begin, one
// value write and a commit.
std::vector<int32_t> UIParamsTest::sentTypes() const
{
    std::vector<int32_t> types;
    for (const Bytes& message : connector->sent)
        types.push_back(interface_test::typeOf(message));
    return types;
}

SentValues readSentValues(const Bytes& message)
{
    SentValues sent;
    CMemoryReader reader(message.data(), static_cast<int32_t>(message.size()));
    int32_t type = 0;
    // The type is not kept, but it has to be read to bring the reader to the fields behind it.
    EXPECT_EQ(firstLine(reader.readInt(type)), "");
    EXPECT_EQ(firstLine(reader.readInt(sent.listenerId)), "");
    EXPECT_EQ(firstLine(reader.readInt(sent.transactionId)), "");
    CAudioParamValueBuffer buffer;
    CAudioParamValueChange change;
    EXPECT_EQ(firstLine(CAudioParamValueChange::read(reader, buffer, change)), "");
    sent.group = change.group;
    sent.first = change.first;
    sent.count = change.count;
    sent.replace = change.replace;
    // Values and texts are copied out before the buffer is released, so the result does not depend
    // on it.
    sent.values.assign(change.values, change.values + change.valueCount());
    // Values that are not float are taken as string ids and looked up in the buffer's items, one
    // text per value in the same order. For float data texts stays empty.
    if (!change.isFloat())
        for (double id : sent.values)
            sent.texts.push_back(text(buffer.items.getString(static_cast<int32_t>(id))));
    buffer.release();
    return sent;
}

// Steps over the type and the id to reach the undo text, such as "Gain change (3)". It expects a
// begin message, type 0.
std::string beginText(const Bytes& message)
{
    CMemoryReader reader(message.data(), static_cast<int32_t>(message.size()));
    int32_t type = 0;
    int32_t id = 0;
    CString undoText;
    EXPECT_EQ(firstLine(reader.readInt(type)), "");
    EXPECT_EQ(firstLine(reader.readInt(id)), "");
    EXPECT_EQ(firstLine(reader.readString(undoText)), "");
    return text(undoText);
}

} // namespace zul::uiparams_test
