#include "Fxp.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace testhost {

namespace {

constexpr size_t kNameBytes = 28;
// From the format version to the chunk size, both included.
constexpr size_t kHeaderAfterMagic = 4 + 4 + 4 + 4 + kNameBytes + 4;

void putBig(std::vector<unsigned char>& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(v >> shift));
}

uint32_t getBig(const unsigned char* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

void putTag(std::vector<unsigned char>& out, const char* tag)
{
    out.insert(out.end(), tag, tag + 4);
}

} // namespace

bool writeFxp(const std::string& path, const FxpState& state)
{
    std::vector<unsigned char> out;
    putTag(out, "CcnK");
    putBig(out, static_cast<uint32_t>(4 + kHeaderAfterMagic + state.chunk.size()));
    putTag(out, "FPCh");
    putBig(out, 1);
    putBig(out, static_cast<uint32_t>(state.uniqueId));
    putBig(out, static_cast<uint32_t>(state.version));
    putBig(out, static_cast<uint32_t>(state.paramCount));
    char name[kNameBytes] = {};
    std::strncpy(name, state.programName.c_str(), kNameBytes - 1);
    out.insert(out.end(), name, name + kNameBytes);
    putBig(out, static_cast<uint32_t>(state.chunk.size()));
    out.insert(out.end(), state.chunk.begin(), state.chunk.end());
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    return static_cast<bool>(file);
}

bool readFxp(const std::string& path, FxpState& state, std::string& problem)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<unsigned char> data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const size_t header = 12 + kHeaderAfterMagic;
    if (data.size() < header || std::memcmp(data.data(), "CcnK", 4) || std::memcmp(data.data() + 8, "FPCh", 4)) {
        problem = "not an opaque-chunk preset file: " + path;
        return false;
    }
    state.uniqueId = static_cast<int32_t>(getBig(&data[16]));
    state.version = static_cast<int32_t>(getBig(&data[20]));
    state.paramCount = static_cast<int32_t>(getBig(&data[24]));
    const char* name = reinterpret_cast<const char*>(&data[28]);
    state.programName.assign(name, strnlen(name, kNameBytes));
    const uint32_t size = getBig(&data[28 + kNameBytes]);
    if (size > data.size() - header) {
        problem = "the chunk in " + path + " is cut short";
        return false;
    }
    state.chunk.assign(data.begin() + static_cast<std::ptrdiff_t>(header),
                       data.begin() + static_cast<std::ptrdiff_t>(header + size));
    return true;
}

} // namespace testhost
