/*
 * Brings a parameter registry to life, gathers its member parameters and takes it down again.
 * Attributes are read first, since they decide whether the registry builds master banks, loads a
 * stored list or does neither; only then does it join the collector. Offered parameters wait in a
 * queue under a lock of their own and move into the member map when an operation needs them. Once
 * binding is complete, a master applies its first session preset. Scope brackets operations with
 * the locks and holds back the change notification until the outermost one ends.
 */
#include "Audio/Params/CAudioParamRegistry.h"

#include "Audio/Params/CAudioParam.h"
#include "Audio/Params/CAudioParamChangeContext.h"
#include "Audio/Params/CAudioParamCollector.h"
#include "Audio/Params/CAudioParamUndo.h"
#include "Audio/Params/CAudioPreset.h"
#include "Audio/Params/CAudioPresetBank.h"
#include "Audio/Params/StoredPresetList.h"
#include "Core/CBridgeRecord.h"
#include "Core/CError.h"
#include "Core/CFourCC.h"
#include "Core/CLocalData.h"
#include "Core/CMemoryReader.h"

namespace zul {

void splitPresetName(const CString& fullName, CString& prefix, CString& title)
{
    // Only the first colon splits: "Lead:Warm:Dry" gives prefix "Lead" and title "Warm:Dry", while
    // ":Dry" gives an empty prefix and title "Dry".
    const int colon = fullName.find(':');
    if (colon < 0) {
        prefix = fullName.mid(0, 0);
        title = fullName;
        return;
    }
    prefix = fullName.mid(0, colon);
    title = fullName.mid(colon + 1);
}

// ---- operation scope

CAudioParamRegistry::Scope::Scope(CAudioParamRegistry& registry, bool withUndo)
    : m_registry(registry), m_undoLock(withUndo && registry.m_undo ? &registry.m_undo->lock() : nullptr)
{
    // The undo lock comes first to keep the lock order. The nesting depth is counted only after
    // the registry lock is entered, because that lock guards it.
    if (m_undoLock)
        m_undoLock->enter();
    m_registry.m_registryLock.enter();
    ++m_registry.m_scopeDepth;
}

CAudioParamRegistry::Scope::~Scope()
{
    // The pending flag and sender are copied to locals and cleared while the lock is still held,
    // as another thread may open a scope right after the release. An inner scope takes the depth
    // from 2 to 1 and leaves the notification for the outer one.
    bool notify = false;
    const void* sender = nullptr;
    if (--m_registry.m_scopeDepth == 0 && m_registry.m_notifyPending) {
        notify = true;
        sender = m_registry.m_notifySender;
        m_registry.m_notifyPending = false;
        m_registry.m_notifySender = nullptr;
    }
    m_registry.m_registryLock.leave();
    if (m_undoLock)
        m_undoLock->leave();
    // Listeners may ask the registry back, or take their own locks, so they
    // hear of the change only once this thread holds none of the registry's.
    if (notify) {
        CBridgeRecord record(sender, 0);
        m_registry.CBridgeBase::notify(&record);
    }
}

void CAudioParamRegistry::notifyChanged(const void* sender)
{
    // Several changes within one outermost scope merge into a single notification, which carries
    // the sender of the last call. The caller must hold a Scope, whose end sends it.
    m_notifyPending = true;
    m_notifySender = sender;
}

// ---- life cycle

CAudioParamRegistry::~CAudioParamRegistry()
{
    // No bridge may reach the members below while they go.
    retire();
    // Shrinking to zero deletes the histories along with their slots; clearing the array alone
    // would leak them.
    resizePresetHistories(0);
    delete m_listBank;
    delete m_compareHistory;
    delete m_comparePreset;
    delete m_sessionBank;
    delete m_factoryBank;
}

CError* CAudioParamRegistry::init()
{
    if (CError* error = CObject::init())
        return ZUL_ERROR_PASS(error, fullName());
    if (CError* error = readAttributes())
        return ZUL_ERROR_PASS(error, fullName());

    // Asked before the registry lock: the collector calls into its
    // registries under its own lock.
    const CString& presetNameParam = getAttrString("preset-name-param");
    // Needs m_collector, which readAttributes has just resolved.
    if (!presetNameParam.isEmpty())
        m_presetNameParam = m_collector->getParam(presetNameParam);
    const CString& groupNamesParam = getAttrString("group-names-param");
    if (!groupNamesParam.isEmpty())
        m_groupNamesParam = m_collector->getParam(groupNamesParam);

    CCriticalSection::CLock hold(m_registryLock);
    m_currentPreset = 0;
    // The cast yields null when the object found is not a CAudioParamUndo; a Scope that asks for
    // undo then takes the registry lock alone.
    m_undo = dynamic_cast<CAudioParamUndo*>(findObject(getAttrStringCopy("param-undo")));
    if (m_isMaster) {
        initMasterBanks();
        return nullptr;
    }
    if (m_isEnumerated)
        return ZUL_ERROR_PASS(readStoredList(), fullName());
    return nullptr;
}

CError* CAudioParamRegistry::readAttributes()
{
    // The trailing dot makes the prefix match whole name parts: with hierarchy "amp", "amp.gain"
    // belongs here and "amplifier.gain" does not.
    m_hierarchyPrefix = getAttrString("hierarchy");
    m_hierarchyPrefix += ".";
    m_defNamePrefix = getAttrString("def-name-prefix");
    if (!m_defNamePrefix.isEmpty())
        m_defNamePrefix += ".";
    m_isMaster = getAttrBool("is-master", false);
    // A master is never also enumerated: it keeps its own banks, and the
    // collector must not offer it parameters as an enumerated registry.
    m_isEnumerated = !m_isMaster && getAttrBool("is-enumerated", false);
    m_isElementEnum = getAttrBool("is-element-enum", false);
    m_id = getAttrString("id");
    if (CError* error = findObjectByAttr(m_collector, CString("param-collector"), true))
        return error;
    m_presetNaming = getAttrString("preset-naming");
    return nullptr;
}

void CAudioParamRegistry::initMasterBanks()
{
    delete m_factoryBank;
    delete m_sessionBank;
    m_factoryBank = new CAudioPresetBank;
    m_sessionBank = new CAudioPresetBank;
    const CString& file = getAttrString("file");
    if (!file.isEmpty()) {
        CError* error = m_factoryBank->loadFile(file);
        if (error) {
            delete error;
            // The session bank is still empty here, so assigning it discards whatever the failed
            // load left in the factory bank.
            m_factoryBank->assign(*m_sessionBank);
        } else {
            m_sessionBank->assign(*m_factoryBank);
        }
    }
    m_factoryBank->setName(CString("Factory ROM"));
    m_sessionBank->setName(CString("Session Bank"));
    // Guarantees at least one session preset. readDefaultPreset and finishBinding both use preset
    // 0 without checking the count.
    if (m_sessionBank->presetCount() == 0) {
        CString name(m_id);
        name += ":Default";
        m_sessionBank->addPreset(name);
    }
    resizePresetHistories(m_sessionBank->presetCount());
    readDefaultPreset();
}

void CAudioParamRegistry::readDefaultPreset()
{
    CDataBlock item;
    CLocalData::instance().readItem(CString("default-preset"), item, fourCC("aprs"), false);
    if (item.size() == 0)
        return;
    // Read into a local preset first, so that a failed read leaves session preset 0 as it was. The
    // factory bank keeps its own version either way.
    CAudioPreset stored;
    CMemoryReader reader(item.data(), item.size());
    if (CError* error = stored.read(reader)) {
        delete error;
        return;
    }
    m_sessionBank->preset(0)->assign(stored);
}

// A stored list that cannot be read leaves the registry without one: a user's
// damaged settings file must not keep the instance from starting.
CError* CAudioParamRegistry::readStoredList()
{
    CAudioPresetBank* list = nullptr;
    if (CError* error = readStoredPresetList(getAttrStringCopy("store-name"), list)) {
        CError::logAndDelete(ZUL_ERROR_PASS(error, fullName()));
        return nullptr;
    }
    // The registry takes ownership of the new list. When the read succeeds without producing one,
    // the present list stays.
    if (list) {
        delete m_listBank;
        m_listBank = list;
    }
    return nullptr;
}

void CAudioParamRegistry::resizePresetHistories(int32_t count)
{
    // The array holds plain pointers, so dropped histories are deleted one by one from the end:
    // going from 5 to 3 frees slots 4 and 3. Growing skips the loop and creates no history.
    while (m_presetHistories.count() > count) {
        delete m_presetHistories[m_presetHistories.count() - 1];
        m_presetHistories.resize(m_presetHistories.count() - 1);
    }
    m_presetHistories.resize(count);
}

CAudioParamUndoHistory** CAudioParamRegistry::historySlot(int32_t index)
{
    // Hands out the slot's address so that a caller can replace the history in place. The address
    // must not be kept across a resize, which can remove the slot.
    return index >= 0 && index < m_presetHistories.count() ? &m_presetHistories[index] : nullptr;
}

const CAudioParamUndoHistory* CAudioParamRegistry::presetHistory(int32_t index) const
{
    return index >= 0 && index < m_presetHistories.count() ? m_presetHistories[index] : nullptr;
}

CError* CAudioParamRegistry::initChilds()
{
    if (CError* error = CObject::initChilds())
        return ZUL_ERROR_PASS(error, fullName());
    if (m_presetNameParam) {
        // The owner is set before attaching, because notifications can reach the bridge from then
        // on.
        m_nameBridge.owner = this;
        m_nameBridge.attach(m_collector, m_presetNameParam);
    }
    if (m_collector)
        m_collector->addRegistry(this);
    return nullptr;
}

void CAudioParamRegistry::deinit()
{
    if (m_presetNameParam) {
        // The same condition as in linkPresetName, so links are removed only where they were made.
        if (!m_isEnumerated && !m_isMaster)
            unlinkPresetName();
        m_nameBridge.attach(nullptr, nullptr);
    }
    if (m_collector)
        m_collector->removeRegistry(this);
    CObject::deinit();
}

// ---- membership

bool CAudioParamRegistry::offerParam(const CString& fullName, CAudioParam* param)
{
    const int n = m_hierarchyPrefix.length();
    // A name equal to the prefix is refused too, so a member's relative name is never empty: with
    // prefix "amp.", "amp.gain" becomes "gain".
    if (fullName.length() <= n)
        return false;
    for (int i = 0; i < n; ++i)
        if (fullName.at(i) != m_hierarchyPrefix.at(i))
            return false;
    {
        CCriticalSection::CLock hold(m_offerLock);
        if (!m_offered.add({param}))
            return false;
    }
    linkPresetName(param);
    return true;
}

// Members of a plain registry read "User" as their group's preset name once
// the editor changes them.
void CAudioParamRegistry::linkPresetName(CAudioParam* param)
{
    if (m_presetNameParam && !m_isEnumerated && !m_isMaster && param != m_presetNameParam)
        param->addLinkedPresetName(m_presetNameParam);
}

void CAudioParamRegistry::unlinkPresetName()
{
    CCriticalSection::CLock hold(m_mapLock);
    // Parameters are linked as soon as they are offered, so those still queued must join the map
    // first or the loop would miss their links.
    collectOfferedParams();
    for (auto it = m_params.begin(); it; it.next())
        if (it.value() != m_presetNameParam)
            it.value()->removeLinkedPresetName(m_presetNameParam);
}

void CAudioParamRegistry::collectOfferedParams()
{
    CArray<OfferedParam> offered;
    {
        CCriticalSection::CLock hold(m_offerLock);
        // The queue is taken over in one step and merged after the offer lock is released, so
        // offers from other threads wait only for the move.
        offered = static_cast<CArray<OfferedParam>&&>(m_offered);
        m_offered.clear();
    }
    const int n = m_hierarchyPrefix.length();
    // Last first, so that of two parameters under one name the first offered
    // stays.
    for (int i = offered.count() - 1; i >= 0; --i) {
        CAudioParam* param = offered[i].param;
        // An existing node is returned for a known name and its value overwritten. With "gain"
        // queued at positions 0 and 2, position 2 is written first and position 0 replaces it.
        if (ParamMap::Node* node = m_params.findOrInsert(param->name().mid(n)))
            node->value = param;
    }
}

CAudioParam* CAudioParamRegistry::findMember(const CString& relativeName)
{
    // Sees merged members only; a parameter still in the offer queue is not found until
    // collectOfferedParams has run.
    ParamMap::Node* node = m_params.find(relativeName);
    return node ? node->value : nullptr;
}

void CAudioParamRegistry::finishBinding()
{
    if (!m_isMaster)
        return;
    Scope scope(*this, false);
    CAudioParamChangeContext empty;
    CAudioPreset* first = m_sessionBank->preset(0);
    // Values are written first, defaults in a second pass. Each error is logged and dropped, so a
    // failure in the first pass does not prevent the second.
    CError::logAndDelete(ZUL_ERROR_PASS(applyPreset(*first, false, empty, false, -1, -1), fullName()));
    CError::logAndDelete(ZUL_ERROR_PASS(applyPreset(*first, true, empty, false, -1, -1), fullName()));
}

} // namespace zul
