#pragma once

#include "Audio/InterfaceClient/CAudioInterfaceParamListener.h"
#include "Audio/Params/CAudioParamInfo.h"
#include "Audio/Params/CAudioParamStorage.h"
#include "Core/CArray.h"
#include "Core/CMap.h"
#include "Core/CObject.h"
#include "Core/CString.h"
#include "Core/CStringList.h"

#include <cstdint>

namespace zul {

class CAudioInterfaceClientConnector;
class CAudioInterfaceRegistryListener;
class CAudioInterfaceVizProcessor;
class CAudioPreset;
class CInputStream;

// The editor's end of an instance's message protocol (tag
// audio:interface-client). Typed operations build and send one client message
// each; the base messages that the connector drains come back to the
// listeners that asked for them, or update the instance facts kept here and
// raise an event. Everything runs on the editor's thread: answers to a
// message arrive before the call that sent it returns, so every registering
// operation enters its id before it sends.
class CAudioInterfaceClient : public CObject {
public:
    // The low half of every id counts 1..kMaxIdCount per kind and starts over
    // after it, so that the upper half always names this client.
    static constexpr int32_t kMaxIdCount = 0xFFFF;

    CAudioInterfaceClient();
    ~CAudioInterfaceClient() override;

    static void declareMembers(CClassInfo* info);

    CError* init() override;
    void deinit() override;

    // ---- sending (message types 0 to 29)

    // Holders of a plain pointer to the client that may outlive it: deinit
    // sets every registered pointer to null.
    void addClientReference(CAudioInterfaceClient** holder);
    void removeClientReference(CAudioInterfaceClient** holder);

    // A transaction still open when the client goes (its gesture's owner
    // went after it, or never ended it) is cancelled by deinit.
    int32_t beginTransaction(const CString& undoText, bool mergeable, int32_t mergeKey);
    void cancelTransaction(int32_t transactionId);
    void commitTransaction(int32_t transactionId, const CString& finalUndoText);
    void requestUndoHistory();
    void setUndoPosition(int32_t position);
    int32_t addParamListener(const CString& paramName, CAudioInterfaceParamListener* listener);
    void removeParamListener(int32_t listenerId);
    void sendParamValues(int32_t listenerId, const CAudioParamValueChange& change, int32_t transactionId);
    void sendParamReset(int32_t listenerId, int32_t group, int32_t element, int32_t transactionId, bool firstDefault);
    void addRegistryListener(const CString& registryName, CAudioInterfaceRegistryListener* listener,
                             int32_t& listenerId);
    void removeRegistryListener(int32_t listenerId);
    void selectPreset(int32_t listenerId, int32_t presetIndex);
    void renamePreset(int32_t listenerId, int32_t presetIndex, const CString& name);
    void activateFactoryPreset(int32_t listenerId, int32_t presetIndex);
    bool activatePreset(int32_t listenerId, const CAudioPreset& preset, int32_t group);
    void requestPreset(int32_t listenerId, int32_t requestId, bool factory, int32_t presetIndex, int32_t group);
    void requestBank(int32_t listenerId, int32_t requestId, bool factory);
    void applyPresetData(int32_t listenerId, const CAudioPreset& preset);
    void resetRegistry(int32_t listenerId);
    void swapCompareState(int32_t listenerId);
    void storeCompareState(int32_t listenerId);
    int32_t subscribeViz(int32_t exportSlot, const CString& itemName);
    void unsubscribeViz(int32_t subscriptionId);
    void requestVizData();
    void requestExportSlotNames();
    void requestInternalChannelCount();
    void requestGroupCount();
    void requestIOChannelCounts();
    void requestSampleRate();
    // Handler of "import-channel-labels".
    CError* onImportChannelLabels();

    // ---- base messages, called by the connector's drain

