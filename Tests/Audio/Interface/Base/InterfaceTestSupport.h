#pragma once

#include "Audio/Interface/CAudioInterfaceBase.h"
#include "Audio/Interface/CAudioInterfaceBaseConnector.h"
#include "Audio/Interface/CAudioInterfaceInstance.h"
#include "Audio/Interface/CAudioInterfaceMessage.h"
#include "Audio/Interface/CAudioInterfaceVizSource.h"
#include "Audio/Interface/InterfaceMessageTypes.h"
#include "Audio/Params/CAudioParam.h"
#include "Audio/Params/CAudioParamGuard.h"
#include "Audio/Params/CAudioParamValueBuffer.h"
#include "Audio/Params/CAudioParamValueChange.h"
#include "Audio/Params/Converters/StreamBytes.h"
#include "Audio/Params/Registry/RegistryTestSupport.h"
#include "Audio/Viz/CAudioVizNamedItem.h"
#include "Core/CBridgeBase.h"

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zul {

// The bytes of a run of u32 values.
inline Bytes hex32(std::initializer_list<uint32_t> values)
{
    Bytes bytes;
    for (uint32_t value : values)
        appendInt(bytes, value);
    return bytes;
}

// A base connector that keeps every message the base sends, in order.
class CRecordingConnector : public CAudioInterfaceBaseConnector {
public:
    struct Sent {
        int32_t client;
        Bytes bytes;
        uint32_t type() const { return bytes.size() >= 4 ? uint32_t(bytes[0] | bytes[1] << 8) : 0xFFFFFFFF; }
    };

    void sendBaseData(int32_t clientId, CDataBlock& message) override
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_sent.push_back({clientId, Bytes(message.data(), message.data() + message.size())});
    }
    std::vector<Sent> take()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        std::vector<Sent> sent;
        sent.swap(m_sent);
        return sent;
    }

private:
    std::mutex m_lock;
    std::vector<Sent> m_sent;
};

// The visualisation collector as the base sees it: subscription counts per
// item name and export slot, a fixed batch, no slot names.
class CFakeVizSource : public CObject, public CBridgeBase, public CAudioInterfaceVizSource {
public:
    CAudioVizNamedItem* getItem(const CString& name) override { return &m_items[textOf(name)]; }
    void addSubscription(CAudioVizNamedItem* item, int32_t) override { ++item->subscriberCount; }
    void removeSubscription(CAudioVizNamedItem* item, int32_t) override { --item->subscriberCount; }
    void addExportSubscription(int32_t slot, const CString& name, int32_t) override
    {
        ++exportCounts[{slot, textOf(name)}];
    }
    void removeExportSubscription(int32_t slot, const CString& name, int32_t) override
    {
        --exportCounts[{slot, textOf(name)}];
    }
    CError* takePendingData(COutputStream& stream, int32_t clientId) override
    {
        pendingTakenBy.push_back(clientId);
        return stream.writeInt(0x5A5A);
    }
    void removeClient(int32_t clientId) override { removedClients.push_back(clientId); }
    CError* writeExportSlotNames(COutputStream& stream) override { return stream.writeInt(0); }
    CBridgeBase* exportSlotNameBase() override { return this; }

    int32_t subscribers(const char* name) { return m_items[name].subscriberCount; }

    std::map<std::pair<int32_t, std::string>, int> exportCounts;
    std::vector<int32_t> pendingTakenBy;
    std::vector<int32_t> removedClients;

private:
    std::map<std::string, CAudioVizNamedItem> m_items;
};

// The instance wrapper's side: records the host edit calls and, for the
// lock-order tests, can run a hook inside each of them (a host that answers
// on its own lock).
class CFakeInstance : public CAudioInterfaceInstance {
public:
    void beginHostEdit(CAudioParam* param, int32_t group, int32_t element) override
    {
        record("begin", param, group, element);
    }
    void endHostEdit(CAudioParam* param, int32_t group, int32_t element) override
    {
        record("end", param, group, element);
    }
    void importChannelLabels() override { ++imports; }
    int32_t interfaceIntChannelCount() override { return 4; }
    int32_t interfaceGroupCount() override { return 2; }
    void interfaceIoChannelCounts(int32_t& inputs, int32_t& outputs, int32_t& sidechainInputs) override
    {
        inputs = 3;
        outputs = 2;
        sidechainInputs = 1;
    }
    double interfaceSampleRate() override { return 48000.0; }

    std::vector<std::string> takeCalls()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        std::vector<std::string> calls;
        calls.swap(m_calls);
        return calls;
    }

    std::function<void()> hostHook;
    int imports = 0;

private:
    void record(const char* what, CAudioParam* param, int32_t group, int32_t element)
    {
        if (hostHook)
            hostHook();
        std::lock_guard<std::mutex> hold(m_lock);
        m_calls.push_back(std::string(what) + " " + textOf(param->name()) + " " + std::to_string(group) + " " +
                          std::to_string(element));
    }

    std::mutex m_lock;
    std::vector<std::string> m_calls;
};

// The registries' test instance with the real interface base as its undo
// object, a recording connector and a fake visualisation collector.
class InterfaceTest : public InstanceTest {
public:
    static constexpr int32_t kClient = 1;

protected:
    void SetUp() override;
    void TearDown() override;
    CodeNode interfaceBaseNode() override;
    std::vector<CodeNode> interfaceServiceNodes() override;

    // Builds the instance and attaches the base to the fake instance.
    void buildAttached();

    // The bytes of a message, with the record that write adds after its
    // fields.
    static Bytes bytesOf(const CAudioInterfaceMessage& message,
                         const std::function<CError*(COutputStream&)>& record = {});
    // Dispatches bytes from a client; the error's first line, "" for none.
    std::string dispatch(const Bytes& bytes, int32_t sender = kClient);
    std::string dispatch(const CAudioInterfaceMessage& message, int32_t sender = kClient)
    {
        return dispatch(bytesOf(message), sender);
    }
    // Message 7 with one group of values in the parameter's current format.
    std::string setValues(uint32_t listenerId, uint32_t transactionId, const char* relativeName, int32_t group,
                          int32_t first, const Values& values, int32_t revisionOffset = 0);

    std::vector<CRecordingConnector::Sent> sent() { return m_connector->take(); }
    // The types of what was sent since the last look, with their clients.
    std::vector<std::pair<uint32_t, int32_t>> sentTypes();

    CAudioInterfaceBase* m_base = nullptr;
    CRecordingConnector* m_connector = nullptr;
    CFakeVizSource* m_viz = nullptr;
    CFakeInstance m_instance;
};

// A message read back: its fields, and a reader positioned at its record.
struct ReadMessage {
    explicit ReadMessage(const Bytes& sentBytes);
    Bytes bytes;
    CMemoryReader reader;
    std::unique_ptr<CAudioInterfaceMessage> message;
    const CAudioInterfaceMessage& operator*() const { return *message; }
    const CAudioInterfaceMessage* operator->() const { return message.get(); }
};

} // namespace zul
