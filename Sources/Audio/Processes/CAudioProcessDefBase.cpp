#include "Audio/Processes/CAudioProcessDefBase.h"

#include "Audio/Params/CAudioParam.h"
#include "Audio/Params/CAudioParamAllocDef.h"
#include "Audio/Params/CAudioParamChangeContext.h"
#include "Audio/Params/CAudioParamCollector.h"
#include "Audio/Params/CAudioParamDef.h"
#include "Audio/Params/CAudioParamRemapDef.h"
#include "Audio/Params/CAudioParamScopeDef.h"
#include "Core/CError.h"
#include "Core/CStringList.h"

namespace zul {

CError* CAudioProcessDefBase::init()
{
    if (CError* error = CObject::init())
        return ZUL_ERROR_PASS(error, fullName());
    readAttributes();
    if (m_stackIndexShift < 0)
        return ZUL_ERROR(
            fullName(),
            "@zulstr_CAudioProcessDefBase_init_InvalidStackIndexShift Invalid stack index shift value '%1' "
            "specified.",
            CString::fromInt(m_stackIndexShift));
    return nullptr;
}

void CAudioProcessDefBase::readAttributes()
{
    m_multibandFreqParam = &getAttrString("multiband-freq-param");
    m_multibandCountParam = &getAttrString("multiband-count-param");
    m_stackParam = &getAttrString("stack-param");
    m_isStacked = getAttrBool("is-stacked", false);
    m_isSmoothUpdate = getAttrBool("is-smooth-update", false);
    m_stackIndexShift = getAttrInt("stack-index-shift", 0);
    m_isMultiband = getAttrBool("is-multiband", false);
    m_isWhole = getAttrBool("is-whole", false);
    m_isTerminalWhole = getAttrBool("is-terminal-whole", false);
    m_isGrouped = getAttrBool("is-grouped", false);
    m_isPrototype = getAttrBool("is-prototype", false);
    m_isOutOfOrder = getAttrBool("is-outoforder", false);
    m_isGroup0 = getAttrBool("is-group0", false);
    m_isElement0 = getAttrBool("is-element0", false);
    m_bypassStateId = getAttrInt("bypass-state-id", -1);
    m_useAllParamGroups = getAttrBool("use-all-param-groups", false);
    m_useAllParamElements = getAttrBool("use-all-param-elements", false);
    m_useTimeShift = getAttrBool("use-time-shift", true);
    m_isWeightedInput = getAttrBool("is-weighted-input", false);
}

CError* CAudioProcessDefBase::initChilds()
{
    if (CError* error = CObject::initChilds())
        return ZUL_ERROR_PASS(error, fullName());
    // Names are looked up only while the children are gathered: a later
    // allocation of the same name wins, as in the index map.
    AllocByName allocByName;
    CArray<CAudioParamScopeDef*> scopes;
    for (int i = 0; i < childCount(); ++i)
        gatherParamChild(childAt(i), allocByName, scopes);
    readSmoothUpdateParams(allocByName);
    for (CAudioParamScopeDef* scope : scopes)
        if (auto* found = allocByName.find(scope->paramName()))
            found->value->scopeDef = scope;
    for (CAudioProcessParamEntry* entry : m_params) {
        // The name was read (and its absence logged) when the entry was made.
        CObject* def = entry->definition;
        const CString& plainName = def->hasAttr("name") ? def->getAttrString("name") : CString::emptyString();
        if (auto* found = allocByName.find(plainName))
            found->value->paramDef = entry->definition;
    }
    return nullptr;
}

bool CAudioProcessDefBase::gatherParamChild(CObject* child, AllocByName& allocByName,
                                            CArray<CAudioParamScopeDef*>& scopes)
{
    if (auto* alloc = dynamic_cast<CAudioParamAllocDef*>(child)) {
        m_allocations.set(alloc->index(), alloc);
        allocByName.set(alloc->paramName(), alloc);
    } else if (auto* scope = dynamic_cast<CAudioParamScopeDef*>(child)) {
        scopes.add(scope);
    } else if (auto* remap = dynamic_cast<CAudioParamRemapDef*>(child)) {
        m_renames.add(remap);
    } else if (child->tag() == "core:object") {
        addGroupParams(child);
    } else if (auto* param = dynamic_cast<CAudioParamDef*>(child)) {
        CString relativeName(".");
        relativeName.append(param->getAttrString("name"));
        addParamEntry(param, relativeName);
    } else {
        return false;
    }
    return true;
}

// Only the parameters directly inside a group count; groups inside groups
// are not parameter groups of the process.
void CAudioProcessDefBase::addGroupParams(CObject* group)
{
    CString prefix(".");
    prefix.append(group->getAttrString("name"));
    prefix.append(".");
    for (int i = 0; i < group->childCount(); ++i) {
        auto* param = dynamic_cast<CAudioParamDef*>(group->childAt(i));
        if (!param)
            continue;
        CString relativeName(prefix);
        relativeName.append(param->getAttrString("name"));
        addParamEntry(param, relativeName);
    }
}

void CAudioProcessDefBase::addParamEntry(CAudioParamDef* def, const CString& relativeName)
{
    // Without memory the parameter is left out rather than listed empty.
    if (auto* entry = new CAudioProcessParamEntry(def, relativeName))
        m_params.add(entry);
}

void CAudioProcessDefBase::readSmoothUpdateParams(const AllocByName& allocByName)
{
    CStringList names;
    getAttrString("smooth-update-params").split(names, ',', true);
    for (const CString* name : names)
        if (auto* found = allocByName.find(*name))
            m_smoothUpdateIndices.add(found->value->index());
}

CAudioProcessBase* CAudioProcessDefBase::newProcess()
{
    return nullptr;
}

CAudioParamAllocDef* CAudioProcessDefBase::allocation(int32_t index) const
{
    auto* found = m_allocations.find(index);
    return found ? found->value : nullptr;
}

CString CAudioProcessDefBase::resolveParamPath(const CString& name, const CString& processPath)
{
    if (name.at(0) == '/')
        return name.mid(1);
    CString base = processPath;
    int rest = 0;
    for (; rest < name.length() && name.at(rest) == '^'; ++rest) {
        int lastDot = -1;
        for (int dot = base.find('.'); dot >= 0; dot = base.find('.', dot + 1))
            lastDot = dot;
        base = lastDot >= 0 ? base.mid(0, lastDot) : CString();
    }
    if (rest == name.length())
        return base;
    if (name.at(rest) != '.')
        base.append(".");
    base.append(name.mid(rest));
    return base;
}

void CAudioProcessDefBase::defineParams(const CString& processPath, CAudioParamCollector* collector, double time) const
{
    // Processes are created on the thread that runs the graph, so the
    // definition reaches the audio side at once, at the creation time.
    CAudioParamChangeContext context;
    context.immediate = true;
    context.time = time;
    for (const CAudioProcessParamEntry* entry : m_params) {
        if (!entry->definition->isPublished())
            continue;
        CString fullName(processPath);
        fullName.append(entry->name);
        if (collector->isRemapped(fullName))
            continue;
        collector->getParam(fullName)->define(entry->definition->info(), nullptr, &context);
    }
}

} // namespace zul
