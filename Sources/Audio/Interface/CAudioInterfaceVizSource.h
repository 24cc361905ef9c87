#pragma once

#include <cstdint>

namespace zul {

class CBridgeBase;
class COutputStream;
class CError;
class CString;
struct CAudioVizNamedItem;

// What the audio interface base needs of the instance's visualisation
// collector: subscriptions of clients to the instance's own named items and
// to the named items of the process-wide export slots, the pending data
// batch, the export-slot names and the notification of their changes. The
// collector object of the instance's tree implements it beside its CObject
// base, so the base finds it by path and recognises it by a cast.
class CAudioInterfaceVizSource {
public:
    // Export slots are numbered 0 to kExportSlotCount - 1; -1 means the
    // instance's own item.
    static constexpr int32_t kExportSlotCount = 48;
    static constexpr int32_t kOwnItem = -1;

    static bool isValidSlot(int32_t slot) { return slot >= kOwnItem && slot < kExportSlotCount; }

    virtual ~CAudioInterfaceVizSource() = default;

    // The instance's named item, created on first use; kept for the
    // collector's life.
    virtual CAudioVizNamedItem* getItem(const CString& name) = 0;
    // One subscriber more or less of the instance's own item, for a client.
    virtual void addSubscription(CAudioVizNamedItem* item, int32_t clientId) = 0;
    virtual void removeSubscription(CAudioVizNamedItem* item, int32_t clientId) = 0;
    // One subscriber more or less of the named item of an export slot
    // (0..kExportSlotCount - 1; the base never passes another slot).
    virtual void addExportSubscription(int32_t slot, const CString& name, int32_t clientId) = 0;
    virtual void removeExportSubscription(int32_t slot, const CString& name, int32_t clientId) = 0;
    // The client went: whatever the source keeps for it goes too. A source
    // that keeps nothing per client has nothing to do.
    virtual void removeClient(int32_t /*clientId*/) {}
    // Appends the items pending for the client to an answer (message 40).
    virtual CError* takePendingData(COutputStream& stream, int32_t clientId) = 0;
    // Appends the export-slot names (message 41).
    virtual CError* writeExportSlotNames(COutputStream& stream) = 0;
    // Notifies its channel 0 whenever the export-slot names changed; null
    // when there is nothing to follow.
    virtual CBridgeBase* exportSlotNameBase() = 0;
};

} // namespace zul
