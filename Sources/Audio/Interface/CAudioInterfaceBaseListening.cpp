#include "Audio/Interface/CAudioInterfaceBase.h"
#include "Audio/Interface/CAudioInterfaceBaseParamListener.h"
#include "Audio/Interface/CAudioInterfaceBaseRegistryListener.h"
#include "Audio/Interface/CAudioInterfaceMessage.h"
#include "Audio/Interface/InterfaceMessageTypes.h"
#include "Audio/Params/CAudioParam.h"
#include "Audio/Params/CAudioParamCollector.h"
#include "Audio/Params/CAudioParamGuard.h"
#include "Audio/Params/CAudioParamRegistry.h"
#include "Audio/Params/CAudioParamValueChange.h"
#include "Core/CError.h"
#include "Core/CMemoryWriteBuffer.h"

namespace zul {

// Parameter and registry listeners: what a client follows, and the messages
// that keep it current.

namespace {

// Takes an entry of a listener map out and deletes the listener, detached.
template <class Listener> void removeListener(CMap<uint32_t, Listener*>& listeners, uint32_t id)
{
    auto* node = listeners.find(id);
    if (!node)
        return;
    node->value->attach(nullptr, nullptr);
    delete node->value;
    listeners.erase(node);
}

} // namespace

void CAudioInterfaceBase::addParamListener(const CString& name, uint32_t id)
{
    CCriticalSection::CLock hold(lock());
    if (m_paramListeners.contains(id) || !collector())
        return;
    CAudioParam* param = collector()->getParam(name);
    auto* listener = new CAudioInterfaceBaseParamListener(this, param, id);
    if (!listener)
        return;
    m_paramListeners.set(id, listener);
    // Attached before the parameter's lock is taken, since a bridge's lock
    // comes before a parameter's. A change that comes between the attach and
    // the lock reaches the editor before the snapshot, which replaces every
    // value; from the lock on, no change can come between the snapshot and
    // the changes that follow it.
    listener->attach(collector(), param);
    CAudioParamGuard guard(*param, nullptr);
    sendParamInfo(id, *param);
    if (param->isDefined())
        sendParamSnapshot(id, *param);
}

void CAudioInterfaceBase::sendParamSnapshot(uint32_t id, CAudioParam& param)
{
    const CAudioParamStorage& current = param.current();
    for (int32_t group = 0; group < current.groupCount(); ++group) {
        CAudioParamValueChange change;
        change.group = group;
        change.count = current.isDefined() ? current.elementCount(group) : 0;
        change.replace = true;
        change.origin = this;
        change.elementSize = current.elementSize();
        change.dataType = current.dataType();
        change.revision = current.revision();
        change.values = change.count > 0 ? current.values(group) : nullptr;
        change.items = &current.items();
        sendParamValues(id, change);
    }
}

void CAudioInterfaceBase::removeParamListener(uint32_t id)
{
    CCriticalSection::CLock hold(lock());
    removeListener(m_paramListeners, id);
}

void CAudioInterfaceBase::sendParamInfo(uint32_t listenerId, const CAudioParam& param)
{
    CMemoryWriteBuffer buffer;
    CAudioInterfaceMessage message(kMsgParamInfo);
    message.setInt(0, listenerId);
    CError::logAndDelete(message.write(buffer));
    CError::logAndDelete(param.info().save(buffer));
    send(clientOfObjectId(listenerId), buffer);
}

void CAudioInterfaceBase::sendParamValues(uint32_t listenerId, const CAudioParamValueChange& change)
{
    CMemoryWriteBuffer buffer;
    CAudioInterfaceMessage message(kMsgParamValues);
    message.setInt(0, listenerId);
    CError::logAndDelete(message.write(buffer));
    CError::logAndDelete(change.write(buffer));
    send(clientOfObjectId(listenerId), buffer);
}

void CAudioInterfaceBase::addRegistryListener(const CString& name, uint32_t id)
{
    CCriticalSection::CLock hold(lock());
    if (m_registryListeners.contains(id) || !collector())
        return;
    auto* registry = dynamic_cast<CAudioParamRegistry*>(collector()->findRegistry(name));
    auto* listener = new CAudioInterfaceBaseRegistryListener(this, registry, id);
    if (!listener)
        return;
    m_registryListeners.set(id, listener);
    if (!registry)
        return;
    listener->attach(registry, nullptr);
    sendRegistryState(id, registry, false);
    sendRegistryState(id, registry, true);
}

void CAudioInterfaceBase::removeRegistryListener(uint32_t id)
{
    CCriticalSection::CLock hold(lock());
    removeListener(m_registryListeners, id);
}

CAudioParamRegistry* CAudioInterfaceBase::findListenedRegistry(uint32_t id)
{
    CCriticalSection::CLock hold(lock());
    auto* node = m_registryListeners.find(id);
    return node ? node->value->registry() : nullptr;
}

void CAudioInterfaceBase::sendRegistryState(uint32_t listenerId, CAudioParamRegistry* registry, bool factory)
{
    if (!registry || (factory && !registry->isMaster()))
        return;
    CAudioInterfaceMessage message(kMsgRegistryState);
    int32_t current = -1;
    registry->getPresetNames(factory, message.list(4), current);
    message.setInt(0, listenerId).setBool(1, factory).setText(2, registry->id()).setInt(3, current);
    sendMessage(clientOfObjectId(listenerId), message);
}

} // namespace zul