    void handleUndoHistory(CInputStream& stream);
    void handleParamInfo(int32_t listenerId, CInputStream& stream);
    void handleParamValues(int32_t listenerId, CInputStream& stream);
    void handleRegistryState(int32_t listenerId, CInputStream& stream);
    void handleClear();
    void handleInternalChannelCount(int32_t count);
    void handleGroupCount(int32_t count);
    void handleIOChannelCounts(int32_t inputs, int32_t outputs, int32_t sidechains);
    void handleSampleRate(double rate);
    void handlePresetData(int32_t listenerId, int32_t requestId, bool isPreset, CInputStream& stream);

    // ---- instance facts

    // The display name of a channel group ("1" for group 0 without names).
    CString& getGroupName(CString& out, int32_t group) const;

    int32_t clientId() const { return m_clientId; }
    CAudioInterfaceClientConnector* connector() const { return m_connector; }
    CAudioInterfaceVizProcessor* vizProcessor() const { return m_vizProcessor; }
    void setVizProcessor(CAudioInterfaceVizProcessor* processor) { m_vizProcessor = processor; }
    const CStringList& undoNames() const { return m_undoNames; }
    int32_t undoPosition() const { return m_undoPosition; }
    int32_t internalChannelCount() const { return m_internalChannelCount; }
    int32_t groupCount() const { return m_groupCount; }
    int32_t inputChannelCount() const { return m_inputChannelCount; }
    int32_t outputChannelCount() const { return m_outputChannelCount; }
    int32_t sidechainChannelCount() const { return m_sidechainChannelCount; }
    double sampleRate() const { return m_sampleRate; }
    bool isParamListenerRegistered(int32_t id) const { return m_paramListeners.contains(id); }
    bool isRegistryListenerRegistered(int32_t id) const { return m_registryListeners.contains(id); }
    bool isVizSubscribed(int32_t id) const { return m_vizSubscriptions.contains(id); }

    // For tests of long sessions: the count of the last id made of each kind.
    void setIdCounters(int32_t count);

private:
    class CGroupNamesParamListener : public CAudioInterfaceParamListener {
    public:
        explicit CGroupNamesParamListener(CAudioInterfaceClient& client) : m_client(client) {}
        void onParamInfo(CInputStream& stream) override;
        void onParamValues(const CAudioParamValueChange& change) override;

    private:
        CAudioInterfaceClient& m_client;
    };

    struct ParamListenerEntry {
        CString paramName;
        CAudioInterfaceParamListener* listener = nullptr;
    };
    struct RegistryListenerEntry {
        CString registryName;
        CAudioInterfaceRegistryListener* listener = nullptr;
    };
    struct VizSubscription {
        int32_t exportSlot = -1;
        CString itemName;
    };

    // The next id of a kind: this client's id in the upper half, the counter
    // in the lower, skipping values that inUse still holds after a wrap.
    template <class Map> int32_t makeId(int32_t& counter, const Map* inUse) const;
    void raise(const char* eventName);
    void cancelOpenTransactions();
    void unregisterAll();
    void detachFromConnector();

    int32_t m_clientId = -1;
    CAudioInterfaceClientConnector* m_connector = nullptr;
    CStringList m_undoNames;
    int32_t m_undoPosition = 0;
    int32_t m_transactionCounter = 0;
    CMap<int32_t, uint8_t> m_openTransactions;
    CArray<CAudioInterfaceClient**> m_references;
    int32_t m_paramListenerCounter = 0;
    CMap<int32_t, ParamListenerEntry> m_paramListeners;
    int32_t m_registryListenerCounter = 0;
    CMap<int32_t, RegistryListenerEntry> m_registryListeners;
    int32_t m_vizSubscriptionCounter = 0;
    CMap<int32_t, VizSubscription> m_vizSubscriptions;
    CAudioInterfaceVizProcessor* m_vizProcessor = nullptr;
    int32_t m_internalChannelCount = 2;
    int32_t m_groupCount = 2;
    int32_t m_inputChannelCount = 2;
    int32_t m_outputChannelCount = 2;
    int32_t m_sidechainChannelCount = 0;
    double m_sampleRate = 44100.0;
    CAudioParamInfo m_groupNamesInfo;
    CAudioParamStorage m_groupNamesStorage;
    CGroupNamesParamListener m_groupNamesListener;
};

} // namespace zul
