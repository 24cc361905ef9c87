#pragma once

// The .fxp file form of an effect's opaque state: the preset file VST hosts
// exchange. Big-endian header fields: 'CcnK', the byte count that follows,
// 'FPCh', format version 1, the effect's unique id, its version, its
// parameter count, a 28-byte program name, the chunk's byte count, then the
// chunk.

#include <cstdint>
#include <string>
#include <vector>

namespace testhost {

struct FxpState {
    int32_t uniqueId = 0;
    int32_t version = 0;
    int32_t paramCount = 0;
    std::string programName;
    std::vector<unsigned char> chunk;
};

bool writeFxp(const std::string& path, const FxpState& state);
// False with a reason for anything but a complete opaque-chunk preset.
bool readFxp(const std::string& path, FxpState& state, std::string& problem);

} // namespace testhost
