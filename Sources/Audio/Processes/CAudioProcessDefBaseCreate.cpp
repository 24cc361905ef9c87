// Process creation of CAudioProcessDefBase: the one way every process of an
// instance's graph is made.

#include "Audio/Params/CAudioParamCollector.h"
#include "Audio/Params/CAudioParamRemapDef.h"
#include "Audio/Processes/CAudioGraphArena.h"
#include "Audio/Processes/CAudioProcessBase.h"
#include "Audio/Processes/CAudioProcessDefBase.h"
#include "Audio/Processes/CAudioProcessEnvironment.h"
#include "Audio/Processes/CAudioProcessMB.h"
#include "Audio/Processes/CAudioProcessStack.h"
#include "Core/CError.h"
#include "Core/ParamRounding.h"

namespace zul {

CAudioProcessBase* CAudioProcessDefBase::newProcessOfClass(bool forcePlain, bool forceNotMultiband,
                                                           CString& missingClass)
{
    if (m_isMultiband && !forceNotMultiband) {
        missingClass = "multiband";
        return new CAudioProcessMB;
    }
    if (m_isStacked && !forcePlain) {
        missingClass = "stack";
        return new CAudioProcessStack;
    }
    missingClass = tag();
    return newProcess();
}

void CAudioProcessDefBase::registerRenames(CAudioProcessBase& process, const CString& path,
                                           CAudioParamCollector& collector) const
{
    for (const CAudioParamRemapDef* rename : m_renames) {
        const CString oldName = resolveParamPath(rename->oldName(), path);
        process.keepRename(oldName);
        collector.addRename(oldName, resolveParamPath(rename->newName(), path));
    }
}

bool CAudioProcessDefBase::dropFailedProcess(CError* error, CAudioProcessBase*& process)
{
    if (!error)
        return false;
    CError::logAndDelete(error);
    delete process;
    process = nullptr;
    return true;
}

CError* CAudioProcessDefBase::createProcess(CAudioProcessBase** slot, const CString& path,
                                            CAudioProcessEnvironment* environment, double startTime, int32_t groupIndex,
                                            int32_t elementIndex, bool forcePlain, bool groupBound,
                                            bool forceNotMultiband)
{
    // The process, its modules and records, and the children its init makes, side by side in the instance's arena.
    const CAudioGraphArena::Scope arena(environment ? environment->arenaOrCurrent() : CAudioGraphArena::current());
    CString missingClass;
    CAudioProcessBase* process = newProcessOfClass(forcePlain, forceNotMultiband, missingClass);
    if (!process)
        return ZUL_ERROR(fullName(),
                         "@zulstr_CAudioProcessDefBase_createProcess_NoClass No audio process of class '%1' can be "
                         "created.",
                         missingClass);
    // Shifts of nested definitions add up; a sum past 32 bits stops at the largest index.
    process->setIndices(groupIndex, forcePlain, addSaturated(elementIndex, m_stackIndexShift));
    process->setFullName(&path);
    process->setDefinition(this, m_isWeightedInput, m_isGroup0, m_isElement0);
    process->setEnvironment(environment);
    process->setProcessTime(startTime);
    process->setCreationFlags(m_useAllParamGroups, groupBound, m_useAllParamElements, m_useTimeShift);
    process->portRecord(0);
    CAudioParamCollector* collector = environment ? environment->collector : nullptr;
    if (!forcePlain && !forceNotMultiband && collector) {
        registerRenames(*process, path, *collector);
        defineParams(path, collector, startTime);
    }
    process->bindParams();
    // Whatever the old process sends to is let go before it goes, so no
    // destination waits on a link that nothing feeds any more.
    if (CAudioProcessBase* old = *slot) {
        old->disconnectAll();
        delete old;
    }
    *slot = process;
    if (CError* error = process->init())
        return ZUL_ERROR_PASS(error, fullName());
    return nullptr;
}

} // namespace zul
