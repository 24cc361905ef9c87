#pragma once

#include "Core/CBridge.h"
#include "Core/CObject.h"

namespace zul {

class CApplicationData;
class CSharedAttribute;

// Hears the store's change notifications of the shared attribute's item.
class CSharedAttributeBridge : public CApplicationDataBridge<CSharedAttribute> {
public:
    // Posts "update" to the owner; runs on the writer's thread.
    void onBridgeNotify(const CBridgeRecord* record) override;
};

// The object of tag core:shared-attribute: one text value that lives in an
// application-data item and is shared by every shared attribute of the
// process that names the same item in the same store (every instance and
// every open editor, and the next run of the host). Its own attribute named
// by "attribute" carries the value for listeners and bindings.
//
// A write through storeValue reaches every shared attribute of the item (the
// writer's own included) through the store's notification, as an "update"
// posted to the thread of each one's event bridge; a shared attribute with no
// event bridge above it takes the value at init only.
class CSharedAttribute : public CObject {
public:
    CSharedAttribute() = default;
    ~CSharedAttribute() override;

    static void declareMembers(CClassInfo* info);

    // Reads "is-global", "attribute" (required), "data-name" (the object's
    // "name" when empty) and "def-value", joins the item's channel and
    // applies the stored value.
    CError* init() override;
    // Leaves the channel first, so that nothing is posted for an object being
    // taken apart.
    void deinit() override;

    // Handler of "update": (re)applies the stored value (the default while the
    // item is absent) to the own attribute.
    virtual CError* onUpdate();

    // Stores a new value as the item; it comes back through the notification.
    // Problems are logged; always null.
    CError* storeValue(const CString& value);

    CApplicationData* store() const { return m_store; }
    const CString& attributeName() const { return m_attributeName; }
    const CString& dataName() const { return m_dataName; }
    const CString& defValue() const { return m_defValue; }

private:
    CSharedAttributeBridge m_bridge;
    CApplicationData* m_store = nullptr;
    CString m_attributeName;
    CString m_dataName;
    CString m_defValue;
};

} // namespace zul
