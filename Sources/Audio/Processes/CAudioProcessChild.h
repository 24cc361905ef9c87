#pragma once

#include "Audio/Processes/CAudioProcessChildLink.h"
#include "Core/Allocator.h"
#include "Core/CArray.h"
#include "Core/CString.h"

#include <cstdint>

namespace zul {

class CAudioProcessBase;
class CAudioProcessDefBase;

// One child of a composite: its definition, its process while some applied
// link touches it, and the links that lead into it.
class CAudioProcessChild : public CBlockAllocated {
public:
    CAudioProcessChild(const CString& path, CAudioProcessDefBase* definition, bool isNode, int32_t position)
        : path(path), isNode(isNode), definition(definition), position(position)
    {
    }
    // Deletes the process.
    ~CAudioProcessChild();
    CAudioProcessChild(const CAudioProcessChild&) = delete;
    CAudioProcessChild& operator=(const CAudioProcessChild&) = delete;

    // The process's full name, kept alive for it.
    CString path;
    // A node is a named junction: it never gets a process.
    bool isNode;
    CAudioProcessDefBase* definition;
    CAudioProcessBase* process = nullptr;
    CArray<CAudioProcessChildLink, 2> inLinks;
    // Place in the composite's child order: the key that orders its live set.
    int32_t position;
    // Its process could not be made: the composite treats it as bypassed.
    bool failed = false;
    // Scratch of the run-order pass.
    bool placed = false;
    // Its process passes its input through (CAudioProcessBase::passesInputThrough):
    // wired around like a node, kept alive by a live reference of its own, and
    // not run. skipped is what the applied wiring does, skipWanted what the
    // next rebuild makes of it.
    bool skipped = false;
    bool skipWanted = false;

    // Whether the wanted links resolve through it, as through a node.
    bool isWiredAround() const { return isNode || skipWanted; }
};

} // namespace zul
