/*
 * Finds a resource by name in the index and loads the data set from its bytes through a memory
 * reader.
 */
#include "Graphics/EmbeddedDataSet.h"

#include "Core/CDataSet.h"
#include "Core/CError.h"
#include "Core/CMemoryReader.h"
#include "Core/CResourceIndex.h"
#include "Core/CString.h"

namespace zul {

CError* loadEmbeddedDataSet(CDataSet& dataSet, const CString& name)
{
    CResourceIndex::Entry entry{};
    if (!CResourceIndex::find(name, entry))
        return ZUL_ERROR(CString(), "@zulstr_loadEmbeddedDataSet_NotFound No embedded resource named %1.", name);
    // Must follow the check above: entry describes a resource only once find succeeds.
    CMemoryReader reader(entry.data, entry.size);
    return ZUL_ERROR_PASS(dataSet.load(reader), name);
}

} // namespace zul
