#pragma once

#include "Core/CTargetListened.h"
#include "UI/Params/CDynListAudio.h"
#include "UI/Params/CVizExchange.h"

namespace zul {

// Tag ui:dynlist-audio-export-slots: the process's spectrum export slots as
// a list to pick one from. Its child UI parameter "ui-param-export-slot"
// gives the range of values: 0 is "---" (no slot), k stands for slot k-1 of
// the names the exchange "ui.viz-exchange" last received. Export mode offers
// every slot (a named one marked not available, since another instance
// exports there); import mode ("is-import") only the named slots.
class CDynListAudioExportSlots : public CDynListAudio {
public:
    // The slot table of the process; a range beyond it offers no more.
    static constexpr int32_t kSlotCount = 48;

    CDynListAudioExportSlots() = default;
    ~CDynListAudioExportSlots() override;

    static void declareMembers(CClassInfo* info);

    CError* init() override;
    CError* onUpdateSlotNames();
    CError* getListItems(int32_t listId, CStringList& out) override;

    bool isImport() const { return m_isImport; }

private:
    // Adds the item of slot value v (1 .. kSlotCount); false when import
    // mode drops it.
    bool addSlotItem(int32_t listId, int32_t position, int32_t v, CStringList& out);

    bool m_isImport = false;
    CTargetListened<CVizExchange*> m_exchange;
};

} // namespace zul
