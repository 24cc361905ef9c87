// Reads a value change in its wire form. A change that reads must write and
// read back to the same bytes, and applying it to a storage of its format
// must stay within bounds.

#include "Audio/Params/CAudioParamStorage.h"
#include "Audio/Params/CAudioParamValueBuffer.h"
#include "Audio/Params/CAudioParamValueChange.h"
#include "ParamFuzzSupport.h"

#include <cstdint>

using namespace zul;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CMemoryReader reader(data, static_cast<int32_t>(size));
    CAudioParamValueBuffer buffer;
    CAudioParamValueChange change;
    if (CError* error = CAudioParamValueChange::read(reader, buffer, change)) {
        delete error;
        buffer.release();
        return 0;
    }
    const FuzzBytes wire = writtenBy([&](COutputStream& out) { return change.write(out); });
    CAudioParamValueBuffer otherBuffer;
    CAudioParamValueChange other;
    CMemoryReader back(wire.data(), static_cast<int32_t>(wire.size()));
    if (CError* error = CAudioParamValueChange::read(back, otherBuffer, other)) {
        delete error;
        std::abort();
    }
    if (writtenBy([&](COutputStream& out) { return other.write(out); }) != wire)
        std::abort();

    CAudioParamStorage storage;
    storage.reset({change.elementSize, change.dataType, change.revision});
    storage.applyChange(change);
    if (storage.groupCount() > CAudioParamStorage::kMaxGroups)
        std::abort();
    buffer.release();
    otherBuffer.release();
    return 0;
}
