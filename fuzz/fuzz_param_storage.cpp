// Reads a stored parameter image into a storage whose format the first two
// input bytes choose (data type, element size) and which already holds
// values. A failed read must leave the storage exactly as it was; an image
// that reads must save and read back to the same bytes.

#include "Audio/Params/CAudioParamStorage.h"
#include "Audio/Params/CAudioParamValueChange.h"
#include "ParamFuzzSupport.h"

#include <cstdint>

using namespace zul;

namespace {

void fill(CAudioParamStorage& storage)
{
    CAudioParamData items;
    double values[4];
    for (int k = 0; k < 4; ++k)
        values[k] = storage.isFloat() ? 0.5 * k : items.addString(CString("old"));
    CAudioParamValueChange change;
    change.count = 4 / storage.elementSize();
    change.replace = true;
    change.elementSize = storage.elementSize();
    change.dataType = storage.dataType();
    change.revision = storage.revision();
    change.values = values;
    change.items = &items;
    storage.applyChange(change);
    change.group = 2;
    storage.applyChange(change);
}

FuzzBytes saved(const CAudioParamStorage& storage)
{
    return writtenBy([&](COutputStream& out) { return storage.save(out, -1); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const uint32_t dataType = data[0] % 3;
    const int32_t elementSize = dataType == 0 ? 1 + data[1] % 4 : 1;
    CAudioParamStorage storage;
    storage.reset({elementSize, dataType, 1});
    fill(storage);
    const FuzzBytes before = saved(storage);
    const int itemsBefore = storage.items().count();
    CMemoryReader reader(data + 2, static_cast<int32_t>(size - 2));
    if (CError* error = storage.load(reader)) {
        delete error;
        if (saved(storage) != before || storage.items().count() != itemsBefore)
            std::abort();
        return 0;
    }
    const FuzzBytes image = saved(storage);
    CAudioParamStorage again;
    again.reset({elementSize, dataType, 1});
    CMemoryReader back(image.data(), static_cast<int32_t>(image.size()));
    if (CError* error = again.load(back)) {
        delete error;
        std::abort();
    }
    if (saved(again) != image)
        std::abort();
    return 0;
}
