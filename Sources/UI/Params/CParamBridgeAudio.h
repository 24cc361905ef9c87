#pragma once

#include "Audio/InterfaceClient/CAudioInterfaceParamListener.h"
#include "Audio/Params/CAudioParamInfo.h"
#include "Audio/Params/CAudioParamStorage.h"
#include "Core/CTarget.h"
#include "UI/Params/CParamBridge.h"

#include <cstdint>

namespace zul {

class CAudioInterfaceClient;

// Tag ui:param-bridge: the editor's proxy of the audio parameter named by
// "param", followed through the interface client that "interface-client"
// names (found again on every use). It keeps the parameter's definition and a
// cache of its values for every group and raises "param-change" on itself for
// every definition (eight times, groups 0 to 7, everything changed) and every
// applied change. Writes leave as messages; the cache follows only the audio
// side's echo, so a write the audio side refuses never shows.
class CParamBridgeAudio : public CParamBridge, public CAudioInterfaceParamListener {
public:
    // A parameter's elements pass through CUIParamValue, so the bridge takes
    // no definition with more components.
    static constexpr int32_t kMaxComponents = CUIParamValue::kMaxComponents;

    CParamBridgeAudio() = default;
    ~CParamBridgeAudio() override;

    static void declareMembers(CClassInfo* info);

    CError* init() override;
    void deinit() override;

    // ---- reading

    double normToValue(double normalized, int component) override;
    CString& normToText(CString& out, double normalized, int component, int style) override;
    double valueToNorm(double value, int component) override;
    CString& valueToText(CString& out, double value, int component, int style) override;
    void getNormalizedValues(int group, int element, double* out) override;
    double getDefaultNormalized(int element, int component) override;
    double getDefaultValue(int element, int component) override;
    int getDefaultTextStyle() override { return 0; }
    CString& getDefaultText(CString& out, int element, int component, int style) override;
    int getElementCount(int group) override;
    int getComponentCount() override { return m_values.elementSize(); }
    bool isChanged() override { return m_changed; }
    double getMaxValue(int component) override { return m_info.maxValue(component); }
    double getMinValue(int component) override { return m_info.minValue(component); }
    const CAudioParamInfo& getParamInfo() override { return m_info; }
    void getValues(int group, int element, double* out) override;
    void getValueText(int group, int element, int component, CString& out, int style) override;
    const CDataBlock& getDataItem(int group, int element, int component) override;
    bool isActive() override { return m_info.isDefined; }
    bool isDiscrete() override { return m_info.isDiscrete; }
    bool isSingleGroup() override { return m_info.isSingleGroup; }

    // ---- writing

    void copyGroup(int sourceGroup, int targetGroup, int transactionId) override;
    void commitChange() override;
    void reset(int group, int element, int transactionId, bool createUndo, bool useFirstElement) override;
    void setNormalizedValue(int group, int element, CUIParamValue normalized) override;
    void setNormalizedValues(int group, int firstElement, int count, const CUIParamValue* values,
                             bool replace) override;
    void setValue(int group, int element, CUIParamValue value) override;
    void setValueText(int group, int element, int component, const CString& text) override;
    void setDataItem(int group, int element, int component, const CDataBlock& data) override;
    void attachTransaction(int transactionId) override;
    void beginChange(int group, bool mergeable, int mergeKey, const CArray<int>* groups) override;

    // The one place value writes leave: count elements of plain values from
    // firstElement on. items names the data items of string and raw values
    // (null: the cache's).
    void sendValues(int group, int firstElement, int count, const double* values, bool replace,
                    const CAudioParamData* items = nullptr);

    // ---- the audio side's messages

    void onParamInfo(CInputStream& stream) override;
    void onParamValues(const CAudioParamValueChange& change) override;

    // Handlers of "param" and "reset".
    CError* attrParam(CAttrValue& value);
    CError* onReset(CAttrMap& attrs);

    int32_t listenerId() const { return m_listenerId; }
    int32_t transactionId() const { return m_transactionId; }
    // What the bridge reads: the values the audio side sent back.
    const CAudioParamStorage& cachedValues() const { return m_values; }

private:
    // The element as the lookup rule gives it: cached, else its default,
    // else the first default; null when there is neither.
    const double* lookUp(int group, int element) const;
    // The element copied into out (element-size doubles, zeros where nothing
    // is known).
    void copyElement(int group, int element, double* out) const;
    // The elements from the cached end up to firstElement, from the
    // defaults.
    void sendHoleFill(int group, int cached, int firstElement);
    void sendChange(int group, int firstElement, int count, const double* values, bool replace,
                    const CAudioParamData* items, int32_t transactionId);
    CAudioParamConverter* converterOf(int component) const;
    bool isElementSizeAccepted() const;
    void raiseParamChange(CAttrMap& attrs);
    // Writes one element whose component is replaced by value.
    void sendComponent(int group, int element, int component, double value, const CAudioParamData* items);
    void cancelOwnTransaction(CAudioInterfaceClient* client);
    CString undoText(const char* action, const CArray<int>* groups, int group);

    int32_t m_listenerId = -1;
    bool m_changed = false;
    CAudioParamInfo m_info;
    CAudioParamStorage m_values;
    int32_t m_transactionId = -1;
    // True while m_transactionId is the bridge's own (beginChange), false for
    // one taken over from a caller, which only the caller may end.
    bool m_ownTransaction = false;
    CTarget<CAudioInterfaceClient*> m_client;
};

} // namespace zul
