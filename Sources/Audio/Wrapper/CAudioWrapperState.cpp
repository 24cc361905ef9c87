#include "Audio/Wrapper/CAudioStateChunk.h"
#include "Audio/Wrapper/CAudioWrapper.h"
#include "Core/CError.h"

namespace zul {

CError* CAudioWrapper::saveState(CDataBlock& out, bool isPreset, bool withHeader)
{
    return ZUL_ERROR_PASS(CAudioStateChunk::save(*registry, out, isPreset, withHeader), CString());
}

CError* CAudioWrapper::loadState(const uint8_t* data, int32_t size, bool isPreset, bool withHeader)
{
    return ZUL_ERROR_PASS(CAudioStateChunk::load(*registry, data, size, isPreset, withHeader), CString());
}

} // namespace zul
