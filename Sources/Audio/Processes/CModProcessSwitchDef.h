#pragma once

#include "Audio/Processes/CAudioProcessDefBase.h"
#include "Audio/Processes/CModProcessSwitchItem.h"
#include "Core/CMap.h"

#include <cstdint>

namespace zul {

// The definition of a process switch (audio:modProcessSwitch): alternative
// process definitions by index, read from "process-list" as items
// index ':' path, or index ':' path '=' name, separated by ';'. Items that
// give no name take "def-child-name", so every alternative can be made
// under one name and the renames written for that name reach whichever runs.
class CModProcessSwitchDef : public CAudioProcessDefBase {
public:
    ~CModProcessSwitchDef() override;

    CError* initChilds() override;
    CAudioProcessBase* newProcess() override;

    // The item of index, else the item of def-index; null when neither exists.
    const CModProcessSwitchItem* itemFor(int32_t index) const;
    int32_t defIndex() const { return m_defIndex; }
    const CMap<int32_t, CModProcessSwitchItem>& processList() const { return m_processList; }

private:
    CError* readItem(const CString& text, int32_t number, const CString& defaultName);

    int32_t m_defIndex = 0;
    CMap<int32_t, CModProcessSwitchItem> m_processList;
};

} // namespace zul
