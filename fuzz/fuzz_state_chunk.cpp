// Reads a host's state chunk. The first byte picks the kind (bit 0: preset or
// bank), the form (bit 1: with or without the 16-byte header) and what the
// rest is (bit 2): by default the inflated payload, which is packed here into
// a valid chunk (compressed block with its check word), so that mutations
// reach the preset and bank readers behind the envelope instead of breaking
// the zlib stream or the check word; with bit 2 set, the chunk as a host
// hands it over, envelope and all.
// A chunk that reads must hold a preset or bank that, read into one holding
// a state of its own, either leaves that state or writes back to the same
// bytes after a second read.

#include "Audio/Params/CAudioPreset.h"
#include "Audio/Params/CAudioPresetBank.h"
#include "Audio/Wrapper/CAudioStateChunk.h"
#include "ParamFuzzSupport.h"

#include <cstdint>

using namespace zul;

namespace {

constexpr uint8_t kPresetBit = 1;
constexpr uint8_t kHeaderBit = 2;
constexpr uint8_t kRawChunkBit = 4;

// The chunk the effect's own save would make of this payload.
FuzzBytes chunkOf(const uint8_t* payload, size_t size, bool isPreset, bool withHeader)
{
    return writtenBy([&](COutputStream& out) {
        if (withHeader) {
            const uint8_t zeros[CAudioStateChunk::kHeaderBytes] = {};
            if (CError* error = out.write(zeros, sizeof(zeros)))
                return error;
        }
        return out.writeCompressedData(CDataBlock(payload, static_cast<int32_t>(size)),
                                       isPreset ? CAudioStateChunk::kPresetId : CAudioStateChunk::kBankId);
    });
}

void checkPayload(const CDataBlock& payload, bool isPreset)
{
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
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 1u << 20)
        return 0;
    const bool isPreset = (data[0] & kPresetBit) != 0;
    const bool withHeader = (data[0] & kHeaderBit) != 0;
    const bool rawChunk = (data[0] & kRawChunkBit) != 0;
    const FuzzBytes chunk =
        rawChunk ? FuzzBytes(data + 1, data + size) : chunkOf(data + 1, size - 1, isPreset, withHeader);
    CDataBlock payload;
    CError* error =
        CAudioStateChunk::readPayload(chunk.data(), static_cast<int32_t>(chunk.size()), isPreset, withHeader, payload);
    if (error) {
        delete error;
        // A chunk the effect packed itself must open again, whatever it holds
        // (an empty payload excepted: a host's empty chunk restores nothing).
        if (!rawChunk && size > 1)
            std::abort();
        return 0;
    }
    // The envelope gives back exactly what was packed into it.
    if (!rawChunk && FuzzBytes(payload.data(), payload.data() + payload.size()) != FuzzBytes(data + 1, data + size))
        std::abort();
    checkPayload(payload, isPreset);
    return 0;
}
