#pragma once

#include "Audio/InterfaceClient/CAudioInterfaceClient.h"
#include "Core/CArray.h"
#include "Core/CMap.h"
#include "Core/CTargetListened.h"
#include "UI/Params/CParamGroupSelector.h"
#include "UI/Params/CUIParamUpdateHandler.h"
#include "UI/Params/CValueFormat.h"
#include "UI/Params/CValueList.h"

namespace zul {

class CParamBridge;

// Tag ui:value-list: a value list whose items come from the instance: the
// parameter groups, the current group, the internal channels, the inputs
// and outputs, values spread over a range, an enumeration's states, a
// parameter's element texts, or routing labels that tell how inputs reach
// the channels ("mode"). The list reads the audio side through UI
// parameters it makes as its children (tag "ui-param-tag", each bound to a
// bridge of the editor) and through the interface client; it is empty while
// one of them is inactive, and is built again on every change they report,
// on the client's count events, on "group-change", and on "value-count".
class CValueListAudio : public CValueList, public CUIParamUpdateHandler {
public:
    enum Mode : int32_t {
        kManual,
        kGroups,
        kCurrentGroup,
        kChannels,
        kInputs,
        kMinMax,
        kOutputs,
        kRoutingLabels,
        kEnumValue,
        kParamValues
    };
    enum RoutingLabelMode : int32_t {
        kFull,
        kActiveChannels,
        kActiveChannelNames,
        kActiveGroups,
        kActiveGroupsWithChannels,
        kActiveGroupPerChannel
    };
    // Ids of the child parameters, from their names.
    enum ParamId : int32_t {
        kGrouping = 0,
        kGroupNames = 1,
        kInChannelNames = 2,
        kInRouting = 3,
        kMsPairs = 6,
        kSidechain = 7,
        kChannelMute = 8,
        kValue = 9,
        kGroupColor = 10
    };
    // A formatted value item holds at most this many characters.
    static constexpr int kMaxFormattedLength = 47;
    // An enumeration lists at most this many states.
    static constexpr int32_t kMaxEnumItems = 1024;

    CValueListAudio() = default;
    ~CValueListAudio() override;

    static void declareMembers(CClassInfo* info);

    CError* init() override;
    CError* collectValues(CStringList& items) override;
    virtual CError* attrRoutingLabelShowAllGroups(CAttrValue& value);
    virtual CError* attrValueCount(CAttrValue& value);
    virtual CError* onGroupChange(CAttrMap& attrs);

    void performRegisterUIParam(CUIParam* param) override;
    void performActivateUIParam(CUIParam* param) override;
    void performDeactivateUIParam(CUIParam* param) override;
    CError* updateParamState(CUIParam* param, int32_t first, int32_t count) override;

    CError* setParamActive(CUIParam* param, bool active);
    CError* buildRoutingLabels(CStringList& items);

    int32_t mode() const { return m_mode; }
    int32_t currentGroup() const { return m_currentGroup; }
    bool isReady() const { return m_ready; }

    // The letter of internal channel c: "A" to "Z", then "a" to "z", so no
    // channel is named by a character that markup or brackets take.
    static uint32_t channelLetter(int32_t channel);

private:
    struct Slot {
        bool active = false;
        CUIParam* param = nullptr;
    };
    // What one regeneration of the routing labels reads from the children.
    struct RoutingTables;

    CError* initMode();
    CError* bindClient();
    CError* initRoutingLabels();
    void bindGroupSelector();
    CError* createParams();
    CError* createParam(const char* name, const CString& bridgePath, bool withSelector);
    CError* createRoutingParams();

    // ---- reading the children
    CUIParam* paramOf(int32_t id);
    bool isUsable(int32_t id) const;
    CString textOf(int32_t id, int32_t element, int32_t style = -1);
    CString textOrUnknown(int32_t id, int32_t element);
    double valueOf(int32_t id, int32_t element, int32_t group = -1);
    int32_t roundedOf(int32_t id, int32_t element);
    int32_t countOf(int32_t id);

    // ---- the routing labels
    void readRouting(RoutingTables& tables);
    void readPairs(RoutingTables& tables);
    void readSidechains(RoutingTables& tables);
    CString channelLabel(const RoutingTables& tables, int32_t channel, bool& combined, CStringList* inputNames) const;
    CString routingLabelItem(const RoutingTables& tables, int32_t channel, const CString& label, bool combined) const;
    CError* addGroupItems(RoutingTables& tables, CStringList& items);
    CError* readGroupColours(CStringList& colours);

    // ---- the modes
    void collectGroups(CStringList& items);
    void collectCurrentGroup(CStringList& items);
    void collectChannels(CStringList& items);
    void collectInputs(CStringList& items);
    void collectOutputs(CStringList& items);
    void collectMinMax(CStringList& items);
    CString formatted(double value) const;
    void collectEnumValues(CStringList& items);
    void collectParamValues(CStringList& items);

    int32_t m_currentGroup = -1;
    CValueFormat m_format;
    int32_t m_textStyle = -1;
    CTargetListened<CParamGroupSelector*> m_groupSelector;
    CTargetListened<CAudioInterfaceClient*> m_client;
    bool m_ready = true;
    bool m_hideReserve = false;
    bool m_showAllGroups = false;
    int32_t m_mode = kManual;
    CMap<int32_t, Slot> m_params;
    CArray<int32_t> m_requiredIds;
    int32_t m_routingLabelMode = kFull;
    int32_t m_valueCount = 0;
    double m_minValue = 0.0;
    double m_maxValue = 0.0;
};

} // namespace zul
