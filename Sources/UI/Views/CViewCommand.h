#pragma once

#include "Core/CObject.h"

namespace zul {

class CView;

// Tag ui:view-command: actions bound to an event of its parent view
// ("on-event", read once). The command acts through its attributes only,
// which the view reads each time the event fires (see
// CViewBaseState::runCommands).
class CViewCommand : public CObject {
public:
    CError* init() override;
    void removeFromParent() override;

    CView* view = nullptr;

private:
    CString m_eventName;
};

} // namespace zul
