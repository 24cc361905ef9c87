#pragma once

#include "Core/CObject.h"
#include "UI/Params/CDynList.h"

namespace zul {

// A dynamic list in the editor's tree: every dynamic list derives from it,
// and tells its consumers that its items may have changed with the event
// "dynamic-list-updated".
class CDynListObject : public CObject, public CDynList {
public:
    CDynListObject() = default;

    // Empties the whole cache, then raises "dynamic-list-updated"; the
    // listeners on this thread fetch again inside the call.
    CError* notifyListUpdated();
};

} // namespace zul
