#pragma once

#include "Audio/Processes/CAudioProcessParamEntry.h"
#include "Core/CArray.h"
#include "Core/CMap.h"
#include "Core/CObject.h"
#include "Core/CPtrArray.h"
#include "Core/CString.h"

#include <cstdint>

namespace zul {

class CAudioParamAllocDef;
class CAudioParamCollector;
class CAudioParamDef;
class CAudioParamRemapDef;
class CAudioParamScopeDef;
class CAudioProcessBase;
struct CAudioProcessEnvironment;

// The base of every process definition of the shared tree: how a process of
// the definition is created and takes its parameters (attributes read by
// init), and which parameters it owns (children gathered by initChilds).
// Complete once the tree is built, then read without locks by every thread
// that creates processes; nothing of an instance is kept here.
class CAudioProcessDefBase : public CObject {
public:
    using AllocMap = CMap<int32_t, CAudioParamAllocDef*>;

    CError* init() override;
    CError* initChilds() override;

    // A new, uninitialised process of the definition's own class, owned by the
    // caller; null for a definition that has no process class of its own.
    virtual CAudioProcessBase* newProcess();

    // Makes the process of this definition for one place of an instance's
    // graph: a multiband process or a stack of copies when the definition
    // asks for one and no forcing flag forbids it, else its own class. The
    // process is named path (kept by reference: the caller keeps the string
    // alive), starts at startTime, serves the group and element given (the
    // element shifted by stack-index-shift), registers the definition's
    // renames and defines its stored parameters (unless a forcing flag says
    // a stack or multiband process did that already), binds its parameters,
    // takes the place of the process in *slot and is initialised. A failed
    // init is returned and the process stays in *slot for the caller to
    // handle; when no process could be made, *slot is left as it was.
    CError* createProcess(CAudioProcessBase** slot, const CString& path, CAudioProcessEnvironment* environment,
                          double startTime, int32_t groupIndex, int32_t elementIndex, bool forcePlain, bool groupBound,
                          bool forceNotMultiband);
    // The caller's end of a failed createProcess: the error is logged and
    // the half-made process deleted, so that the caller carries on without
    // it. True when there was an error.
    static bool dropFailedProcess(CError* error, CAudioProcessBase*& process);

    // A parameter name of a definition made a full name against the full
    // name of the process it belongs to: a leading '/' starts from the
    // instance root, each leading '^' drops the last dotted component of
    // the process path, the rest is appended after a '.'.
    static CString resolveParamPath(const CString& name, const CString& processPath);

    // Creates and defines, at time (process time, seconds), the stored
    // parameters of one process of this definition under its full name,
    // except those that the collector renames elsewhere.
    void defineParams(const CString& processPath, CAudioParamCollector* collector, double time) const;

    // ---- creation attributes
    bool isStacked() const { return m_isStacked; }
    bool isSmoothUpdate() const { return m_isSmoothUpdate; }
    const CString& multibandFreqParam() const { return *m_multibandFreqParam; }
    const CString& multibandCountParam() const { return *m_multibandCountParam; }
    const CString& stackParam() const { return *m_stackParam; }
    int32_t stackIndexShift() const { return m_stackIndexShift; }
    bool isMultiband() const { return m_isMultiband; }
    bool isGrouped() const { return m_isGrouped; }
    bool isWhole() const { return m_isWhole; }
    bool isTerminalWhole() const { return m_isTerminalWhole; }
    bool isPrototype() const { return m_isPrototype; }
    bool isOutOfOrder() const { return m_isOutOfOrder; }
    bool isGroup0() const { return m_isGroup0; }
    bool isElement0() const { return m_isElement0; }
    int32_t bypassStateId() const { return m_bypassStateId; }
    bool useAllParamGroups() const { return m_useAllParamGroups; }
    bool useAllParamElements() const { return m_useAllParamElements; }
    bool useTimeShift() const { return m_useTimeShift; }
    bool isWeightedInput() const { return m_isWeightedInput; }

    // ---- parameters gathered from the children
    const AllocMap& allocations() const { return m_allocations; }
    // The allocation of a process's parameter number, or null.
    CAudioParamAllocDef* allocation(int32_t index) const;
    const CArray<CAudioParamRemapDef*>& renames() const { return m_renames; }
    const CArray<int32_t>& smoothUpdateIndices() const { return m_smoothUpdateIndices; }
    const CPtrArray<CAudioProcessParamEntry>& params() const { return m_params; }

private:
    using AllocByName = CMap<CString, CAudioParamAllocDef*>;

    void readAttributes();
    // One child of the parameter pass; false when it is none of its kinds.
    bool gatherParamChild(CObject* child, AllocByName& allocByName, CArray<CAudioParamScopeDef*>& scopes);
    void addGroupParams(CObject* group);
    void addParamEntry(CAudioParamDef* def, const CString& relativeName);
    void readSmoothUpdateParams(const AllocByName& allocByName);
    // The class a process of the definition is made of, as the flags choose it.
    CAudioProcessBase* newProcessOfClass(bool forcePlain, bool forceNotMultiband, CString& missingClass);
    void registerRenames(CAudioProcessBase& process, const CString& path, CAudioParamCollector& collector) const;

    // String attributes are kept by the attribute map, never copied.
    const CString* m_multibandFreqParam = &CString::emptyString();
    const CString* m_multibandCountParam = &CString::emptyString();
    const CString* m_stackParam = &CString::emptyString();
    int32_t m_stackIndexShift = 0;
    int32_t m_bypassStateId = -1;
    bool m_isStacked = false;
    bool m_isSmoothUpdate = false;
    bool m_isMultiband = false;
    bool m_isGrouped = false;
    bool m_isWhole = false;
    bool m_isTerminalWhole = false;
    bool m_isPrototype = false;
    bool m_isOutOfOrder = false;
    bool m_isGroup0 = false;
    bool m_isElement0 = false;
    bool m_useAllParamGroups = false;
    bool m_useAllParamElements = false;
    bool m_useTimeShift = true;
    bool m_isWeightedInput = false;

    AllocMap m_allocations;
    CArray<CAudioParamRemapDef*> m_renames;
    CArray<int32_t> m_smoothUpdateIndices;
    CPtrArray<CAudioProcessParamEntry> m_params;
};

} // namespace zul
