#pragma once

#include "Audio/Params/CAudioParamEventBatch.h"
#include "Audio/Params/CAudioParamInfo.h"
#include "Audio/Params/CAudioParamStorage.h"
#include "Audio/Params/CAudioParamSubscriber.h"
#include "Core/CArray.h"
#include "Core/CString.h"
#include "Platform/CCriticalSection.h"

#include <cstdint>

namespace zul {

class CAudioParamCollector;
class CAudioParamGuard;
class CAudioParamRegistryHooks;
class CAudioParamValueRecorder;
class CDataBlock;
class CError;
struct CAudioParamChangeContext;
struct CAudioParamValueChange;

// The live values of one parameter of one instance, owned by the instance's
// collector under its full name. It gets its definition when a process binds
// it or preset data names it. Every write goes through applyChange, which
// records undo values, queues the change for the audio side, lets a
// preset-selector parameter apply its list preset and tells the bridges.
//
// Operations with a guard argument follow the guard protocol: null means the
// operation takes the parameter's lock itself, a caller's guard means the
// caller holds it (see CAudioParamGuard). A null context is an empty one.
class CAudioParam {
public:
    CAudioParam() = default;
    CAudioParam(const CAudioParam&) = delete;
    CAudioParam& operator=(const CAudioParam&) = delete;
    ~CAudioParam();

    // Called once by the collector when it creates the parameter.
    void attach(CAudioParamCollector* collector, const CString* name, int32_t bridgeChannel);

    // Takes the definition unless the same one (name, element size and data
    // type) is already in place; a new one resets the storages, raises the
    // revision, posts a redefinition and writes every default group.
    void define(const CAudioParamInfo& info, CAudioParamGuard* guard, const CAudioParamChangeContext* context);
    // The one write of values. A change that would leave a gap in its group,
    // that names no valid group, or whose first element or count is negative
    // is dropped whole: nothing is recorded, posted or told.
    void applyChange(const CAudioParamValueChange& change, CAudioParamGuard* guard,
                     const CAudioParamChangeContext* context);
    // From the default storage: every group (group negative), one group
    // (element -1) or one element (with useFirstDefault from element 0 of
    // group 0).
    void resetToDefaults(int32_t group, int32_t element, CAudioParamGuard* guard,
                         const CAudioParamChangeContext* context, bool useFirstDefault);
    // From the definition's default group 0: group 0 gets it, other groups
    // are emptied; a single element gets the first default.
    void resetToStorageDefaults(int32_t group, int32_t element, CAudioParamGuard* guard,
                                const CAudioParamChangeContext* context);
    // Writes text as one string value; nothing for other data types.
    void setStringValue(int32_t group, int32_t element, const CString& text, const void* sender,
                        CAudioParamValueRecorder* undoEntry, CAudioParamEventBatch* batch);
    // The text of a string value (or of its default); empty for other types.
    // Takes no lock: the caller holds the guard.
    CString getStringValue(int32_t group, int32_t element) const;
    // Sets the linked preset names of this parameter's registries to "User"
    // for group, within the caller's undo entry.
    void markPresetNamesUser(int32_t group, CAudioParamValueRecorder* undoEntry);

    // Preset data: the definition name (less the registry's definition name
    // prefix) and the stored image of one group or all groups.
    CError* loadPresetData(const CDataBlock& data, CAudioParamGuard* guard, bool asDefaults,
                           const CAudioParamChangeContext* context, int32_t group, int32_t element,
                           const CString& defNamePrefix);
    // Write errors are logged; out receives what was written.
    void savePresetData(CDataBlock& out, CAudioParamGuard* guard, int32_t group, int32_t prefixLength);

    // Preset-name parameters linked by the registries (under the links lock).
    void addLinkedPresetName(CAudioParam* presetName);
    void removeLinkedPresetName(CAudioParam* presetName);
    int linkedPresetNameCount();

    // ---- the audio side (only the thread that runs processing)

    // A node from the pool, linked at the head of the subscriber list; null
    // when memory ran out.
    CAudioParamSubscriber* addSubscriber();
    // Unlinks node (when listed) and returns it to the pool.
    void removeSubscriber(CAudioParamSubscriber* node);
    CAudioParamSubscriber* subscribers() const { return m_subscribers; }
    CAudioParamStorage& audioStorage() { return m_audioStorage; }
    CAudioParamEventBatch& roundEvents() { return m_roundEvents; }
    uint64_t roundMark() const { return m_roundMark; }
    void setRoundMark(uint64_t mark) { m_roundMark = mark; }

    // ---- fields

    CCriticalSection& lock() { return m_lock; }
    CCriticalSection& linksLock() { return m_linksLock; }
    CAudioParamCollector* collector() const { return m_collector; }
    // Empty until the collector names it.
    const CString& name() const { return m_name ? *m_name : CString::emptyString(); }
    int32_t bridgeChannel() const { return m_bridgeChannel; }
    // The definition and values below are read under the guard.
    const CAudioParamInfo& info() const { return m_info; }
    bool isDefined() const { return m_info.isDefined; }
    const CAudioParamStorage& current() const { return m_current; }
    const CAudioParamStorage& defaults() const { return m_default; }
    CAudioParamRegistryHooks* listRegistry() const { return m_listRegistry; }

private:
    // The write every reset and load makes: a change in the current format.
    CAudioParamValueChange changeOf(int32_t group, int32_t first, int32_t count, bool replace, const double* values,
                                    const CAudioParamData* items) const;
    // Queues change for the audio side (into the context's batch or to the
    // collector) and tells the bridges; with listPreset the list registry too.
    void postAndTell(const CAudioParamValueChange& change, CAudioParamGuard& guard,
                     const CAudioParamChangeContext& context, bool listPreset);
    void post(const CAudioParamValueChange& change, const CAudioParamChangeContext& context);
    void tellBridges(const CAudioParamValueChange& change, CAudioParamGuard& guard);
    void bindListRegistry();
    void resetElement(int32_t group, int32_t element, CAudioParamGuard& guard, const CAudioParamChangeContext& context,
                      bool useFirstDefault);
    void writeDefaultElement(int32_t group, int32_t element, CAudioParamGuard& guard,
                             const CAudioParamChangeContext& context);
    CError* loadAllGroups(CInputStream& stream, CAudioParamGuard& guard, const CAudioParamChangeContext& context);
    CError* loadOneGroup(CInputStream& stream, CAudioParamGuard& guard, const CAudioParamChangeContext& context,
                         int32_t group, int32_t element);
    bool defineFromPresetName(const CString& defName, const CString& prefix, CAudioParamGuard& guard,
                              const CAudioParamChangeContext& context);

    CCriticalSection m_lock;
    CAudioParamCollector* m_collector = nullptr;
    CAudioParamInfo m_info;
    const CString* m_name = nullptr;
    int32_t m_bridgeChannel = 0;
    CAudioParamStorage m_current;
    CAudioParamStorage m_default;
    // Subscriber pool: blocks of kSubscriberBlock nodes.
    static constexpr int kSubscriberBlock = 16;
    CArray<CAudioParamSubscriber*, 32> m_subscriberBlocks;
    CAudioParamSubscriber* m_freeSubscribers = nullptr;
    CAudioParamSubscriber* m_subscribers = nullptr;
    CAudioParamStorage m_audioStorage;
    CAudioParamEventBatch m_roundEvents;
    uint64_t m_roundMark = UINT64_MAX;
    CAudioParamRegistryHooks* m_listRegistry = nullptr;
    CCriticalSection m_linksLock;
    CArray<CAudioParam*, 8> m_linkedPresetNames;
};

} // namespace zul
