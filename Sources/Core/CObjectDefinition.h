#pragma once

#include "Core/Allocator.h"
#include "Core/CString.h"

namespace zul {

class CError;
class CObject;

// What a run-time template object keeps (CObject::setDefinition): the
// registered tag its instances are created for, and a description of their
// attributes and children. Instances built from the template (CObject::init
// and CObject::createChilds) ask it to apply one half each.
class CObjectDefinition : public CBlockAllocated {
public:
    explicit CObjectDefinition(const CString& baseTag) : m_baseTag(baseTag) {}
    virtual ~CObjectDefinition() = default;
    CObjectDefinition(const CObjectDefinition&) = delete;
    CObjectDefinition& operator=(const CObjectDefinition&) = delete;

    const CString& baseTag() const { return m_baseTag; }

    // Sets the described attribute texts on target with CObject::setAttrString
    // (immediate false, so their handlers wait for createChilds).
    virtual CError* applyAttributes(CObject& target) const = 0;
    // Creates the described children under target, each through its whole
    // life cycle.
    virtual CError* buildChildren(CObject& target) const = 0;

private:
    CString m_baseTag;
};

} // namespace zul
