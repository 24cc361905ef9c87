#pragma once

#include "Core/Allocator.h"
#include "Core/CString.h"

namespace zul {

class CAudioParamDef;

// One parameter that a process definition owns: its definition node (owned by
// the tree) and its name relative to the process, always beginning with '.'
// (".gain", or ".io-params.in-routing" for a parameter of a group).
struct CAudioProcessParamEntry : public CBlockAllocated {
    CAudioProcessParamEntry(CAudioParamDef* def, const CString& relativeName) : definition(def), name(relativeName) {}

    CAudioParamDef* definition;
    CString name;
};

} // namespace zul
