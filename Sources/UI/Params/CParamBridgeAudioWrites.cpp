/*
 * Turns edits of an audio parameter into value messages and reset requests for the audio interface
 * client. The value setters bring their input to plain doubles and meet in sendValues, which fills
 * a gap before the written elements and hands the open transaction to sendChange. The cache
 * m_values supplies sizes, types and current values and is not written here. beginChange opens a
 * transaction whose id in m_transactionId accompanies later writes until commitChange, and
 * attachTransaction puts a caller's id in its place. copyGroup and reset take their transaction as
 * an argument instead.
 */
#include "Audio/InterfaceClient/CAudioInterfaceClient.h"
#include "Audio/Params/CAudioParamConverter.h"
#include "Audio/Params/CAudioParamValueChange.h"
#include "Core/CAttrMap.h"
#include "Core/CBuffer.h"
#include "UI/Params/CParamBridgeAudio.h"

namespace zul {

// The writing half of the bridge: value writes, group copies, resets and the
// transactions that make an edit one undo step.

namespace {

// The fallback serves both a missing attribute and one that does not read as an integer, because
// && binds tighter than the conditional operator.
int32_t readInt(CAttrMap& attrs, const char* name, int32_t fallback)
{
    CAttrValue* value = attrs.findValue(CString(name));
    int32_t read = fallback;
    return value && value->readInt(read) ? read : fallback;
}

bool readBool(CAttrMap& attrs, const char* name, bool fallback)
{
    CAttrValue* value = attrs.findValue(CString(name));
    bool read = fallback;
    return value && value->readBool(read) ? read : fallback;
}

} // namespace

// Values lie element by element, elementSize doubles each. With 3 elements cached, a write of 2
// elements at 5 first sends defaults for 3 and 4, then the values for 5 and 6; a write at 3
// appends and needs no fill. A negative group counts as having nothing cached.
void CParamBridgeAudio::sendValues(int group, int firstElement, int count, const double* values, bool replace,
                                   const CAudioParamData* items)
{
    if (!isActive())
        return;
    // Records that a write was made since beginChange or attachTransaction last cleared the flag.
    m_changed = true;
    // The audio side takes no write past the end of a group, so a write past
    // the cached end first fills the hole from the defaults. The fill goes
    // outside the edit: its values do not change what the elements read,
    // and neither the undo step nor the host is to name elements the edit
    // never wrote.
    const int32_t cached = group >= 0 ? m_values.elementCount(group) : 0;
    if (firstElement > cached)
        sendHoleFill(group, cached, firstElement);
    sendChange(group, firstElement, count, values, replace, items, m_transactionId);
}

// Covers the elements from cached up to, but not including, firstElement. The caller has checked
// that firstElement lies beyond cached, so there is at least one element to fill.
void CParamBridgeAudio::sendHoleFill(int group, int cached, int firstElement)
{
    const int32_t size = m_values.elementSize();
    CBuffer<double, 16> filled;
    double* out = filled.allocate((firstElement - cached) * size);
    if (!out)
        return;
    // Group -1 makes copyElement deliver defaults instead of cached values. With 3 elements cached
    // and 2 components each, element 4 lands at offset 2 of the buffer.
    for (int32_t e = cached; e < firstElement; ++e)
        copyElement(-1, e, out + int64_t(e - cached) * size);
    sendChange(group, cached, firstElement - cached, out, false, nullptr, -1);
}

// The message holds pointers, not copies, and several callers point them at their own local
// buffers. They are therefore good only until sendParamValues returns.
void CParamBridgeAudio::sendChange(int group, int firstElement, int count, const double* values, bool replace,
                                   const CAudioParamData* items, int32_t transactionId)
{
    CAudioParamValueChange change;
    change.group = group;
    change.first = firstElement;
    change.count = count;
    change.replace = replace;
    change.elementSize = m_values.elementSize();
    change.dataType = m_values.dataType();
    change.revision = m_values.revision();
    change.values = values;
    // For text and raw data a component is the number that addString or addRaw returned, which has
    // a meaning only beside the item table it came from. A write that brings no table is sent with
    // the cache's.
    change.items = items ? items : &m_values.items();
    if (CAudioInterfaceClient* client = m_client.getTarget())
        client->sendParamValues(m_listenerId, change, transactionId);
}

void CParamBridgeAudio::setNormalizedValue(int group, int element, CUIParamValue normalized)
{
    setNormalizedValues(group, element, 1, &normalized, false);
}

// Packs rows of normalized components into one array of plain values: with 2 components per
// element, component 1 of element 1 goes to index 3. Each component is converted with its own
// index, since ranges may differ between components.
void CParamBridgeAudio::setNormalizedValues(int group, int firstElement, int count, const CUIParamValue* values,
                                            bool replace)
{
    if (!isActive() || count < 0)
        return;
    const int32_t size = m_values.elementSize();
    CBuffer<double, 16> plain;
    double* out = plain.allocate(count * size);
    // A count of 0 needs no buffer and still goes out, so a replacing write can stand for an empty
    // group.
    if (!out && count > 0)
        return;
    for (int32_t e = 0; e < count; ++e)
        for (int32_t c = 0; c < size; ++c)
            out[int64_t(e) * size + c] = normToValue(values[e][c], c);
    sendValues(group, firstElement, count, out, replace);
}

// Takes plain values, so normToValue is not applied as it is in setNormalizedValue.
void CParamBridgeAudio::setValue(int group, int element, CUIParamValue value)
{
    sendValues(group, element, 1, value.components, false);
}

// Messages carry whole elements, so the other components are read first and sent along unchanged.
// Setting component 1 of (0.2, 0.5) to 0.9 sends (0.2, 0.9).
void CParamBridgeAudio::sendComponent(int group, int element, int component, double value, const CAudioParamData* items)
{
    CUIParamValue written;
    copyElement(group, element, written.components);
    written[component] = value;
    sendValues(group, element, 1, written.components, false, items);
}

void CParamBridgeAudio::setValueText(int group, int element, int component, const CString& text)
{
    if (!isActive() || component < 0 || component >= m_values.elementSize())
        return;
    if (m_values.isFloat()) {
        // Without a converter ok stays false, so the 0.0 is dropped and nothing is sent, just as
        // for text that does not parse.
        CAudioParamConverter* converter = m_info.converter(component);
        bool ok = false;
        const double value = converter ? converter->textToValue(m_info, component, text, &ok) : 0.0;
        if (ok)
            sendComponent(group, element, component, value, nullptr);
        return;
    }
    // The message carries the new text alone; the cache learns it from the
    // echo, so its items never grow with the editor's writes.
    CAudioParamData written;
    sendComponent(group, element, component, written.addString(text), &written);
}

// Only parameters of the raw data type accept a block; for others the call does nothing. The block
// travels in a table local to this call, as text does in setValueText.
void CParamBridgeAudio::setDataItem(int group, int element, int component, const CDataBlock& data)
{
    if (!isActive() || m_values.dataType() != CAudioParamInfo::kDataRaw || component < 0 ||
        component >= m_values.elementSize())
        return;
    CAudioParamData written;
    sendComponent(group, element, component, written.addRaw(data), &written);
}

// The target takes over the source's length as well, because the message replaces: 3 elements
// copied over 8 leave 3. The write belongs to the transaction passed in, not to m_transactionId.
void CParamBridgeAudio::copyGroup(int sourceGroup, int targetGroup, int transactionId)
{
    // A source whose values have not arrived would copy as an empty group
    // and wipe the target: such a copy is refused.
    if (!isActive() || sourceGroup < 0 || sourceGroup >= m_values.groupCount())
        return;
    CAudioParamValueChange change;
    change.group = targetGroup;
    change.first = 0;
    change.count = m_values.elementCount(sourceGroup);
    change.replace = true;
    change.elementSize = m_values.elementSize();
    change.dataType = m_values.dataType();
    change.revision = m_values.revision();
    change.values = m_values.values(sourceGroup);
    change.items = &m_values.items();
    if (CAudioInterfaceClient* client = m_client.getTarget())
        client->sendParamValues(m_listenerId, change, transactionId);
}

// ---- transactions

void CParamBridgeAudio::cancelOwnTransaction(CAudioInterfaceClient* client)
{
    // A transaction taken over from a caller is the caller's to end: the
    // bridge only lets go of it.
    if (m_transactionId != -1 && m_ownTransaction && client)
        client->cancelTransaction(m_transactionId);
    // Both fields are cleared even when there was no client to cancel with, so a stale id does not
    // accompany later writes.
    m_transactionId = -1;
    m_ownTransaction = false;
}

// Builds the name of the undo step. For a parameter "Cutoff", action " change" and groups 0 and 2,
// it gives "Cutoff change (1, 3)" when no client can supply group names. A null or empty list
// falls back to the single group.
CString CParamBridgeAudio::undoText(const char* action, const CArray<int>* groups, int group)
{
    CString text(m_info.visualName);
    text.append(action);
    if (m_info.isSingleGroup)
        return text;
    CAudioInterfaceClient* client = m_client.getTarget();
    text.append(" (");
    const bool listed = groups && groups->count() > 0;
    const int count = listed ? groups->count() : 1;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text.append(", ");
        CString name;
        const int index = listed ? (*groups)[i] : group;
        text.append(client ? client->getGroupName(name, index) : CString::fromInt(index + 1));
    }
    text.append(")");
    return text;
}

