#pragma once

#include "Audio/Params/CAudioParamGuard.h"
#include "Audio/Params/CAudioParamRegistryHooks.h"
#include "Audio/Params/CAudioParamRegistryNameBridge.h"
#include "Core/CArray.h"
#include "Core/CBridgeBase.h"
#include "Core/CMap.h"
#include "Core/CObject.h"
#include "Core/CPtrArray.h"
#include "Core/CString.h"
#include "Core/CStringList.h"
#include "Platform/CCriticalSection.h"

#include <cstdint>

namespace zul {

class CAudioParam;
class CAudioParamCollector;
class CAudioParamUndo;
class CAudioParamUndoEntry;
class CAudioParamUndoHistory;
class CAudioPreset;
class CAudioPresetBank;
class CDataBlock;
class CInputStream;
class COutputStream;
struct CAudioParamChangeContext;
struct CAudioParamValueChange;

// Splits a preset's full name at its first ':' into the registry id before it
// and the title after it; without ':' the id is empty and the title is the
// whole name. The parts keep the name's character width.
void splitPresetName(const CString& fullName, CString& prefix, CString& title);

// The parameters of an instance whose full names begin with the hierarchy
// prefix, and their presets (audio:param-registry). A master registry owns
// the factory and session banks, whose presets are the host's programs, the
// current preset with one undo history per session preset, and the A/B
// compare slot; an enumerated registry applies the preset of its stored list
// that a selector parameter chooses; a plain registry only captures and
// applies presets of its parameters. Preset and bank names carry the
// registry's id before ':'; a registry refuses those of another id.
//
// Channel 0 of the bridge-base side means: the presets, their names or the
// current index changed. It is sent after the registry's locks are released.
//
// Lock order of the parameter system (each lock reentrant for its owner):
//   undo lock -> registry lock -> parameter-map lock -> parameter lock
//   -> { audio environment lock, collector bridge-base lock }.
// A selector parameter's write chooses its list preset under its own lock
// and the list registry applies it once that lock is released (a deferred
// call of the selector's guard). No
// registry operation takes the undo lock after a registry, map or parameter
// lock: operations that add undo entries or move histories take it first
// (Scope). The name bridge, notified under a parameter lock, defers its work
// until that lock is released. Preset applies write only parameters the
// product made (an entry naming none is skipped); the collector's binding
// calls finishBinding after it has released the map lock.
class CAudioParamRegistry : public CObject,
                            public CBridgeBase,
                            public CAudioParamRegistryHooks,
                            public CAudioParamDeferredTarget {
public:
    // The registry's operation scope: the undo lock (when asked for and the
    // registry has an undo object), then the registry lock. Leaving the
    // outermost scope releases both, then sends a pending channel-0
    // notification. Callers of setPresetName hold one. A scope with the undo
    // lock is never opened inside one without it.
    class Scope {
    public:
        Scope(CAudioParamRegistry& registry, bool withUndo);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        CAudioParamRegistry& m_registry;
        CCriticalSection* m_undoLock;
    };

    // Modes of isPresetEntrySet.
    static constexpr int32_t kEntryMSPairs = 0;
    static constexpr int32_t kEntrySidechain = 1;
    static constexpr int32_t kEntrySidechainMute = 2;

    CAudioParamRegistry() = default;
    ~CAudioParamRegistry() override;

    // ---- life cycle

    // Attributes, collector, undo object, special parameters; the banks of a
    // master registry, the stored list of an enumerated one.
    CError* init() override;
    // Attaches the name bridge and joins the collector.
    CError* initChilds() override;
    // Unlinks the preset-name parameter, detaches the bridge, leaves the
    // collector.
    void deinit() override;

    // ---- membership (called by the collector)

    int32_t registryKey() const override { return m_hierarchyPrefix.length(); }
    bool isEnumeratedRegistry() const override { return m_isEnumerated; }
    const CString& registryFullName() const override { return fullName(); }
    // Takes a parameter whose full name begins with the hierarchy prefix and
    // is longer; it moves into the parameter map at the next capture or apply.
    bool offerParam(const CString& fullName, CAudioParam* param) override;
    // Master registries: the parameters take session preset 0 as values and
    // as defaults.
    void finishBinding() override;

    // ---- capture and apply

    // Replaces the preset's entries by the current values of the storable
    // parameters (and persistent ones with withPersistent), of all groups
    // (-1) or of one. copyName (master): the current session preset's name.
    void storeParamsToPreset(CAudioPreset& preset, bool copyName, bool withPersistent, int32_t group);
    // All groups; with withPersistent also writes the persistent parameters
    // into every other session preset.
    void storeParamsToBankPreset(CAudioPreset& preset, bool copyName, bool withPersistent);
    // Writes the preset's entries into the parameters (as their defaults
    // with asDefaults), all changes reaching the audio side in one batch. A
    // full apply resets the storable members the preset does not name. A
    // failing entry ends the apply; the writes made before it still reach the
    // audio side, and the error is returned.
    CError* applyPreset(const CAudioPreset& preset, bool asDefaults, const CAudioParamChangeContext& context,
                        bool withPersistent, int32_t group, int32_t element);
    // Enumerated registries: applies the list preset that a selector
    // parameter's change chooses (inside the selector's write).
    void applyListPreset(const CAudioParamValueChange& change, CAudioParamGuard& guard) override;
    // A list preset chosen under the selector's lock, applied after it.
    void runDeferredCall(int32_t code, double value) override;
    // Enumerated registries: the parameter whose value is the index of the
    // list preset in use. Not owned; the collector keeps it.
    void bindSelector(CAudioParam* selector) override;

    // ---- registry-wide operations (master registries)

    // Resets every storable parameter and the preset-name parameter to its
    // defaults as one undo step "Master reset" (none when nothing changed).
    // Names, banks and the current preset stay.
    void resetToDefaults();
    // Applies one stored preset's parameters without undo entry; the preset
    // index, banks and histories stay.
    void applyPresetData(CInputStream& stream);
    // Whether one preset entry's group 0 sets a routing feature (modes
    // above); unreadable entries set nothing.
    static bool isPresetEntrySet(const CDataBlock& entry, int32_t mode);
    // Whether a routing preset fits the available M/S pairs and side-chain.
    static bool isRoutingCompatible(const CAudioPreset& preset, bool msPairsAvailable, bool sidechainAvailable);

    // ---- naming and host programs

    // Caller holds a Scope (with the undo lock when makeUndo is set). Stores
    // the full name into the current session preset (master, store), then
    // writes its title into element 0 of group of the preset-name parameter
    // (setParam), in entry, or in an entry "Program name change" of its own
    // (makeUndo without entry).
    void setPresetName(const CString& fullName, bool makeUndo, bool store, bool setParam, const void* sender,
                       CAudioParamUndoEntry* entry, int32_t group);
    // The current preset with one undo step "Program name change"; another
    // session preset without undo.
    void renamePreset(int32_t index, const CString& title, const void* sender);
    // Program switch: captures the current preset, exchanges the undo
    // histories, applies the new preset. Out-of-range and current indices do
    // nothing.
    void setCurrentPreset(int32_t index, const void* sender);
    int32_t getPresetCount();
    int32_t getCurrentPreset();
    CString& getCurrentPresetName(CString& name);
    CString& getPresetName(CString& name, int32_t index);
    void getPresetNames(bool factory, CStringList& names, int32_t& current);

    // ---- activation, acquisition and A/B compare

    // A stored preset of this registry (all groups or one) as one undo step;
    // its name becomes the current preset's. An id mismatch changes nothing.
    CError* activatePreset(CInputStream& stream, bool withPersistent, int32_t group);
    // A stored bank over the session bank (its size stays); the current
    // preset is applied when the bank holds it. A program of the bank given
    // (not -1) becomes the current preset first.
    CError* activateBank(CInputStream& stream, bool withPersistent, int32_t program = -1);
    // As one undo step "ROM preset activate".
    void activateFactoryPreset(int32_t index);
    // Writes a factory or session preset (index -1: the current one, captured
    // first); a registry that is not master captures group into a new,
    // unnamed preset.
    CError* acquirePreset(bool factory, int32_t index, int32_t group, COutputStream& stream, bool withPersistent);
    // Writes the factory bank or the session bank (the current preset
    // captured first); master registries only.
    CError* acquirePreset(bool factory, COutputStream& stream, bool withPersistent);
    // A/B: keeps the current state and its undo history as the other side.
    void storeCompareState();
    // A/B: exchanges the current state and history with the other side.
    void swapCompareState();

    // ---- fields

    const CString& hierarchyPrefix() const { return m_hierarchyPrefix; }
    const CString& defNamePrefix() const { return m_defNamePrefix; }
    const CString& id() const { return m_id; }
    bool isMaster() const { return m_isMaster; }
    bool isEnumerated() const { return m_isEnumerated; }
    bool isElementEnum() const { return m_isElementEnum; }
    CAudioParamCollector* collector() const { return m_collector; }
    CAudioParamUndo* undo() const { return m_undo; }
    CAudioParam* presetNameParam() const { return m_presetNameParam; }
    CAudioParam* groupNamesParam() const { return m_groupNamesParam; }
    // Read-only after init; null for registries that are not master.
    const CAudioPresetBank* factoryBank() const { return m_factoryBank; }
    // Read under a Scope.
    const CAudioPresetBank* sessionBank() const { return m_sessionBank; }
    const CAudioPresetBank* listBank() const { return m_listBank; }
    // The undo history kept for session preset index (null for none); read
    // under a Scope with the undo lock.
    const CAudioParamUndoHistory* presetHistory(int32_t index) const;

private:
    friend class CAudioParamRegistryNameBridge;

    struct OfferedParam {
        CAudioParam* param;
    };
    using ParamMap = CMap<CString, CAudioParam*>;
    using ParamSet = CMap<CAudioParam*, uint8_t>;

    // init, by kind
    CError* readAttributes();
    void initMasterBanks();
    void readDefaultPreset();
    CError* readStoredList();
    void resizePresetHistories(int32_t count);
    // The history slot of a session preset, or null outside the array.
    CAudioParamUndoHistory** historySlot(int32_t index);

    // membership
    void linkPresetName(CAudioParam* param);
    void unlinkPresetName();
    // Caller holds the parameter-map lock.
    void collectOfferedParams();
    CAudioParam* findMember(const CString& relativeName);

    // capture and apply (parameter-map lock held)
    void captureParam(CAudioParam& param, const CString& name, CAudioPreset& preset, bool withPersistent,
                      int32_t group);
    CError* applyEntries(const CAudioPreset& preset, bool asDefaults, const CAudioParamChangeContext& context,
                         bool withPersistent, int32_t group, int32_t element, ParamSet* unnamed);
    CError* applyEntry(CAudioParam& param, const CDataBlock& data, bool asDefaults,
                       const CAudioParamChangeContext& context, bool withPersistent, int32_t group, int32_t element);
    CError* resetUnnamed(const CAudioPreset& preset, const ParamSet& unnamed, const CAudioParamChangeContext& context,
                         int32_t group, int32_t element);
    // Drops the entries of a preset from outside that name none of the
    // parameters this registry's presets carry (its members and, for a
    // master, the members of its list registries), with a log line: what a
    // damaged or foreign preset names stays out of every later state.
    void dropUnknownEntries(CAudioPreset& preset);
    void applyListEntry(int32_t index, const CAudioParamChangeContext& context, int32_t group, int32_t element);

    // A master registry's presets carry the members of the list registries
    // that its selector parameters choose from (the selector alone would lose
    // what was set after the choice), under the names relative to the
    // master's prefix. Caller holds the master's parameter-map lock.
    CArray<CAudioParamRegistry*> listRegistries();
    void captureListMembers(CAudioPreset& preset, bool withPersistent, int32_t group);
    // The carried members when the preset holds them, else the list presets
    // that the selectors' values choose, written within context.
    CError* applyListMembers(const CAudioPreset& preset, const CAudioParamChangeContext& context, bool withPersistent,
                             int32_t group, int32_t element);
    // The member of a list registry that a master preset's key names, or null.
    CAudioParam* listMemberFor(CAudioParamRegistry& list, const CString& key);
    bool isListMemberKey(const CString& key);
    // Enumerated registries: the selector follows an activated preset of the
    // list (all its groups for group -1); the name parameter shows a list
    // preset applied for its index.
    int32_t listIndexOf(const CString& fullName) const;
    void selectListIndex(int32_t index, const CAudioParamChangeContext& context, int32_t group);
    void nameListPreset(const CAudioPreset& preset, const CAudioParamChangeContext& context, int32_t group);
    void resetMembers(const CAudioParamChangeContext& context);

    // The name of the session preset at *index, or at the current index when
    // index is null, read under the registry lock; empty outside the session
    // bank and for registries that are not master.
    CString& sessionPresetName(CString& name, const int32_t* index);

    // naming and programs (Scope held)
    CAudioPreset* currentSessionPreset() const;
    bool isSessionIndex(int32_t index) const;
    bool hasOwnId(const CString& fullName) const;
    // Marks channel 0 for notification when the outermost Scope ends.
    void notifyChanged(const void* sender);
    void followPresetNameParam();
    CString activationText(int32_t group);
    void exchangeHistories(int32_t index);
    void applyLogged(const CAudioPreset& preset, const CAudioParamChangeContext& context, bool withPersistent);
    CError* applyCurrentSessionPreset(bool withPersistent);

    // A/B (Scope held)
    void captureCompareState();

    CString m_hierarchyPrefix;
    CString m_defNamePrefix;
    bool m_isEnumerated = false;
    bool m_isElementEnum = false;
    bool m_isMaster = false;
    CString m_id;
    CAudioParamCollector* m_collector = nullptr;
    CString m_presetNaming;
    CAudioParamUndo* m_undo = nullptr;
    CAudioPresetBank* m_factoryBank = nullptr;
    CCriticalSection m_registryLock;
    CAudioPresetBank* m_sessionBank = nullptr;
    CAudioPreset* m_comparePreset = nullptr;
    CAudioParamUndoHistory* m_compareHistory = nullptr;
    int32_t m_currentPreset = 0;
    CAudioParam* m_presetNameParam = nullptr;
    CAudioParam* m_groupNamesParam = nullptr;
    CAudioParamRegistryNameBridge m_nameBridge;
    CCriticalSection m_mapLock;
    ParamMap m_params;
    // One owned history per session preset; null until it has one.
    CArray<CAudioParamUndoHistory*> m_presetHistories;
    CCriticalSection m_offerLock;
    CArray<OfferedParam> m_offered;
    CAudioPresetBank* m_listBank = nullptr;
    CAudioParam* m_selector = nullptr;

    // Guarded by the registry lock: the Scope nesting on the owning thread
    // and the channel-0 notification waiting for its end.
    int32_t m_scopeDepth = 0;
    bool m_notifyPending = false;
    const void* m_notifySender = nullptr;
};

} // namespace zul
