/*
 * Finds parameters by name, offers them to registries and carries their changes to the audio side
 * in rounds. A change waits in m_pending until dispatchEvents takes the batch, applies the
 * previous round to the audio-side storages and distributes the new events. A storage thus lags by
 * the current round, so subscribe replays the storage first and the round after it. m_lock guards
 * names, renames and registries; the environment's lock guards m_pending. Without the environment
 * that init binds, only immediate changes get through.
 */
#include "Audio/Params/CAudioParamCollector.h"

#include "Audio/Params/CAudioEnv.h"
#include "Audio/Params/CAudioParamEvent.h"
#include "Audio/Params/CAudioParamEventBatch.h"
#include "Audio/Params/CAudioParamRegistryHooks.h"
#include "Audio/Params/CAudioParamValueChange.h"
#include "Core/CError.h"

#include <cstdlib>

namespace zul {

CAudioParamCollector::~CAudioParamCollector()
{
    // The channel mapping reads the parameters, so no bridge may reach this
    // base while they go.
    retire();
    // The touched list points into the parameter map, so it is emptied before the map.
    m_touched.clear();
    m_renames.clear();
    m_registries.clear();
    m_registriesByKey.clear();
    m_params.clear();
    delete m_pending;
}

CError* CAudioParamCollector::init()
{
    if (CError* error = CObject::init())
        return ZUL_ERROR_PASS(error, fullName());
    if (CError* error = findObjectByAttr(m_env, CString("env"), true))
        return ZUL_ERROR_PASS(error, fullName());
    m_round = 0;
    return nullptr;
}

int32_t CAudioParamCollector::getBridgeChannel(const void* key)
{
    // Channel 0 belongs to no parameter, since numbering starts at 1. The cast holds only for keys
    // that were passed as CAudioParam pointers.
    return key ? static_cast<const CAudioParam*>(key)->bridgeChannel() : 0;
}

// ---- parameters and names

CAudioParam* CAudioParamCollector::getParam(const CString& name)
{
    CCriticalSection::CLock lock(m_lock);
    auto* node = m_params.findOrInsert(name);
    // Callers rely on a parameter for every name; without memory for one
    // there is nothing sound left to do.
    if (!node)
        std::abort();
    CAudioParam& param = node->value;
    // No collector yet means the entry was just inserted. Before binding it is not offered here;
    // bindRegistries does that for the whole map.
    if (!param.collector()) {
        param.attach(this, &node->key, m_nextChannel++);
        if (m_bound)
            offerParam(node->key, &param);
    }
    // Used after the lock is released: entries are erased only in the destructor, and the map must
    // not move them as it grows.
    return &param;
}

CAudioParam* CAudioParamCollector::findParam(const CString& name)
{
    CCriticalSection::CLock lock(m_lock);
    auto* node = m_params.find(name);
    return node ? &node->value : nullptr;
}

int32_t CAudioParamCollector::paramCount()
{
    CCriticalSection::CLock lock(m_lock);
    return m_params.count();
}

// Runs under m_lock. The first enumerated registry that accepts the parameter ends the search;
// only if none does is it offered to all the others, whose answers are ignored.
void CAudioParamCollector::offerParam(const CString& name, CAudioParam* param)
{
    for (CAudioParamRegistryHooks* registry : m_registries)
        if (registry->isEnumeratedRegistry() && registry->offerParam(name, param))
            return;
    for (CAudioParamRegistryHooks* registry : m_registries)
        if (!registry->isEnumeratedRegistry())
            registry->offerParam(name, param);
}

CString CAudioParamCollector::followRenames(const CString& name)
{
    CCriticalSection::CLock lock(m_lock);
    CString current = name;
    // A chain longer than the map has entries is a cycle: it stops there.
    for (int32_t steps = 0; steps < m_renames.count(); ++steps) {
        auto* entry = m_renames.find(current);
        if (!entry || entry->value.newName == current)
            break;
        current = entry->value.newName;
    }
    return current;
}

CAudioParam* CAudioParamCollector::getRemappedParam(const CString& name)
{
    return getParam(followRenames(name));
}

CAudioParam* CAudioParamCollector::findRemappedParam(const CString& name)
{
    // followRenames takes and releases the lock itself, so a rename changed before the next
    // locking counts from the next call on.
    const CString target = followRenames(name);
    CCriticalSection::CLock lock(m_lock);
    auto* node = m_params.find(target);
    return node ? &node->value : nullptr;
}

bool CAudioParamCollector::isRemapped(const CString& name)
{
    CCriticalSection::CLock lock(m_lock);
    auto* entry = m_renames.find(name);
    return entry && entry->value.newName != name;
}

void CAudioParamCollector::addRename(const CString& oldName, const CString& newName)
{
    CCriticalSection::CLock lock(m_lock);
    bool inserted = false;
    auto* entry = m_renames.findOrInsert(oldName, &inserted);
    if (!entry)
        return;
    // The latest target wins while the uses add up: a to b, then a to c, leaves c with two uses,
    // and only the second release erases it.
    entry->value.newName = newName;
    entry->value.useCount = inserted ? 1 : entry->value.useCount + 1;
}

void CAudioParamCollector::releaseRename(const CString& oldName)
{
    CCriticalSection::CLock lock(m_lock);
    auto* entry = m_renames.find(oldName);
    if (!entry)
        return;
    if (entry->value.useCount <= 1)
        m_renames.erase(entry);
    else
        --entry->value.useCount;
}

// ---- registries

void CAudioParamCollector::addRegistry(CAudioParamRegistryHooks* registry)
{
    CCriticalSection::CLock lock(m_lock);
    if (auto* node = m_registriesByKey.findOrInsert(registry->registryKey()))
        node->value.add(registry);
    // The offering list is derived from the keyed map, so each change to the map must rebuild it.
    // Removal looks the registry up by its key again, so the key must stay the same while it is
    // registered.
    rebuildRegistryList();
}

void CAudioParamCollector::removeRegistry(CAudioParamRegistryHooks* registry)
{
    CCriticalSection::CLock lock(m_lock);
    auto* node = m_registriesByKey.find(registry->registryKey());
    if (!node)
        return;
    const int index = node->value.indexOf(registry);
    if (index < 0)
        return;
    node->value.removeAt(index);
    rebuildRegistryList();
}

void CAudioParamCollector::rebuildRegistryList()
{
    m_registries.clear();
    CArray<const RegistryList*, 8> keys;
    for (auto it = m_registriesByKey.begin(); it; ++it)
        keys.add(&it.value());
    // The map runs from the lowest key to the highest, so walking backwards puts the highest
    // first: keys 1, 5, 9 are offered as 9, 5, 1. The inner loop runs forward to keep registration
    // order.
    for (int k = keys.count() - 1; k >= 0; --k)
        for (CAudioParamRegistryHooks* registry : *keys[k])
            m_registries.add(registry);
}

CAudioParamRegistryHooks* CAudioParamCollector::findRegistry(const CString& fullName)
{
    CCriticalSection::CLock lock(m_lock);
    for (CAudioParamRegistryHooks* registry : m_registries)
        if (registry->registryFullName() == fullName)
            return registry;
    return nullptr;
}

void CAudioParamCollector::bindRegistries()
{
    RegistryList registries;
    {
        CCriticalSection::CLock lock(m_lock);
        if (m_bound)
            return;
        // Set under the same lock as the walk, so a parameter another thread creates is offered
        // either by this walk or by getParam, not by both.
        m_bound = true;
        for (auto it = m_params.begin(); it; ++it)
            offerParam(it.key(), &it.value());
        registries = m_registries;
    }
    // A registry's binding applies its first preset under the registry's
    // lock, which comes before the map lock: it runs after the map lock is
    // released. Parameters created meanwhile are offered as they come.
    for (CAudioParamRegistryHooks* registry : registries)
        registry->finishBinding();
}

bool CAudioParamCollector::isBound()
{
    CCriticalSection::CLock lock(m_lock);
    return m_bound;
}

// ---- changes

void CAudioParamCollector::postChange(CAudioParam* param, const CAudioParamValueChange& change, bool immediate,
                                      double time)
{
    if (immediate) {
        // The time is used as passed, without adding the process time. The reference from create
        // is dropped after distribution because the lists hold their own.
        CAudioParamEvent* event = CAudioParamEvent::create(param, change, time);
        if (event) {
            distribute(event);
            event->dropReference();
        }
        return;
    }
    if (!m_env)
        return;
    CCriticalSection::CLock lock(m_env->lock);
    if (!m_pending)
        m_pending = new CAudioParamEventBatch;
    if (!m_pending)
        return;
    // Raised before the change is added, but still inside the lock: a block that sees the flag
    // early waits for the lock and finds the change in the batch.
    m_hasPending.store(true, std::memory_order_release);
    // A failed merge means no pending event fits, so the change is added as a new one, even past
    // the merging limit.
    if (mergesPending() && m_pending->mergeChange(param, change, time))
        return;
    m_pending->add(param, change, time);
}

bool CAudioParamCollector::mergesPending() const
{
    // While processing is active, a change arriving with 1023 events pending is appended; from
    // 1024 on a merge is tried first.
    return !m_env->active || (m_pending && m_pending->count() >= kMaxPendingBeforeMerging);
}

void CAudioParamCollector::postEvents(CAudioParamEventBatch*& batch)
{
    if (!batch || !m_env)
        return;
    CCriticalSection::CLock lock(m_env->lock);
    // With nothing pending the whole batch changes owner without merging. Otherwise m_hasPending
    // is already set, because it changes together with m_pending under this lock.
    if (!m_pending) {
        m_pending = batch;
        batch = nullptr;
        m_hasPending.store(true, std::memory_order_release);
        return;
    }
    // The references move rather than being copied, so the caller's batch,
    // deleted on its own thread, touches no count that the audio side may
    // be changing.
    while (CAudioParamEvent* event = batch->takeFirst()) {
        // takeFirst leaves the event's reference with this loop: it is dropped after a merge or a
        // failed append, and passes to the pending batch otherwise.
        if (mergesPending() && m_pending->mergeChange(event->param, event->change, event->time)) {
            event->dropReference();
            continue;
        }
        if (!m_pending->appendTaken(event))
            event->dropReference();
    }
}

int32_t CAudioParamCollector::pendingCount()
{
    if (!m_env)
        return 0;
    CCriticalSection::CLock lock(m_env->lock);
    return m_pending ? m_pending->count() : 0;
}

void CAudioParamCollector::distribute(CAudioParamEvent* event)
{
    ++m_deliveries;
    CAudioParam* param = event->param;
    // The round comes first: an event it cannot hold reaches no subscriber either, so subscribers
    // never get a change that the storage would miss.
    if (!param->roundEvents().append(event))
        return;
    // The mark keeps a parameter from entering the touched list twice in one round. It is set only
    // once the add succeeds, so a later event tries again.
    if (param->roundMark() != m_round) {
        if (m_touched.add(param))
            param->setRoundMark(m_round);
    }
    for (CAudioParamSubscriber* node = param->subscribers(); node; node = node->next)
        if (node->matches(event->change) && node->batch->append(event) && node->dirty)
            *node->dirty = true;
}

CAudioParamSubscriber* CAudioParamCollector::subscribe(CAudioParam* param, CAudioParamEventBatch* batch,
                                                       CAudioParamStorage* storage, bool* dirty, int32_t groupFilter,
                                                       int32_t elementFilter)
{
    CAudioParamSubscriber* node = param->addSubscriber();
    if (!node)
        return nullptr;
    // Counted here too, because the replay below can fill the batch and set the dirty flag without
    // going through distribute.
    ++m_deliveries;
    node->batch = batch;
    node->storage = storage;
    node->dirty = dirty;
    node->groupFilter = groupFilter;
    node->elementFilter = elementFilter;

    const CAudioParamStorage& state = param->audioStorage();
    if (state.isDefined()) {
        // The subscriber's storage gets only format and defaults here; the current values follow
        // as events in its batch.
        if (storage) {
            storage->reset(state.format());
            storage->setDefaultValues(state.defaultValues(), state.defaultCount(), state.items());
        }
        // A filter of -1 covers all groups. With four groups, filter 2 replays group 2 alone and
        // filter 5 replays none.
        const int32_t from = groupFilter == -1 ? 0 : groupFilter;
        const int32_t to = groupFilter == -1 ? state.groupCount() : groupFilter + 1;
        for (int32_t g = from; g < to && g < state.groupCount(); ++g) {
            CAudioParamValueChange change;
            change.group = g;
            change.count = state.elementCount(g);
            change.replace = true;
            change.origin = this;
            change.elementSize = state.elementSize();
            change.dataType = state.dataType();
            change.revision = state.revision();
            change.values = state.values(g);
            change.items = &state.items();
            if (batch->add(param, change, -1.0) && dirty)
                *dirty = true;
        }
    }
    // The round is newer than the storage, so it has to follow the state; the other way round, old
    // values would overwrite new ones.
    for (const CAudioParamEventBatch::Node* round = param->roundEvents().head(); round; round = round->next)
        if (node->matches(round->event->change) && batch->append(round->event) && dirty)
            *dirty = true;
    return node;
}

// Has to run before the next events are distributed, or they would join the old round. Events
// apply in list order, so the latest write to an element stands.
void CAudioParamCollector::applyRoundsToAudioSide()
{
    for (CAudioParam* param : m_touched) {
        CAudioParamEventBatch& round = param->roundEvents();
        for (const CAudioParamEventBatch::Node* node = round.head(); node; node = node->next)
            param->audioStorage().applyChange(node->event->change);
        round.clear();
    }
    m_touched.clear();
}

void CAudioParamCollector::dispatchEvents(double processTime)
{
    // Most blocks find nothing posted: they leave the environment's lock alone.
    if (!m_env || !m_hasPending.load(std::memory_order_acquire))
        return;
    CAudioParamEventBatch* taken = nullptr;
    {
        // The lock covers only the swap, so writers never wait for the distribution below.
        CCriticalSection::CLock lock(m_env->lock);
        taken = m_pending;
        m_pending = nullptr;
        m_hasPending.store(false, std::memory_order_relaxed);
    }
    if (!taken)
        return;
    // A block with nothing pending has returned by now, so a round can last several blocks and
    // immediate events keep joining it.
    applyRoundsToAudioSide();
    ++m_round;
    for (const CAudioParamEventBatch::Node* node = taken->head(); node; node = node->next) {
        // An offset of 0.25 at process time 10 becomes 10.25. The batch has left m_pending, so no
        // writer can merge into the event any more.
        node->event->time += processTime;
        distribute(node->event);
    }
    delete taken;
}

} // namespace zul
