// Parameter binding of CAudioProcessBase: the bindings through which a
// process reads the parameters of its definition's allocations.

#include "Audio/Params/CAudioParamAllocDef.h"
#include "Audio/Params/CAudioParamCollector.h"
#include "Audio/Params/CAudioParamDef.h"
#include "Audio/Params/CAudioParamScopeDef.h"
#include "Audio/Params/CAudioParamSubscriber.h"
#include "Audio/Processes/CAudioProcessBase.h"
#include "Audio/Processes/CAudioProcessDefBase.h"
#include "Audio/Processes/CAudioProcessEnvironment.h"

namespace zul {

// Gives a process a view on each parameter its definition allocates. An index leads through the
// definition to an allocation, and bindParam then chooses: an unpublished parameter gets a binding
// filled once from its definition, a published one gets a binding subscribed to the collector.
// Subscriptions are handed m_events and m_timedWork, the same members the processing step reads to
// apply changes. Where no definition, allocation or binding is found, the caller's view pointer is
// left as it was.
void CAudioProcessBase::bindParamByIndex(int32_t index, const CAudioProcessParamRef** view, uint32_t* changeFlags)
{
    if (!m_definition)
        return;
    if (const CAudioParamAllocDef* allocation = m_definition->allocation(index))
        bindParam(*allocation, view, changeFlags);
}

void CAudioProcessBase::bindParam(const CAudioParamAllocDef& allocation, const CAudioProcessParamRef** view,
                                  uint32_t* changeFlags)
{
    bool isGroup0 = m_defIsGroup0;
    bool isElement0 = m_defIsElement0;
    if (const CAudioParamScopeDef* scope = allocation.scopeDef) {
        isGroup0 = scope->group0Or(isGroup0);
        isElement0 = scope->element0Or(isElement0);
    }
    // For a process "a" and a parameter "b" this gives "a.b"; with no full name the result starts
    // with the dot, ".b".
    CString fullName = m_fullName ? *m_fullName : CString();
    fullName.append(".");
    fullName.append(allocation.paramName());
    CAudioParamCollector* collector = m_environment ? m_environment->collector : nullptr;
    const CAudioParamDef* paramDef = allocation.paramDef;
    // A rename in the collector publishes the parameter even if its definition does not, and
    // without a collector nothing is published.
    const bool published = collector && (collector->isRemapped(fullName) || (paramDef && paramDef->isPublished()));
    if (!published) {
        // The key word only tells the binding apart: no event ever names it.
        uint32_t* key = takeKeyWord();
        CAudioProcessParamBinding* binding = key ? addBinding(key, nullptr, changeFlags) : nullptr;
        if (!binding)
            return;
        binding->isGroup0 = isGroup0;
        binding->isElement0 = isElement0;
        if (paramDef)
            binding->storage.initFromInfo(paramDef->info(), m_groupIndex, m_elementIndex);
        *view = binding;
        return;
    }
    CAudioParam* param = collector->getRemappedParam(fullName);
    // A parameter bound twice (two allocations naming it, or a rename onto
    // one already bound) is read through its first binding.
    if (CAudioProcessParamBinding* existing = findBinding(param)) {
        *view = existing;
        return;
    }
    CAudioProcessParamBinding* binding = addBinding(param, param, changeFlags);
    if (!binding)
        return;
    binding->isGroup0 = isGroup0;
    binding->isElement0 = isElement0;
    *view = binding;
    // -1 replaces the process's own index where it is not to be tied to one group. The element
    // filter below has no counterpart to m_groupBound.
    const int32_t groupFilter = !m_groupBound || m_useAllParamGroups || isGroup0 ? -1 : m_groupIndex;
    const int32_t elementFilter = m_useAllParamElements || isElement0 ? -1 : m_elementIndex;
    CAudioParamSubscriber* node =
        collector->subscribe(param, &m_events, &binding->storage, &m_timedWork, groupFilter, elementFilter);
    // The view is already set, so without a subscription the process still reads the binding.
    if (!node)
        return;
    node->nextOfOwner = m_subscriptions;
    m_subscriptions = node;
}

} // namespace zul
