#pragma once

#include "Core/CObject.h"
#include "Core/CPtrArray.h"
#include "Core/CTarget.h"

namespace zul {

// The object of tag core:attr-doubler: whenever its attribute "value" is set,
// copies it to the attribute named by "attr" of every object of the "target"
// list (paths separated by blanks), in list order.
class CAttrDoubler : public CObject {
public:
    static void declareMembers(CClassInfo* info);

    // Finds every target; a list without paths or a path that finds nothing
    // fails.
    CError* init() override;
    // Handler of "value"; the first target that refuses stops the copying.
    virtual CError* attrValue(CAttrValue& value);

    int targetCount() const { return m_targets.count(); }
    const CString& attrName() const { return m_attrName; }

private:
    // Targets are found again by path on each copy, so that a target taken out
    // of the tree is skipped instead of written through a stale pointer.
    CPtrArray<CTarget<CObject*>> m_targets;
    CString m_attrName;
};

} // namespace zul
