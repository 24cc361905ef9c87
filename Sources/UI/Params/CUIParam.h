#pragma once

#include "Core/CArray.h"
#include "Core/CMap.h"
#include "Core/CObject.h"
#include "UI/Params/CUIParamValue.h"

#include <cstdint>

namespace zul {

class CDataBlock;
class CParamBridge;
class CParamGroupSource;
class CSharedAttribute;
class CUIParamUpdateHandler;

// Tag ui:ui-param: the value a control edits and shows. Bound, by its
// attributes at init, to a parameter bridge ("bridge": a run of the audio
// parameter's elements from "element" on, in one group at a time), to a
// shared attribute ("shared-attribute": one text) or to its own attributes
// ("is-simple-attr": one text with "simple-min-value", "simple-max-value",
// "simple-def-value"). Its parent is its update handler and hears of
// registration, activity and every value change.
//
// An element index is relative to the base element; a negative group stands
// for the current one. An unbound or inactive parameter reads zeros and
// writes nothing. Writes between beginChange and endChange form one bridge
// change, begun at the first write.
class CUIParam : public CObject {
public:
    CUIParam() = default;
    ~CUIParam() override = default;

    static void declareMembers(CClassInfo* info);

    CError* init() override;
    CError* initChilds() override;

    // ---- member-table handlers
    CError* attrBridge(CAttrValue& value);
    CError* attrElement(CAttrValue& value);
    CError* attrSharedAttributeValue(CAttrValue& value);
    CError* onGroupChange(CAttrMap& attrs);
    CError* onParamChange(CAttrMap& attrs);

    // ---- reading
    bool isActive();
    CUIParamValue getNormalizedValue(int32_t element, int32_t group);
    CUIParamValue getValue(int32_t element, int32_t group);
    void getValueText(int32_t element, CString& out, int32_t style, int32_t group);
    // The display text of a normalized value read back as a number ("2.5k"
    // is 2500); 0 when it does not read.
    double getDisplayNumber(double normalized, int32_t component);
    // As getDisplayNumber, telling whether the text read as a number.
    bool readDisplayNumber(double normalized, int32_t component, double& out);
    double getDefaultNormalized(int32_t element, int32_t component);
    double getDefaultValue(int32_t element, int32_t component);
    int32_t getElementCount(int32_t group);
    int32_t getComponentCount();
    double getMinValue(int32_t component);
    double getMaxValue(int32_t component);
    const CDataBlock* getDataItem(int32_t element, int32_t component);

    // ---- writing
    void setNormalizedValue(int32_t element, CUIParamValue normalized, int32_t group);
    void setValue(int32_t element, CUIParamValue value, int32_t group);
    void setNormalizedValues(int32_t firstElement, int32_t count, const CUIParamValue* values, bool replace,
                             int32_t group);
    void setValueText(int32_t element, const CString& text);
    void setDataItem(int32_t element, int32_t component, const CDataBlock& data);
    void resetToDefault(int32_t element, bool createUndo, bool useFirstElement);
    CError* setAttributeText(const CString& text, bool immediate);
    void copyToGroup(int32_t targetGroup);

    // ---- change levels and held notifications
    void beginChange(bool mergeable, int32_t mergeKey, const CArray<int>* groups);
    void endChange();
    void holdUpdates() { m_held = true; }
    CError* unholdUpdates();

    // ---- fields
    CParamBridge* bridge() const { return m_bridge; }
    int32_t baseElement() const { return m_baseElement; }
    int32_t currentGroup() const { return m_currentGroup; }
    int32_t changeDepth() const { return m_changeDepth; }
    bool isHeld() const { return m_held; }
    const CString& valueText() const { return m_valueText; }
    // The groups that bridge writes went to since the last forgetWrittenGroups
    // (ascending), for the undo text of a gesture.
    const CMap<int32_t, uint8_t>& writtenGroups() const { return m_writtenGroups; }
    void forgetWrittenGroups() { m_writtenGroups.clear(); }

    // Decimal digits of the text that attribute-bound writes store.
    static constexpr int kTextDecimals = 4;

private:
    bool isAttributeBound() const { return m_sharedAttribute || m_simpleMode; }
    // The bridge when the parameter is bridge-bound and active, else null.
    CParamBridge* activeBridge();
    int32_t groupOf(int32_t group) const { return group < 0 ? m_currentGroup : group; }
    // A bridge-bound write that stands for the current group while the group
    // selector stands on none (-1): it writes nothing, as the bridge would
    // take -1 for every group.
    bool addressesNoGroup(int32_t group) const { return m_bridge && groupOf(group) < 0; }
    void reportActivity(bool active);
    void beginPendingChange(int32_t writtenGroup);
    void clearPendingChange();
    CUIParamValue attributeValue() const;
    void storeAttributeText(const CString& text);
    CError* bindSharedAttribute();
    CError* bindBridgeAndGroup();
    CError* notifyHandler(int32_t first, int32_t count);
    void holdOrNotifyAll(CError*& error);
    CError* unholdRuns();
    void listenToBridge();

    CParamBridge* m_bridge = nullptr;
    int32_t m_baseElement = 0;
    int32_t m_currentGroup = 0;
    CParamGroupSource* m_groupSelector = nullptr;
    // Ordered set: element indices whose notifications are held; -1 = all.
    CMap<int32_t, uint8_t> m_heldIndices;
    bool m_active = false;
    bool m_changeOpen = false;
    bool m_held = false;
    bool m_ignoreGroupIndex = false;
    bool m_simpleMode = false;
    bool m_beginPending = false;
    bool m_mergeable = false;
    int32_t m_mergeKey = -1;
    CArray<int> m_undoGroups;
    CUIParamUpdateHandler* m_handler = nullptr;
    CSharedAttribute* m_sharedAttribute = nullptr;
    CString m_valueText;
    int32_t m_changeDepth = 0;
    CMap<int32_t, uint8_t> m_writtenGroups;
};

} // namespace zul