// An own transaction still open is cancelled before the new one begins, so two never overlap.
// Without a client the id stays -1 and commitChange has nothing to do.
void CParamBridgeAudio::beginChange(int group, bool mergeable, int mergeKey, const CArray<int>* groups)
{
    if (!isActive())
        return;
    CAudioInterfaceClient* client = m_client.getTarget();
    cancelOwnTransaction(client);
    if (client) {
        m_transactionId = client->beginTransaction(undoText(" change", groups, group), mergeable, mergeKey);
        m_ownTransaction = true;
    }
    m_changed = false;
}

void CParamBridgeAudio::commitChange()
{
    if (m_transactionId == -1)
        return;
    if (CAudioInterfaceClient* client = m_client.getTarget())
        client->commitTransaction(m_transactionId, CString());
    // Clearing the id makes a second commitChange return at once.
    m_transactionId = -1;
    m_ownTransaction = false;
}

void CParamBridgeAudio::attachTransaction(int transactionId)
{
    // Detaching comes before the activity test, so it also works on a bridge that is no longer
    // active.
    if (transactionId == -1) {
        m_transactionId = -1;
        m_ownTransaction = false;
        return;
    }
    if (!isActive())
        return;
    if (m_transactionId != -1 && m_ownTransaction)
        cancelOwnTransaction(m_client.getTarget());
    m_transactionId = transactionId;
    m_ownTransaction = false;
    m_changed = false;
}

