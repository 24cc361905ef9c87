#pragma once

#include "Core/CObject.h"

namespace zul {

class CView;

// Tag ui:view-state: the definition of one named visual state of its parent
// view ("state-name"), carrying the attribute values the view takes while
// the state is active, and "duration" and "morph-duration" in seconds.
class CViewState : public CObject {
public:
    CError* initChilds() override;
    void removeFromParent() override;

    CString stateName;
    CView* view = nullptr;
};

} // namespace zul
