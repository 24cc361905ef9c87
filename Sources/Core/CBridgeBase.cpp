#include "Core/CBridgeBase.h"

#include "Core/CBridge.h"
#include "Core/CBridgeRecord.h"

namespace zul {

namespace {

constexpr int kBucketCount = 64;

// The registry of live bases: 64 stripes, each a lock and the set of the
// addresses that hash to it. Built on first use, which is inside the first
// base's constructor, so it outlives every base.
struct LiveBaseBucket {
    CCriticalSection lock;
    CMap<uintptr_t, uint8_t> bases;
};

LiveBaseBucket& bucketFor(const void* address)
{
    static LiveBaseBucket buckets[kBucketCount];
    return buckets[CBridgeBase::bucketOf(address)];
}

uintptr_t addressOf(const void* object)
{
    return reinterpret_cast<uintptr_t>(object);
}

} // namespace

int CBridgeBase::bucketOf32(uint32_t a)
{
    uint32_t signExtended = static_cast<uint32_t>(static_cast<int32_t>(a) >> 28);
    return static_cast<int>(((a >> 4) ^ (a >> 12) ^ (a >> 20) ^ signExtended) & (kBucketCount - 1));
}

int CBridgeBase::bucketOf(const void* address)
{
    uint64_t a = addressOf(address);
    return bucketOf32(static_cast<uint32_t>(a ^ (a >> 32)));
}

CCriticalSection& CBridgeBase::bucketLock(const void* address)
{
    return bucketFor(address).lock;
}

bool CBridgeBase::isAliveLocked(const CBridgeBase* base)
{
    return bucketFor(base).bases.contains(addressOf(base));
}

CBridgeBase::CBridgeBase()
{
    LiveBaseBucket& bucket = bucketFor(this);
    CCriticalSection::CLock hold(bucket.lock);
    bucket.bases.set(addressOf(this), 0);
}

CBridgeBase::~CBridgeBase()
{
    retire();
}

// The bridges are released while the bucket lock is still held: a bridge
// that is being destroyed on another thread at this moment waits for that
// lock before it frees itself, so every bridge touched here still exists.
// For the same reason the bridges' own locks are not taken here (they come
// before the bucket lock in the lock order); their base pointer is atomic.
void CBridgeBase::retire()
{
    LiveBaseBucket& bucket = bucketFor(this);
    CCriticalSection::CLock holdBucket(bucket.lock);
    if (!bucket.bases.contains(addressOf(this)))
        return;
    {
        CCriticalSection::CLock hold(m_lock);
        for (auto channel = m_channels.begin(); channel; ++channel)
            for (auto bridge = channel.value().begin(); bridge; ++bridge)
                reinterpret_cast<CBridge*>(bridge.key())->m_base.store(nullptr, std::memory_order_release);
        m_channels.clear();
    }
    bucket.bases.erase(addressOf(this));
}

int32_t CBridgeBase::getBridgeChannel(const void* key)
{
    return static_cast<int32_t>(addressOf(key));
}

void CBridgeBase::attachBridge(CBridge* bridge, int32_t channel)
{
    CCriticalSection::CLock hold(m_lock);
    auto* entry = m_channels.findOrInsert(channel);
    if (!entry)
        return;
    if (!entry->value.set(addressOf(bridge), 0) && entry->value.isEmpty())
        m_channels.erase(entry);
}

void CBridgeBase::detachBridge(CBridge* bridge, int32_t channel)
{
    CCriticalSection::CLock hold(m_lock);
    auto* entry = m_channels.find(channel);
    if (!entry)
        return;
    entry->value.erase(addressOf(bridge));
    if (entry->value.isEmpty())
        m_channels.erase(entry);
}

// Callbacks must not attach, detach or destroy bridges of this base: that
// takes a bucket lock under the base's lock, the reverse of attach's order.
void CBridgeBase::notify(const CBridgeRecord* record)
{
    const int32_t channel = record ? record->channel : 0;
    CCriticalSection::CLock hold(m_lock);
    auto* entry = m_channels.find(channel);
    if (!entry)
        return;
    for (auto bridge = entry->value.begin(); bridge; ++bridge)
        reinterpret_cast<CBridge*>(bridge.key())->onBridgeNotify(record);
}

int CBridgeBase::bridgeCount(int32_t channel)
{
    CCriticalSection::CLock hold(m_lock);
    auto* entry = m_channels.find(channel);
    return entry ? entry->value.count() : 0;
}

bool CBridgeBase::hasChannel(int32_t channel)
{
    CCriticalSection::CLock hold(m_lock);
    return m_channels.contains(channel);
}

} // namespace zul
