#pragma once

#include "Core/CMap.h"
#include "Platform/CCriticalSection.h"

#include <cstdint>

namespace zul {

class CBridge;
struct CBridgeRecord;

// A publisher that calls the bridges attached to a channel synchronously,
// on the notifying thread, with the base's lock held.
//
// Lifetime: a base is alive from the end of its constructor's registration
// to the start of its destructor, exactly while its address is in the
// process-wide registry of 64 striped buckets. Bridges consult the registry
// under the bucket's lock before touching a base, so a base and its bridges
// may be destroyed in either order, also on different threads.
class CBridgeBase {
public:
    CBridgeBase();
    virtual ~CBridgeBase();
    CBridgeBase(const CBridgeBase&) = delete;
    CBridgeBase& operator=(const CBridgeBase&) = delete;

    // Calls onBridgeNotify on every bridge of the record's channel (channel 0
    // for a null record), lower bridge addresses first.
    void notify(const CBridgeRecord* record);

    // Maps the key given to CBridge::attach to a channel: the key itself,
    // taken as an integer, unless a base knows better.
    virtual int32_t getBridgeChannel(const void* key);

    // Only for CBridge, with the base known to be alive: takes the bridge out
    // of the channel's set; an absent bridge leaves the set unchanged.
    void detachBridge(CBridge* bridge, int32_t channel);

    // Inspection, for tests and diagnostics.
    int bridgeCount(int32_t channel);
    bool hasChannel(int32_t channel);

    // The registry bucket of an address. The hash is defined on 32-bit
    // addresses; wider ones are folded to 32 bits first.
    static int bucketOf32(uint32_t address);
    static int bucketOf(const void* address);

protected:
    // Leaves the registry and releases every attached bridge; later calls do
    // nothing. The destructor calls it; a derived base whose channel mapping
    // or notifications read its own members calls it first in its own
    // destructor, so that no bridge reaches those members while they go.
    void retire();

    // Held while the bridges run; a derived base may take it (re-entrantly)
    // to keep its own state consistent with its notifications.
    CCriticalSection m_lock;

private:
    friend class CBridge;

    using BridgeSet = CMap<uintptr_t, uint8_t>;

    void attachBridge(CBridge* bridge, int32_t channel);
    // True when the address is a live base; the caller holds its bucket lock.
    static bool isAliveLocked(const CBridgeBase* base);
    static CCriticalSection& bucketLock(const void* address);

    CMap<int32_t, BridgeSet> m_channels;
};

} // namespace zul
