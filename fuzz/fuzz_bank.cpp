// Reads a bank form into a bank that already holds presets. A failed read
// must leave it exactly as it was; a form that reads must, once written, read
// and write back to the same bytes.

#include "Audio/Params/CAudioPresetBank.h"
#include "ParamFuzzSupport.h"

#include <cstdint>

using namespace zul;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CAudioPresetBank bank;
    bank.setName(CString("Session Bank"));
    const uint8_t old[3] = {1, 2, 3};
    for (const char* name : {"y0au:Default", "y0au:Second"})
        bank.preset(bank.addPreset(CString(name)))->setEntry(CString("gain"), CDataBlock(old, 3));
    checkReadOrKeep(bank, data, size);
    return 0;
}
