#include "Core/CCompiledObjectDefinition.h"

#include "Core/CCompiledCursor.h"
#include "Core/CCompiledStringPool.h"
#include "Core/CCompiledTreeBuilder.h"
#include "Core/CError.h"

namespace zul {

CCompiledObjectDefinition::CCompiledObjectDefinition(const CString& baseTag, CCompiledStringPool& pool,
                                                     const uint8_t* blob, int32_t size, bool borrowed, bool& ok)
    : CObjectDefinition(baseTag), m_borrowed(borrowed), m_blob(blob), m_blobSize(size), m_pool(pool)
{
    m_pool.addReference();
    ok = true;
    if (!borrowed) {
        ok = m_copy.assign(blob, size);
        m_blob = m_copy.data();
        m_blobSize = ok ? size : 0;
    }
}

CCompiledObjectDefinition::~CCompiledObjectDefinition()
{
    m_pool.release();
}

CError* CCompiledObjectDefinition::applyAttributes(CObject& target) const
{
    CCompiledCursor cursor{m_blob, m_blob + m_blobSize};
    CError* error =
        CCompiledTreeBuilder::readCompiledNode(target, cursor, m_pool, m_borrowed, false, true, false, true);
    return ZUL_ERROR_PASS(error, CString());
}

CError* CCompiledObjectDefinition::buildChildren(CObject& target) const
{
    CCompiledCursor cursor{m_blob, m_blob + m_blobSize};
    CError* error =
        CCompiledTreeBuilder::readCompiledNode(target, cursor, m_pool, m_borrowed, false, true, true, false);
    return ZUL_ERROR_PASS(error, CString());
}

} // namespace zul
