#include "Audio/Processes/CAudioModule.h"

#include "Audio/Kernels/CTRVEKContext.h"
#include "Audio/Processes/CAudioProcessTerminalBase.h"

namespace zul {

CAudioModule::CAudioModule()
{
    for (CAudioProcessChannel& channel : m_channels)
        channel.clear();
}

CAudioModule::~CAudioModule() = default;

void CAudioModule::regParams() {}

void CAudioModule::collectStateLines(CAudioProcessHotLines&) const {}

int32_t CAudioModule::newOutput(int32_t k, int32_t n)
{
    const int32_t handle = m_context->allocSlot(n * 8);
    m_channels[k].handle = handle;
    return handle;
}

void CAudioModule::passHandle(int32_t k, int32_t handle)
{
    if (!CTRVEKBufferHandle::isNone(handle))
        m_context->addRef(handle);
    m_channels[k].handle = handle;
}

void CAudioModule::registerParam(int32_t key, CAudioModuleValue& value)
{
    value.view = nullptr;
    value.changed = false;
    if (key >= 0 && key < kMaxParams)
        m_changedMarks[key] = &value.changed;
    m_owner->regModuleParam(key, &value.view);
}

double CAudioModule::paramValue(const CAudioModuleValue& value, double fallback) const
{
    const CAudioProcessParamRef* view = value.view;
    if (!view)
        return fallback;
    return view->valueAt(view->isGroup0 ? 0 : m_groupIndex, view->isElement0 ? 0 : m_elementIndex, fallback);
}

CAudioProcessChunkHead* const* CAudioModule::findSideInput(int32_t portNumber, int32_t k) const
{
    if (k < 0 || k >= m_channelCount)
        return nullptr;
    const CAudioProcessTerminalBase::PortKey key{m_channels[k].channelId, m_channels[k].channelTag};
    CAudioProcessChunkHead* const* cell = nullptr;
    m_owner->findPortLinks(&cell, &key, 1, portNumber);
    return cell;
}

void CAudioModule::markAllChanged()
{
    for (bool* mark : m_changedMarks)
        if (mark)
            *mark = true;
    m_needsUpdate = true;
    m_fullUpdate = true;
}

void CAudioModule::clearUpdateMarks()
{
    for (bool* mark : m_changedMarks)
        if (mark)
            *mark = false;
    m_needsUpdate = false;
    m_fullUpdate = false;
}

} // namespace zul
