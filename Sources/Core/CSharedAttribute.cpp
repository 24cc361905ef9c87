#include "Core/CSharedAttribute.h"

#include "Core/CApplicationData.h"
#include "Core/CAttrMap.h"
#include "Core/CError.h"
#include "Core/CGlobalData.h"
#include "Core/CLocalData.h"

namespace zul {

void CSharedAttributeBridge::onBridgeNotify(const CBridgeRecord*)
{
    // The writer is not skipped: its own attribute changes this way too.
    CAttrMap attrs;
    owner->runEventBridged(owner->fullName(), CString("update"), attrs);
}

CSharedAttribute::~CSharedAttribute()
{
    m_bridge.attach(nullptr, nullptr);
}

void CSharedAttribute::declareMembers(CClassInfo* info)
{
    CObject::declareMembers(info);
    ZUL_MESSAGE_HANDLER(info, CSharedAttribute, "update", onUpdate);
}

CError* CSharedAttribute::init()
{
    if (CError* error = CObject::init())
        return ZUL_ERROR_PASS(error, fullName());
    if (getAttrBool(CString("is-global"), false))
        m_store = &CGlobalData::instance();
    else
        m_store = &CLocalData::instance();
    m_attributeName = getAttrStringCopy(CString("attribute"));
    if (m_attributeName.isEmpty())
        return ZUL_ERROR(fullName(), "@zulstr_CSharedAttribute_init_NoAttribute No attached attribute name specified.");
    m_dataName = getAttrStringCopy(CString("data-name"));
    if (m_dataName.isEmpty())
        m_dataName = getAttrStringCopy(CString("name"));
    m_defValue = getAttrStringCopy(CString("def-value"));
    m_bridge.owner = this;
    m_bridge.attach(m_store, &m_dataName);
    return ZUL_ERROR_PASS(onUpdate(), fullName());
}

void CSharedAttribute::deinit()
{
    m_bridge.attach(nullptr, nullptr);
    CObject::deinit();
}

CError* CSharedAttribute::onUpdate()
{
    if (!m_store)
        return nullptr;
    const CString value = m_store->readStringItem(m_dataName, m_defValue);
    return ZUL_ERROR_PASS(setAttrString(m_attributeName, value, true), fullName());
}

CError* CSharedAttribute::storeValue(const CString& value)
{
    if (m_store)
        m_store->writeStringItem(m_dataName, value, this);
    return nullptr;
}

} // namespace zul