// A caller with its own transaction, or one that wants no undo step, gets a bare reset request.
// Otherwise the reset is wrapped in a transaction of its own that is committed at once.
void CParamBridgeAudio::reset(int group, int element, int transactionId, bool createUndo, bool useFirstElement)
{
    CAudioInterfaceClient* client = m_client.getTarget();
    if (!client)
        return;
    if (transactionId != -1 || !createUndo) {
        client->sendParamReset(m_listenerId, group, element, transactionId, useFirstElement);
        return;
    }
    // Group -1 is no single group, so the text stops at the parameter's name instead of asking the
    // client to name group -1.
    const CString text = group == -1 || m_info.isSingleGroup ? CString(m_info.visualName).append(" reset")
                                                             : undoText(" reset", nullptr, group);
    // The id stays local: m_transactionId and an edit in progress are left as they are.
    const int32_t id = client->beginTransaction(text, false, -1);
    client->sendParamReset(m_listenerId, group, element, id, useFirstElement);
    client->commitTransaction(id, CString());
}

// Missing attributes mean group 0, element 0 and no undo step, so an empty message resets just
// that element through a bare request.
CError* CParamBridgeAudio::onReset(CAttrMap& attrs)
{
    if (!isActive())
        return nullptr;
    reset(readInt(attrs, "group", 0), readInt(attrs, "element", 0), readInt(attrs, "undo-id", -1),
          readBool(attrs, "do-create-undo", false), readBool(attrs, "use-first-element", false));
    return nullptr;
}

} // namespace zul
