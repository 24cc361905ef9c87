/*
 * Forwards the compare, copy and reset commands of an editor to its registry and keeps the user's
 * default preset applied there. init loads the preset and registers; initChilds then attaches the
 * bridge, whose notifications come back as an event that reloads and resends the preset. The
 * commands and the send go through registeredClient, so they do nothing while m_registryId is -1.
 */
#include "UI/Presets/CPluginControl.h"

#include "Audio/InterfaceClient/CAudioInterfaceClient.h"
#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CDataBlock.h"
#include "Core/CError.h"
#include "Core/CLocalData.h"
#include "Core/CMemoryReader.h"

namespace zul {

namespace {

const char* const kDefaultPresetItem = "default-preset";

} // namespace

void CPluginControlDefPresetBridge::onBridgeNotify(const CBridgeRecord*)
{
    // The owner is set from initChilds to deinit; without one the notification is dropped.
    if (!owner)
        return;
    CAttrMap attrs;
    owner->runEventBridged(CString(), CString("default-preset-update"), attrs);
}

CPluginControl::CPluginControl() = default;

CPluginControl::~CPluginControl()
{
    // Detaches again for an object destroyed without deinit, before the bridge member itself goes.
    m_bridge.attach(nullptr, nullptr);
}

void CPluginControl::declareMembers(CClassInfo* info)
{
    CObject::declareMembers(info);
    ZUL_MESSAGE_HANDLER(info, CPluginControl, "on-ab", onAb);
    ZUL_MESSAGE_HANDLER(info, CPluginControl, "on-copy", onCopy);
    ZUL_MESSAGE_HANDLER(info, CPluginControl, "on-reset", onReset);
    ZUL_MESSAGE_HANDLER(info, CPluginControl, "default-preset-update", onDefaultPresetUpdate);
}

CError* CPluginControl::init()
{
    if (CError* error = CObject::init())
        return ZUL_ERROR_PASS(error, fullName());
    m_client.bind(this, CString("interface-client"), CString(), this);
    m_client.setReportMissing(true);
    m_defaultPreset = std::make_unique<CAudioPreset>();
    m_hasDefaultPreset = false;
    // Loaded before the registration, so that onRegistryAttached already finds a preset to send.
    loadDefaultPreset();
    const CString registry = getAttrStringCopy(CString("param-registry"));
    // A missing client is logged as a missing target and a null use.
    if (!registry.isEmpty())
        if (CAudioInterfaceClient* client = m_client.getTarget())
            client->addRegistryListener(registry, this, m_registryId);
    return nullptr;
}

CError* CPluginControl::initChilds()
{
    if (CError* error = CObject::initChilds())
        return ZUL_ERROR_PASS(error, fullName());
    // Attached after the registration, so the first send is the one of the
    // registration and every later one follows a rewrite.
    const CString item(kDefaultPresetItem);
    // Set before attaching, so that a notification arriving at once finds its owner.
    m_bridge.owner = this;
    m_bridge.attach(&CLocalData::instance(), &item);
    return nullptr;
}

void CPluginControl::deinit()
{
    // Detached before the owner is cleared, and the listener removed before the id is reset:
    // registeredClient gives null once the id is -1.
    m_bridge.attach(nullptr, nullptr);
    m_bridge.owner = nullptr;
    if (CAudioInterfaceClient* client = registeredClient())
        client->removeRegistryListener(m_registryId);
    m_registryId = -1;
    CObject::deinit();
}

CAudioInterfaceClient* CPluginControl::registeredClient()
{
    // The id is tested first, so an object without a registry ignores commands and never looks up
    // the client.
    return m_registryId == -1 ? nullptr : m_client.getTarget();
}

CError* CPluginControl::onAb()
{
    if (CAudioInterfaceClient* client = registeredClient())
        client->swapCompareState(m_registryId);
    return nullptr;
}

CError* CPluginControl::onCopy()
{
    if (CAudioInterfaceClient* client = registeredClient())
        client->storeCompareState(m_registryId);
    return nullptr;
}

CError* CPluginControl::onReset()
{
    if (CAudioInterfaceClient* client = registeredClient())
        client->resetRegistry(m_registryId);
    return nullptr;
}

CError* CPluginControl::onDefaultPresetUpdate()
{
    // When the rewritten item can't be read, the preset held so far is sent again.
    loadDefaultPreset();
    sendDefaultPreset();
    return nullptr;
}

void CPluginControl::onRegistryAttached()
{
    sendDefaultPreset();
}

void CPluginControl::sendDefaultPreset()
{
    // Until an item has been read, m_defaultPreset is only the blank object from init, which must
    // not be applied.
    if (!m_hasDefaultPreset)
        return;
    if (CAudioInterfaceClient* client = registeredClient())
        client->applyPresetData(m_registryId, *m_defaultPreset);
}

void CPluginControl::loadDefaultPreset()
{
    CDataBlock item;
    CLocalData::instance().readItem(CString(kDefaultPresetItem), item, CAudioPreset::kFileId, false);
    if (item.size() == 0)
        return;
    // Parsed into a separate object, so that a read failing half way can't spoil the held preset.
    auto read = std::make_unique<CAudioPreset>();
    CMemoryReader reader(item.data(), item.size());
    if (CError* error = read->read(reader)) {
        // A damaged item keeps the preset held so far.
        delete error;
        return;
    }
    m_defaultPreset = std::move(read);
    m_hasDefaultPreset = true;
}

} // namespace zul
