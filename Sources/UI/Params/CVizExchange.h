#pragma once

#include "Audio/InterfaceClient/CAudioInterfaceVizProcessor.h"
#include "Core/CArray.h"
#include "Core/CMap.h"
#include "Core/CObject.h"
#include "Core/CString.h"
#include "Core/CTarget.h"
#include "UI/Params/CVizListenerEntry.h"

#include <cstdint>

namespace zul {

class CAudioInterfaceClient;
class CAudioVizData;
class CVizListener;

// Tag ui:viz-exchange: the editor's meeting point for meter and spectrum
// data. Its timer ("timer-tag", "viz-fps") asks the interface client for the
// pending items; an answer carries the audio side's current time, and an item
// goes to the listeners of its name once that time has reached its stamp, so
// the views follow the audio side's clock. Items stamped later wait in a
// queue ordered by stamp. It also keeps the export-slot names and clears the
// listeners when the audio side resets or a listener hears nothing for a
// quarter of a second.
class CVizExchange : public CObject, public CAudioInterfaceVizProcessor {
public:
    // Items waiting for their stamp, at most: a producer running ahead of the
    // clock costs memory only up to here.
    static constexpr int32_t kMaxQueuedItems = 4096;

    CVizExchange() = default;
    ~CVizExchange() override;

    static void declareMembers(CClassInfo* info);

    CError* init() override;
    void deinit() override;

    void addListener(CVizListener* listener, const CString& vizName, int exportSlot, int groupFilter,
                     int channelFilter);
    void removeListener(CVizListener* listener, const CString& vizName);
    // Empty for a slot the last table did not name.
    const CString& getExportSlotName(int slot) const;

    CError* processVizData(CInputStream& stream) override;
    CError* processExportSlotNames(CInputStream& stream) override;
    double getVizFps() override { return m_vizFps; }

    // Handlers of "on-clear" (the client's "clear") and "on-timer" (the
    // timer's "tick").
    CError* onOnClear();
    CError* onOnTimer();

    void dispatchVizItem(const CString& vizName, CAudioVizData* item);
    void unsubscribeAll();

    int32_t idleThreshold() const { return m_idleThreshold; }
    int32_t queuedCount() const { return m_queuedCount; }

private:
    using Entries = CMap<CVizListener*, CVizListenerEntry>;
    // An item waiting for its stamp, with its name, one of m_queuedNames.
    struct QueuedItem {
        double time;
        const CString* name;
        CAudioVizData* item;
    };
    // Items due in one tick that fit the stack.
    static constexpr int kDueInline = 64;
    static constexpr int kQueueRoom = 256;

    // Hands every queued item stamped at or before now to its listeners.
    void dispatchDue(double now);
    // An item read from an answer: handed over, queued, or dropped (counted
    // in dropped).
    void takeItem(const CString& vizName, CAudioVizData* item, double now, int32_t& dropped);
    // Queues an item stamped after now, after those of the same stamp;
    // false when memory ran out.
    bool queueItem(const CString& vizName, CAudioVizData* item);
    CError* readBlocks(CInputStream& stream, double now, int32_t& dropped);
    void clearQueue();
    // Walks that call listeners defer erasing entries that leave meanwhile.
    void beginWalk() { ++m_walkDepth; }
    void endWalk();
    void eraseRemoved();
    // Calls visit for every entry that has not left, under a walk.
    template <class Visit> void walkEntries(Visit visit);

    CTarget<CAudioInterfaceClient*> m_client;
    double m_vizFps = 0.0;
    CMap<int32_t, CString> m_exportSlotNames;
    CMap<CString, Entries> m_listeners;
    int32_t m_idleThreshold = 0;
    // Ordered by stamp, the earliest first; it keeps its storage, and the
    // names their nodes, so a steady flow of items takes no memory.
    CArray<QueuedItem> m_queue;
    CMap<CString, uint8_t> m_queuedNames;
    int32_t m_queuedCount = 0;
    int32_t m_walkDepth = 0;
    bool m_hasRemoved = false;
};

} // namespace zul
