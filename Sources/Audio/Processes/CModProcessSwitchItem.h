#pragma once

#include "Core/CString.h"

namespace zul {

class CAudioProcessDefBase;

// One alternative of a process switch: the definition its child is made of
// (a node of the shared tree, not owned) and the name the child is made under.
struct CModProcessSwitchItem {
    CString name;
    CAudioProcessDefBase* definition = nullptr;
};

} // namespace zul
