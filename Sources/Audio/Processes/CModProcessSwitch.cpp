#include "Audio/Processes/CModProcessSwitch.h"

#include "Audio/Processes/CAudioProcessParamRef.h"
#include "Audio/Processes/CModProcessSwitchDef.h"
#include "Core/CError.h"
#include "Core/ParamRounding.h"

namespace zul {

CModProcessSwitch::CModProcessSwitch()
{
    clearOwnPorts();
}

CModProcessSwitch::~CModProcessSwitch()
{
    delete m_child;
}

void CModProcessSwitch::reset()
{
    CAudioProcessBase::reset();
    if (m_child)
        m_child->reset();
}

void CModProcessSwitch::disconnectAll()
{
    if (m_child)
        m_child->disconnectAll();
    CAudioProcessBase::disconnectAll();
}

void CModProcessSwitch::bindParams()
{
    bindParamByIndex(0, &m_indexView, &m_indexChangeFlags);
}

void CModProcessSwitch::prepare()
{
    // A change of the input links marks every binding changed; until an
    // event of the index itself has arrived there is nothing to choose by
    // (a private binding never receives one).
    if (m_indexChangeFlags == 0 || !m_indexView || !m_indexView->param || !m_indexView->storage.isDefined())
        return;
    const int32_t index = roundToInt32(getBoundParamValue(*m_indexView, 0.0));
    if (index == m_currentIndex)
        return;
    m_currentIndex = index;
    dropChild();
    makeChild(index);
}

void CModProcessSwitch::dropChild()
{
    if (!m_child)
        return;
    unlinkOutput(0, m_child, 0);
    removeChild(m_child);
    m_child->disconnectAll();
    delete m_child;
    m_child = nullptr;
}

void CModProcessSwitch::makeChild(int32_t index)
{
    const auto* switchDef = dynamic_cast<const CModProcessSwitchDef*>(definition());
    const CModProcessSwitchItem* item = switchDef ? switchDef->itemFor(index) : nullptr;
    if (!item || !item->definition)
        return;
    m_childPath = fullName() ? *fullName() : CString();
    m_childPath.append(".");
    m_childPath.append(item->name);
    // A child that fails its init is dropped, as a composite drops one: the
    // switch then passes its input through rather than run a half-made child.
    if (CError* error = item->definition->createProcess(&m_child, m_childPath, environment(), processTime(),
                                                        groupIndex(), elementIndex(), false, isGroupBound(), false)) {
        CError::logAndDelete(error);
        delete m_child;
        m_child = nullptr;
    }
    if (!m_child)
        return;
    CError::logAndDelete(linkOutput(0, m_child, 0));
    CError::logAndDelete(addChild(m_child));
}

void CModProcessSwitch::processBlock()
{
    if (!prepareInputs())
        return;
    for (;;) {
        advanceTime(stepCount());
        const bool drained = consumeInputs();
        if (m_child)
            m_child->processBlock();
        if (drained || !prepareInputs())
            return;
    }
}

} // namespace zul
