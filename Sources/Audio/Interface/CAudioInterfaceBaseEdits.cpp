#include "Audio/Interface/CAudioInterfaceBase.h"
#include "Audio/Interface/CAudioInterfaceBaseParamListener.h"
#include "Audio/Interface/CAudioInterfaceHostCalls.h"
#include "Audio/Params/CAudioParam.h"
#include "Audio/Params/CAudioParamChangeContext.h"
#include "Audio/Params/CAudioParamGuard.h"
#include "Audio/Params/CAudioParamInfo.h"
#include "Audio/Params/CAudioParamUndoEntry.h"
#include "Audio/Params/CAudioParamValueChange.h"
#include "Core/CArray.h"

namespace zul {

// Edit transactions: one gesture of a client, one undo entry, and the host
// told which of its parameters are being edited meanwhile.

CAudioParamUndoEntry* CAudioInterfaceBase::findTransaction(uint32_t id)
{
    auto* node = m_transactions.find(id);
    return node ? node->value : nullptr;
}

CAudioParam* CAudioInterfaceBase::findListenedParam(uint32_t listenerId)
{
    auto* node = m_paramListeners.find(listenerId);
    return node ? node->value->param() : nullptr;
}

void CAudioInterfaceBase::beginTransaction(uint32_t id, const CString& text, bool mergeable, int32_t mergeKey,
                                           CAudioInterfaceHostCalls& calls)
{
    CCriticalSection::CLock hold(lock());
    auto* node = m_transactions.findOrInsert(id);
    if (node->value) {
        // A client that reopens an id abandons the old gesture: its host
        // edits end with it.
        endHostEdits(*node->value, calls);
        delete node->value;
    }
    node->value = new CAudioParamUndoEntry(text, mergeable, mergeKey);
    if (!node->value)
        m_transactions.erase(node);
}

void CAudioInterfaceBase::cancelTransaction(uint32_t id, CAudioInterfaceHostCalls& calls)
{
    CCriticalSection::CLock hold(lock());
    auto* node = m_transactions.find(id);
    if (!node)
        return;
    endHostEdits(*node->value, calls);
    delete node->value;
    m_transactions.erase(node);
}

void CAudioInterfaceBase::commitTransaction(uint32_t id, const CString& text, CAudioInterfaceHostCalls& calls)
{
    CCriticalSection::CLock hold(lock());
    auto* node = m_transactions.find(id);
    if (!node)
        return;
    CAudioParamUndoEntry* entry = node->value;
    m_transactions.erase(node);
    endHostEdits(*entry, calls);
    if (!text.isEmpty())
        entry->setText(text);
    addEntry(entry);
}

void CAudioInterfaceBase::endHostEdits(const CAudioParamUndoEntry& entry, CAudioInterfaceHostCalls& calls)
{
    for (auto param = entry.params().begin(); param; ++param)
        for (auto key = param.value().touched().begin(); key; ++key)
            calls.addEndEdit(m_instance, key.value(), key.key() & 0xFF, key.key() >> 8);
}

void CAudioInterfaceBase::touchHostElements(CAudioParamUndoEntry& entry, CAudioParam& param,
                                            const CAudioParamValueChange& change, CAudioInterfaceHostCalls& calls)
{
    if (change.isDefinition() || change.count <= 0)
        return;
    CAudioParamUndoParam::TouchedElements& touched = entry.params().findOrInsert(param.name())->value.touched();
    for (int32_t element = change.first; element < change.first + change.count; ++element) {
        bool inserted = false;
        auto* node = touched.findOrInsert(CAudioParamUndoParam::touchedKey(change.group, element), &inserted);
        if (!inserted)
            continue;
        node->value = &param;
        calls.addBeginEdit(m_instance, &param, change.group, element);
    }
}

namespace {

// Whether the definition gives component c a range: a minimum and a maximum,
// the one not above the other.
bool hasRange(const CAudioParamInfo& info, int c)
{
    return c < info.minValues.count() && c < info.maxValues.count() && info.minValue(c) <= info.maxValue(c);
}

// A client's plain values are kept within the ranges its definition gives:
// the copy in clamped, pointed to by the change, when one lies outside.
void clampToRanges(const CAudioParamInfo& info, CAudioParamValueChange& change, CArray<double>& clamped)
{
    if (!change.isFloat() || !change.values)
        return;
    const int64_t total = change.valueCount();
    for (int64_t i = 0; i < total; ++i) {
        const int c = static_cast<int>(i % change.elementSize);
        const double v = change.values[i];
        if (!hasRange(info, c) || (v >= info.minValue(c) && v <= info.maxValue(c)))
            continue;
        if (clamped.isEmpty()) {
            if (!clamped.resize(static_cast<int>(total)))
                return;
            for (int64_t k = 0; k < total; ++k)
                clamped[static_cast<int>(k)] = change.values[k];
        }
        clamped[static_cast<int>(i)] = v < info.minValue(c) ? info.minValue(c) : info.maxValue(c);
    }
    if (!clamped.isEmpty())
        change.values = clamped.data();
}

} // namespace

void CAudioInterfaceBase::setParamValues(uint32_t listenerId, const CAudioParamValueChange& written,
                                         uint32_t transactionId, CAudioInterfaceHostCalls& calls)
{
    CCriticalSection::CLock hold(lock());
    CAudioParam* listened = findListenedParam(listenerId);
    if (!listened)
        return;
    CAudioParam& param = *listened;
    CAudioParamValueChange change = written;
    CAudioParamGuard guard(param, nullptr);
    const CAudioParamStorage& current = param.current();
    // A client that has not yet seen the parameter's latest definition
    // writes in a format that is no longer the parameter's.
    if (param.isDefined() && change.elementSize == current.elementSize() && change.dataType == current.dataType() &&
        change.revision == current.revision()) {
        CArray<double> clamped;
        clampToRanges(param.info(), change, clamped);
        CAudioParamUndoEntry* entry = findTransaction(transactionId);
        if (entry)
            touchHostElements(*entry, param, change, calls);
        if (param.info().isStorable)
            param.markPresetNamesUser(change.group, entry);
        CAudioParamChangeContext context;
        context.undoEntry = entry;
        param.applyChange(change, &guard, &context);
    }
    calls.takeDeferred(guard);
}

void CAudioInterfaceBase::resetParamValues(uint32_t listenerId, int32_t group, int32_t element, uint32_t transactionId,
                                           bool firstDefault, CAudioInterfaceHostCalls& calls)
{
    CCriticalSection::CLock hold(lock());
    CAudioParam* param = findListenedParam(listenerId);
    if (!param)
        return;
    CAudioParamGuard guard(*param, nullptr);
    if (param->isDefined()) {
        CAudioParamChangeContext context;
        context.undoEntry = findTransaction(transactionId);
        param->resetToDefaults(group, element, &guard, &context, firstDefault);
    }
    calls.takeDeferred(guard);
}

} // namespace zul
