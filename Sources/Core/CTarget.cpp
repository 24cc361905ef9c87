#include "Core/CTarget.h"

#include "Core/CError.h"
#include "Core/CLog.h"

namespace zul {

namespace {

void logWithText(const char* text, const CString& value)
{
    CString line(text);
    line += value;
    writeLogLine(line);
}

} // namespace

void CTargetBase::bindTo(CObject* owner, const CString& name, bool byAttribute, const CString& changeEvent,
                         CObject* eventObject)
{
    m_owner = owner;
    m_name = name;
    m_byAttribute = byAttribute;
    m_changeEvent = changeEvent;
    m_eventObject = eventObject ? eventObject : owner;
}

void CTargetBase::bind(CObject* owner, const CString& attrName, const CString& changeEvent, CObject* eventObject)
{
    bindTo(owner, attrName, true, changeEvent, eventObject);
}

void CTargetBase::bindPath(CObject* owner, const CString& path, const CString& changeEvent, CObject* eventObject)
{
    bindTo(owner, path, false, changeEvent, eventObject);
}

CObject* CTargetBase::findByPath() const
{
    if (!m_owner)
        return nullptr;
    if (!m_byAttribute)
        return m_owner->findObject(m_name);
    // An absent attribute is logged by the read and gives an empty path.
    CString path = m_owner->getAttrStringCopy(m_name);
    return m_owner->findObject(path);
}

void CTargetBase::reportMissing(const void* found) const
{
    if (!m_reportMissing || found)
        return;
    logWithText(m_byAttribute ? "Target object not found by attribute: " : "Target object not found: ", m_name);
    if (m_owner)
        logWithText("Owner: ", m_owner->fullName());
}

void CTargetBase::reportNullUsage() const
{
    writeLogLine(CString("NULL pointer usage detected!"));
    if (m_owner)
        logWithText("Owner: ", m_owner->fullName());
}

void CTargetBase::runChangeEvent() const
{
    if (m_changeEvent.isEmpty() || !m_eventObject)
        return;
    CError::logAndDelete(m_eventObject->runEvent(m_changeEvent));
}

} // namespace zul
