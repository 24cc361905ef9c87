/*
 * Ties a kernel context's lifetime to its tree object: made in init, deleted on removal or
 * destruction.
 */
#include "Audio/Kernels/CTRVEKContextObject.h"

#include "Audio/Kernels/CTRVEKContext.h"
#include "Core/CError.h"

namespace zul {

CTRVEKContextObject::~CTRVEKContextObject()
{
    destroyContext();
}

CError* CTRVEKContextObject::init()
{
    if (CError* error = CObject::init())
        return CError::append(error, "Sources/Audio/CTRVEKContextObject", 11, CString(), CString());
    // A repeated init keeps the existing context, with its slots and workspaces.
    if (!m_context)
        m_context = new CTRVEKContext;
    return nullptr;
}

void CTRVEKContextObject::removeFromParent()
{
    CObject::removeFromParent();
    destroyContext();
}

void CTRVEKContextObject::destroyContext()
{
    delete m_context;
    // The destructor comes here again after removeFromParent, and deleting null does nothing.
    m_context = nullptr;
}

} // namespace zul
