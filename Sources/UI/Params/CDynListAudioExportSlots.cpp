#include "UI/Params/CDynListAudioExportSlots.h"

#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/ParamRounding.h"
#include "UI/Params/CUIParam.h"

#include <algorithm>

namespace zul {

namespace {

constexpr int32_t kSlotParam = 0;

} // namespace

CDynListAudioExportSlots::~CDynListAudioExportSlots() = default;

void CDynListAudioExportSlots::declareMembers(CClassInfo* info)
{
    CObject::declareMembers(info);
    ZUL_MESSAGE_HANDLER(info, CDynListAudioExportSlots, "update-slot-names", onUpdateSlotNames);
}

CError* CDynListAudioExportSlots::init()
{
    if (CError* error = CDynListAudio::init())
        return ZUL_ERROR_PASS(error, fullName());
    m_isImport = getAttrBool(CString("is-import"), false);
    m_exchange.bindPath(this, CString("ui.viz-exchange"), CString(), nullptr);
    m_exchange.setReportMissing(true);
    m_exchange.listenEvent(CString("export-slot-names-changed"), CString("update-slot-names"));
    m_exchange.resolve();
    declareUIParam(kSlotParam, CString("ui-param-export-slot"), true, true);
    return nullptr;
}

CError* CDynListAudioExportSlots::onUpdateSlotNames()
{
    return ZUL_ERROR_PASS(notifyListUpdated(), fullName());
}

CError* CDynListAudioExportSlots::getListItems(int32_t listId, CStringList& out)
{
    const Entry* slotParam = entry(kSlotParam);
    if (!isReady() || !slotParam || !slotParam->active || !slotParam->param)
        return nullptr;
    // Values beyond the slot table name no slot: however wide the parameter's
    // range, the loop covers at most the table's width on either side of 0.
    const int32_t low = std::max(roundToInt32(slotParam->param->getMinValue(0)), -kSlotCount);
    const int32_t high = std::min(roundToInt32(slotParam->param->getMaxValue(0)), kSlotCount);
    int32_t position = -1;
    for (int32_t v = low; v <= high; ++v) {
        if (v == 0) {
            recordItem(listId, ++position, 0);
            out.add(CString("---"));
        } else if (addSlotItem(listId, position + 1, v, out)) {
            ++position;
        }
    }
    return nullptr;
}

bool CDynListAudioExportSlots::addSlotItem(int32_t listId, int32_t position, int32_t v, CStringList& out)
{
    CVizExchange* exchange = m_exchange.resolve();
    // Without the exchange no slot has a name: export offers the numbers,
    // import nothing. A number always clears a mark an earlier fetch left.
    const CString name = exchange ? exchange->getExportSlotName(v - 1) : CString();
    if (m_isImport && name.isEmpty())
        return false;
    if (name.isEmpty() || (shortTexts() && !m_isImport)) {
        recordItem(listId, position, v, false);
        out.add(CString::fromInt(v));
        return true;
    }
    recordItem(listId, position, v, !m_isImport);
    out.add(name);
    return true;
}

} // namespace zul
