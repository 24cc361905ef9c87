#pragma once

#include "Core/CFourCC.h"

#include <cstdint>

namespace zul {

class CAudioParamRegistry;
class CAudioPreset;
class CDataBlock;
class CError;

// The instance's state as a host keeps it in its project: the current preset
// or the session bank of the master registry, packed as one compressed data
// block ('aprs' or 'abnk'), in the header form behind 16 zero bytes. The
// chunk comes back from a project file, so it is read whole and every preset
// entry checked against its parameter before anything is applied: a chunk
// that fails leaves the instance as it was. The block is inflated as it is
// read, keeping only what the registry will use (entries naming no
// parameter are read over, members cut to their definitions' shapes), so
// what a chunk claims costs no memory.
class CAudioStateChunk {
public:
    static constexpr int32_t kHeaderBytes = 16;
    static constexpr uint32_t kPresetId = fourCC("aprs");
    static constexpr uint32_t kBankId = fourCC("abnk");

    // The current values are stored into the current session preset first.
    static CError* save(CAudioParamRegistry& registry, CDataBlock& out, bool isPreset, bool withHeader);
    static CError* load(CAudioParamRegistry& registry, const uint8_t* data, int32_t size, bool isPreset,
                        bool withHeader);

    // The inflated payload of a chunk of the expected kind; no registry
    // involved.
    static CError* readPayload(const uint8_t* data, int32_t size, bool isPreset, bool withHeader, CDataBlock& payload);
    // Whether every entry of a preset of this registry will load into the
    // parameter it names (presets of another registry are left to the
    // registry's own refusal).
    static CError* checkPreset(CAudioParamRegistry& registry, const CAudioPreset& preset);
};

} // namespace zul
