#pragma once

#include "Platform/CCriticalSection.h"

#include <atomic>
#include <cstdint>

namespace zul {

struct CBridgeRecord;
class CBridgeBase;

// A subscriber of one channel of one bridge base. The base calls
// onBridgeNotify at once, on the notifying thread, for every notification of
// that channel. Bridges and bases may die in either order: a bridge only
// touches its base after the process-wide registry of live bases has said,
// under that base's bucket lock, that it is still alive.
//
// A notification can arrive on another thread until the bridge is detached,
// so owners detach (attach(nullptr, nullptr)) in their deinit or destructor,
// before the state their onBridgeNotify reads goes away.
class CBridge {
public:
    CBridge() = default;
    virtual ~CBridge();
    CBridge(const CBridge&) = delete;
    CBridge& operator=(const CBridge&) = delete;

    // Leaves the current base (when it is alive) and joins the channel that
    // the new base gives for key. A base that is not alive, or null, is only
    // recorded: nothing reaches the bridge until it is attached again.
    void attach(CBridgeBase* base, const void* key);

    // Called under the base's lock; record is null for a plain notify of
    // channel 0.
    virtual void onBridgeNotify(const CBridgeRecord* record) = 0;

    // Acquire: a bridge that finds its base pointer cleared by a dying base
    // may free itself, which must come after that base's last touch.
    CBridgeBase* base() const { return m_base.load(std::memory_order_acquire); }
    int32_t channel() const { return m_channel; }

private:
    friend class CBridgeBase;

    // Detaches from the current base when it is alive; the lock is held.
    void leaveBase();

    CCriticalSection m_lock;
    // Cleared by a dying base, which holds the base's bucket lock instead of
    // this bridge's lock (see CBridgeBase::~CBridgeBase).
    std::atomic<CBridgeBase*> m_base{nullptr};
    int32_t m_channel = 0;
};

// A bridge that listens on behalf of an owner object.
template <class T> class COwnedBridge : public CBridge {
public:
    T* owner = nullptr;
};

// A bridge attached to an application-data store with a pointer to an item
// name as key, so that its channel is the item's id.
template <class T> class CApplicationDataBridge : public COwnedBridge<T> {
};

} // namespace zul
