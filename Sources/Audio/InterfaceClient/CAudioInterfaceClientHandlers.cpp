#include "Audio/InterfaceClient/CAudioInterfaceClient.h"
#include "Audio/InterfaceClient/CAudioInterfaceRegistryListener.h"
#include "Audio/Params/CAudioParamConverter.h"
#include "Audio/Params/CAudioParamValueBuffer.h"
#include "Audio/Params/CAudioParamValueChange.h"
#include "Audio/Params/CAudioPreset.h"
#include "Audio/Params/CAudioPresetBank.h"
#include "Core/CError.h"
#include "Core/CInputStream.h"

namespace zul {

void CAudioInterfaceClient::handleUndoHistory(CInputStream& stream)
{
    m_undoNames.clear();
    int32_t position = 0;
    int32_t count = 0;
    CError* error = stream.readInt(position);
    if (!error)
        error = stream.readInt(count);
    m_undoPosition = position;
    // Each text takes at least its four length bytes, so a wrong count ends
    // at the message's end.
    for (int32_t i = 0; !error && i < count; ++i) {
        CString* text = m_undoNames.addEmpty();
        error = text ? stream.readString(*text) : ZUL_ERROR(CString(), "Out of memory.");
        if (error && text)
            m_undoNames.resize(m_undoNames.count() - 1);
    }
    if (error) {
        delete error;
        m_undoNames.addEmpty();
        m_undoPosition = 0;
    }
    raise("undo-history-changed");
}

void CAudioInterfaceClient::handleParamInfo(int32_t listenerId, CInputStream& stream)
{
    auto* entry = m_paramListeners.find(listenerId);
    if (entry && entry->value.listener)
        entry->value.listener->onParamInfo(stream);
}

void CAudioInterfaceClient::handleParamValues(int32_t listenerId, CInputStream& stream)
{
    auto* entry = m_paramListeners.find(listenerId);
    if (!entry || !entry->value.listener)
        return;
    CAudioParamValueBuffer buffer;
    CAudioParamValueChange change;
    if (CError* error = CAudioParamValueChange::read(stream, buffer, change)) {
        delete error;
        return;
    }
    entry->value.listener->onParamValues(change);
    buffer.release();
}

void CAudioInterfaceClient::handleRegistryState(int32_t listenerId, CInputStream& stream)
{
    auto* entry = m_registryListeners.find(listenerId);
    if (!entry || !entry->value.listener)
        return;
    int32_t factory = 0;
    CString registryId;
    int32_t current = -1;
    int32_t count = 0;
    CStringList names;
    CError* error = stream.readInt(factory);
    if (!error)
        error = stream.readString(registryId);
    if (!error)
        error = stream.readInt(current);
    if (!error)
        error = stream.readInt(count);
    for (int32_t i = 0; !error && i < count; ++i) {
        CString* name = names.addEmpty();
        error = name ? stream.readString(*name) : ZUL_ERROR(CString(), "Out of memory.");
    }
    if (error) {
        delete error;
        return;
    }
    entry->value.listener->onRegistryState(factory != 0, registryId, names, current);
}

void CAudioInterfaceClient::handleClear()
{
    raise("clear");
}

void CAudioInterfaceClient::handleInternalChannelCount(int32_t count)
{
    m_internalChannelCount = count;
    raise("update-internal-channel-count");
}

void CAudioInterfaceClient::handleGroupCount(int32_t count)
{
    m_groupCount = count;
    raise("update-group-count");
}

void CAudioInterfaceClient::handleIOChannelCounts(int32_t inputs, int32_t outputs, int32_t sidechains)
{
    m_inputChannelCount = inputs;
    m_outputChannelCount = outputs;
    m_sidechainChannelCount = sidechains;
    raise("update-io-channel-counts");
}

void CAudioInterfaceClient::handleSampleRate(double rate)
{
    m_sampleRate = rate;
    raise("update-sample-rate");
}

void CAudioInterfaceClient::handlePresetData(int32_t listenerId, int32_t requestId, bool isPreset, CInputStream& stream)
{
    auto* entry = m_registryListeners.find(listenerId);
    if (!entry || !entry->value.listener)
        return;
    CAudioInterfaceRegistryListener* listener = entry->value.listener;
    if (isPreset) {
        CAudioPreset preset;
        if (CError* error = preset.read(stream)) {
            delete error;
            return;
        }
        listener->onPresetData(requestId, preset);
        return;
    }
    CAudioPresetBank bank;
    if (CError* error = bank.read(stream)) {
        delete error;
        return;
    }
    listener->onBankData(requestId, bank);
}

CString& CAudioInterfaceClient::getGroupName(CString& out, int32_t group) const
{
    const CAudioParamInfo& info = m_groupNamesInfo;
    const CAudioParamStorage& storage = m_groupNamesStorage;
    CAudioParamConverter* converter = info.converter(0);
    if (!info.isDefined || !converter || group < 0) {
        out = CString::fromInt(group + 1, 0, 10);
        return out;
    }
    const int32_t size = info.elementSize > 0 ? info.elementSize : 1;
    double value = 0;
    if (storage.isDefined() && storage.groupCount() > 0 && group < storage.elementCount(0))
        value = storage.value(0, group);
    else if (group < storage.defaultCount() / size)
        value = storage.defaultValues()[group * size];
    else if (storage.defaultCount() > 0)
        value = storage.defaultValues()[0];
    return converter->valueToText(out, info, 0, value, &storage.items(), 0);
}

void CAudioInterfaceClient::CGroupNamesParamListener::onParamInfo(CInputStream& stream)
{
    CAudioParamInfo& info = m_client.m_groupNamesInfo;
    if (CError* error = info.load(stream)) {
        delete error;
        return;
    }
    if (!info.isDefined)
        return;
    CAudioParamStorage& storage = m_client.m_groupNamesStorage;
    storage.reset(CAudioParamFormat{info.elementSize, info.dataType, info.revision});
    if (info.defaultGroups.count() > 0 && info.defaultGroups[0]) {
        const CAudioParamValueRow& defaults = *info.defaultGroups[0];
        storage.setDefaultValues(defaults.data(), defaults.count(), info.data);
    }
}

void CAudioInterfaceClient::CGroupNamesParamListener::onParamValues(const CAudioParamValueChange& change)
{
    const CAudioParamInfo& info = m_client.m_groupNamesInfo;
    if (!info.isDefined || change.elementSize != info.elementSize || change.dataType != info.dataType ||
        change.revision != info.revision)
        return;
    m_client.m_groupNamesStorage.applyChange(change);
}

} // namespace zul
