#include "Audio/Processes/CModProcessSeq.h"

#include "Audio/Processes/CAudioProcessDefBase.h"
#include "Audio/Processes/CAudioProcessHotLines.h"
#include "Core/CError.h"

namespace zul {

CModProcessSeq::CModProcessSeq()
{
    clearOwnPorts();
}

CModProcessSeq::~CModProcessSeq()
{
    m_runOrder.clear();
    m_chain.clear();
}

void CModProcessSeq::reset()
{
    CAudioProcessBase::reset();
    for (Entry* entry : m_chain)
        entry->object()->reset();
}

void CModProcessSeq::disconnectAll()
{
    for (Entry* entry : m_chain)
        entry->object()->disconnectAll();
    CAudioProcessBase::disconnectAll();
}

void CModProcessSeq::processBlock()
{
    for (;;) {
        // With no child the input passes straight through; a step that
        // changes the chain (its events can) is a general one, and the
        // children it makes run in it.
        bool drained = false;
        while (m_runOrderValid && m_runOrder.isEmpty() && passOnQuietStep(drained))
            if (drained)
                return;
        if (!prepareInputs())
            return;
        advanceTime(stepCount());
        drained = consumeInputs();
        runChain();
        if (drained)
            return;
    }
}

void CModProcessSeq::collectHotLines(CAudioProcessHotLines& lines) const
{
    CAudioProcessBase::collectHotLines(lines);
    // The run order that runChain steps its children by.
    lines.addRange(&m_runOrder, static_cast<size_t>(reinterpret_cast<const char*>(&m_runOrderValid + 1) -
                                                    reinterpret_cast<const char*>(&m_runOrder)));
    if (!m_runOrder.isInline())
        lines.addRange(m_runOrder.data(), sizeof(m_runOrder[0]) * static_cast<size_t>(m_runOrder.count()));
    for (const Entry* entry : m_chain)
        entry->object()->collectHotLines(lines);
}

void CModProcessSeq::runChain()
{
    if (!m_runOrderValid) {
        for (Entry* entry : m_chain)
            entry->object()->processBlock();
        return;
    }
    CAudioProcessBase* const* order = m_runOrder.data();
    const int32_t length = m_runOrder.count();
    for (int32_t i = 0; i < length; ++i) {
        if (i + 1 < length)
            order[i + 1]->prefetchStep();
        order[i]->processBlock();
    }
}

void CModProcessSeq::noteChain()
{
    m_runOrder.clear();
    m_runOrderValid = true;
    for (Entry* entry : m_chain)
        if (!m_runOrder.add(entry->object()))
            m_runOrderValid = false;
}

CString CModProcessSeq::ownName() const
{
    return fullName() ? *fullName() : CString();
}

CString CModProcessSeq::childName(const char* name)
{
    CString path = ownName();
    path.append(".");
    path.append(name);
    if (m_numbering)
        path.append(CString::fromInt(m_counter++));
    return path;
}

bool CModProcessSeq::insertChild(int32_t position, const char* name, CAudioProcessDefBase& definition)
{
    auto* entry = new Entry(childName(name));
    if (!entry) {
        CError::logAndDelete(ZUL_ERROR(ownName(), "@zulstr_CAudioProcessBase_NoMemory Not enough memory"));
        return false;
    }
    CError* error = definition.createProcess(entry->objectSlot(), entry->name(), environment(), processTime(),
                                             groupIndex(), elementIndex(), false, isGroupBound(), false);
    if (error || !entry->object()) {
        // Nothing is wired yet: the chain stays as it was.
        CError::logAndDelete(error);
        delete entry;
        return false;
    }
    // Listed before it is wired: a list that cannot grow deletes the entry,
    // which must not leave a destroyed child in the chain's connections.
    if (!m_chain.insertAt(position, entry)) {
        CError::logAndDelete(ZUL_ERROR(ownName(), "@zulstr_CAudioProcessBase_NoMemory Not enough memory"));
        return false;
    }
    noteChain();
    wireIn(position);
    return true;
}

void CModProcessSeq::wireIn(int32_t position)
{
    CAudioProcessBase* child = chainChild(position);
    CAudioProcessBase* before = position > 0 ? chainChild(position - 1) : nullptr;
    CAudioProcessBase* after = position + 1 < m_chain.count() ? chainChild(position + 1) : nullptr;
    if (before) {
        if (after)
            before->disconnect(after, 0, 0);
        CError::logAndDelete(before->connect(child, 0, 0));
    } else {
        if (after)
            unlinkOutput(0, after, 0);
        CError::logAndDelete(linkOutput(0, child, 0));
    }
    if (after) {
        CError::logAndDelete(child->connect(after, 0, 0));
        return;
    }
    // The new last child takes the connections over before the old one lets
    // them go, so they never fall back to the direct links in between.
    CError::logAndDelete(addChild(child));
    if (before)
        removeChild(before);
}

void CModProcessSeq::removeChildAt(int32_t position)
{
    CAudioProcessBase* child = chainChild(position);
    CAudioProcessBase* before = position > 0 ? chainChild(position - 1) : nullptr;
    CAudioProcessBase* after = position + 1 < m_chain.count() ? chainChild(position + 1) : nullptr;
    if (after)
        child->disconnect(after, 0, 0);
    else {
        if (before)
            CError::logAndDelete(addChild(before));
        removeChild(child);
    }
    if (before) {
        before->disconnect(child, 0, 0);
        if (after)
            CError::logAndDelete(before->connect(after, 0, 0));
    } else {
        unlinkOutput(0, child, 0);
        if (after)
            CError::logAndDelete(linkOutput(0, after, 0));
    }
    child->disconnectAll();
    m_chain.removeAt(position);
    noteChain();
}

} // namespace zul
