#pragma once

#include "Core/CObject.h"

namespace zul {

class CTRVEKContext;

// The audio tree's owner of an instance's kernel context (tag
// "audio:trvek-context", found by the instance wrapper at
// "plugin.trvek-context"). The context exists from init until the object
// leaves the tree.
class CTRVEKContextObject : public CObject {
public:
    CTRVEKContextObject() = default;
    ~CTRVEKContextObject() override;

    static void declareMembers(CClassInfo* info) { CObject::declareMembers(info); }

    CError* init() override;
    void removeFromParent() override;

    // Null before init and after the object has left the tree.
    CTRVEKContext* context() const { return m_context; }

private:
    CTRVEKContext* m_context = nullptr;

    void destroyContext();
};

} // namespace zul
