#pragma once

#include "Audio/Params/CAudioParam.h"
#include "Core/CArray.h"
#include "Core/CBridgeBase.h"
#include "Core/CMap.h"
#include "Core/CObject.h"
#include "Core/CString.h"
#include "Platform/CCriticalSection.h"

#include <atomic>
#include <cstdint>

namespace zul {

class CAudioEnv;
class CAudioParamEventBatch;
class CAudioParamRegistryHooks;
struct CAudioParamValueChange;

// The instance's parameter collector (audio:param-collector): it owns the
// parameters by full name, creating each on first request; keeps the
// registries in offering order; follows the renames that process creation
// adds; and carries every value change to the audio side.
//
// Changes from the editor's and host's threads wait in a pending batch under
// the audio environment's lock; once per block the audio side takes the whole
// batch, stamps it with the process time and hands every event to its
// parameter's round and to the matching subscribers. The round lists, the
// touched list, the audio-side storages and the subscriptions take no lock:
// only the side that runs processing touches them.
//
// As a bridge base it has one channel per parameter: bridges attach with the
// CAudioParam as key and receive a CAudioParamBridgeRecord for every write.
class CAudioParamCollector : public CObject, public CBridgeBase {
public:
    // Pending changes beyond which they merge even while processing runs: a
    // host that keeps the effect resumed but runs no block (its transport
    // stopped) would otherwise have every write wait, without end. Merged,
    // the next block still gets the newest value of every element.
    static constexpr int32_t kMaxPendingBeforeMerging = 1024;

    CAudioParamCollector() = default;
    ~CAudioParamCollector() override;

    // Binds the audio environment named by the required attribute "env".
    CError* init() override;

    // The parameter of that full name, created (undefined) on first request;
    // a bound collector offers a new one to its registries. Never null.
    CAudioParam* getParam(const CString& name);
    // The parameter of that full name when one exists; creates nothing.
    CAudioParam* findParam(const CString& name);
    // getParam after following the rename map.
    CAudioParam* getRemappedParam(const CString& name);
    bool isRemapped(const CString& name);
    // The parameter that name leads to after the rename map, only when it
    // exists already; null otherwise (outside names never create one).
    CAudioParam* findRemappedParam(const CString& name);
    // Parameters held (test and diagnostics).
    int32_t paramCount();

    // Process creation: the old name now means the new one (one more use);
    // the process's teardown gives its uses back, the last one erasing it.
    void addRename(const CString& oldName, const CString& newName);
    void releaseRename(const CString& oldName);

    // Registries, ordered by key (longest hierarchy prefix first), equal keys
    // in registration order.
    void addRegistry(CAudioParamRegistryHooks* registry);
    void removeRegistry(CAudioParamRegistryHooks* registry);
    CAudioParamRegistryHooks* findRegistry(const CString& fullName);
    // Once: offers every parameter, then finishes each registry's binding.
    void bindRegistries();
    bool isBound();

    // Queues one change for the audio side. Not immediate: into the pending
    // batch under the environment's lock (merged into a pending event of the
    // same group and time while processing is stopped, or while more than
    // kMaxPendingBeforeMerging wait). Immediate (the audio
    // thread inside a block): into the round and the subscribers at once.
    void postChange(CAudioParam* param, const CAudioParamValueChange& change, bool immediate, double time);
    // Hands a collected batch over: it becomes the pending batch when there
    // is none (batch is then cleared), else its events move to the pending
    // batch and batch is left empty for the caller to delete.
    void postEvents(CAudioParamEventBatch*& batch);
    // Audio side: subscribes a process's batch and storage to param; the
    // subscriber first receives the audio-side state and the current round.
    // Null when memory ran out.
    CAudioParamSubscriber* subscribe(CAudioParam* param, CAudioParamEventBatch* batch, CAudioParamStorage* storage,
                                     bool* dirty, int32_t groupFilter, int32_t elementFilter);
    // Audio side, before every block: applies the last round to the
    // audio-side storages and dispatches the pending batch as the new round.
    void dispatchEvents(double processTime);

    int32_t getBridgeChannel(const void* key) override;

    CAudioEnv* env() const { return m_env; }
    uint64_t round() const { return m_round; }
    // Moves with every event handed to a subscriber (audio side): while it
    // stands, no process's batch or dirty flag has changed.
    uint64_t deliveries() const { return m_deliveries; }
    // Events waiting for the next dispatch (under the environment's lock).
    int32_t pendingCount();

private:
    struct Rename {
        CString newName;
        int32_t useCount;
    };
    using RegistryList = CArray<CAudioParamRegistryHooks*, 8>;

    void offerParam(const CString& name, CAudioParam* param);
    // Under the environment's lock: whether a change joins a pending event.
    bool mergesPending() const;
    void rebuildRegistryList();
    CString followRenames(const CString& name);
    // The event goes to the round, the touched list and the subscribers.
    void distribute(CAudioParamEvent* event);
    void applyRoundsToAudioSide();

    uint64_t m_round = 0;
    uint64_t m_deliveries = 0;
    bool m_bound = false;
    // Whether m_pending holds a batch: set and cleared under the environment's
    // lock, read without it by the block that would otherwise take it for nothing.
    std::atomic<bool> m_hasPending{false};
    CAudioEnv* m_env = nullptr;
    CAudioParamEventBatch* m_pending = nullptr;
    CCriticalSection m_lock;
    CMap<CString, CAudioParam> m_params;
    CMap<int32_t, RegistryList> m_registriesByKey;
    RegistryList m_registries;
    CMap<CString, Rename> m_renames;
    CArray<CAudioParam*, 8> m_touched;
    int32_t m_nextChannel = 1;
};

} // namespace zul
