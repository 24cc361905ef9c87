// Reads a preset form into a preset that already holds entries. A failed
// read must leave it exactly as it was; a form that reads must, once
// written, read and write back to the same bytes.

#include "Audio/Params/CAudioPreset.h"
#include "ParamFuzzSupport.h"

#include <cstdint>

using namespace zul;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CAudioPreset preset;
    preset.setName(CString("y0au:Old"));
    const uint8_t old[40] = {1, 2, 3};
    preset.setEntry(CString("gain"), CDataBlock(old, 3));
    preset.setEntry(CString("io-params.routing"), CDataBlock(old, 40));
    checkReadOrKeep(preset, data, size);
    return 0;
}
