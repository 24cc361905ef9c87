#include "Core/CDataSet.h"

#include "Core/CDataBlock.h"
#include "Core/CError.h"
#include "Core/CMemoryReader.h"
#include "Core/CMemoryWriteBuffer.h"
#include "Core/CResourceReader.h"

namespace zul {

CError* CDataSet::loadFromResource(const CString& name)
{
    CResourceReader reader;
    if (CError* error = reader.open(name))
        return ZUL_ERROR_PASS(error, CString());
    if (CError* error = load(reader))
        return ZUL_ERROR_PASS(error, CString());
    return nullptr;
}

CError* CDataSet::loadFromBlock(const CDataBlock& block)
{
    CMemoryReader reader(block.data(), block.size());
    if (CError* error = load(reader))
        return ZUL_ERROR_PASS(error, CString());
    return nullptr;
}

CError* CDataSet::saveToBlock(CDataBlock& block)
{
    CMemoryWriteBuffer buffer;
    CError* error = save(buffer);
    if (!error)
        error = buffer.moveTo(block, false);
    return ZUL_ERROR_PASS(error, CString());
}

} // namespace zul
