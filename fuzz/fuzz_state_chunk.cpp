// Reads a host's state chunk: the first byte picks the kind (preset or bank)
// and the form (with or without the 16-byte header), the rest is the chunk.
// A chunk that reads must hold a preset or bank that, read into one holding
// a state of its own, either leaves that state or writes back to the same
// bytes after a second read.

#include "Audio/Params/CAudioPreset.h"
#include "Audio/Params/CAudioPresetBank.h"
#include "Audio/Wrapper/CAudioStateChunk.h"
#include "ParamFuzzSupport.h"

#include <cstdint>

using namespace zul;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 1u << 20)
        return 0;
    const bool isPreset = (data[0] & 1) != 0;
    const bool withHeader = (data[0] & 2) != 0;
    CDataBlock payload;
    if (CError* error =
            CAudioStateChunk::readPayload(data + 1, static_cast<int32_t>(size - 1), isPreset, withHeader, payload)) {
        delete error;
        return 0;
    }
    const uint8_t old[3] = {1, 2, 3};
    if (isPreset) {
        CAudioPreset preset;
        preset.setName(CString("y0au:Kept"));
        preset.setEntry(CString("gain"), CDataBlock(old, 3));
        checkReadOrKeep(preset, payload.data(), static_cast<size_t>(payload.size()));
    } else {
        CAudioPresetBank bank;
        bank.setName(CString("Session Bank"));
        bank.preset(bank.addPreset(CString("y0au:Default")))->setEntry(CString("gain"), CDataBlock(old, 3));
        checkReadOrKeep(bank, payload.data(), static_cast<size_t>(payload.size()));
    }
    return 0;
}
