/*
 * Resolves a path, given directly or read from an attribute of the owner, to an object and
 * remembers the result until something it depended on changes. bindTo records the inputs and
 * forgets the previous result; findByPath compares revisions and walks the path only when they
 * differ. The reporting and change-event helpers use the same binding.
 */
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
    // The slot and the kept walk belong to the former owner and name; left in place, a rebound
    // target could return the old object.
    m_pathSlot = nullptr;
    m_kept = KeptWalk();
}

void CTargetBase::bind(CObject* owner, const CString& attrName, const CString& changeEvent, CObject* eventObject)
{
    bindTo(owner, attrName, true, changeEvent, eventObject);
}

void CTargetBase::bindPath(CObject* owner, const CString& path, const CString& changeEvent, CObject* eventObject)
{
    bindTo(owner, path, false, changeEvent, eventObject);
}

CAttrValue* CTargetBase::pathSlot() const
{
    // Only a slot that was found is kept, so an attribute added later is picked up by the next
    // call.
    if (!m_pathSlot)
        m_pathSlot = m_owner->attrs().findValue(m_name);
    // An absent attribute is logged by every read and gives an empty path.
    if (!m_pathSlot)
        m_owner->getAttrStringCopy(m_name);
    return m_pathSlot;
}

bool CTargetBase::isWalkKept(const CAttrValue* slot) const
{
    // A null slot means a directly given path, whose text changes only through bindTo, so the tree
    // revision alone decides.
    return m_kept.isKept && m_kept.pathRevision == CObject::pathRevision() &&
           (!slot || m_kept.slotRevision == slot->revision());
}

CObject* CTargetBase::findByPath() const
{
    if (!m_owner)
        return nullptr;
    CAttrValue* slot = m_byAttribute ? pathSlot() : nullptr;
    if (m_byAttribute && !slot)
        return nullptr;
    if (isWalkKept(slot))
        return m_kept.found;
    ++m_walks;
    // Both revisions are noted before the lookup, so a change made during it causes another walk
    // next time.
    m_kept.pathRevision = CObject::pathRevision();
    if (slot) {
        m_kept.slotRevision = slot->revision();
        const CString* path = slot->readString();
        m_kept.found = path ? m_owner->findObject(*path) : nullptr;
    } else {
        m_kept.found = m_owner->findObject(m_name);
    }
    // A null result is kept as well: a missing object is not searched for again until a revision
    // moves.
    m_kept.isKept = true;
    return m_kept.found;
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
