// The preset manager's readers of outside bytes: the shared bank item
// ('alst' content) and the bank and preset files. The first byte picks the
// reader (bits 0-1: item, bank file, preset file) and, for the files, what
// the rest is (bit 2): by default the inflated record, packed here into a
// valid block so that mutations reach the record readers; with bit 2 set,
// the file's bytes as they are.
// A failed read must leave the target as it was; an item that reads must
// write back to the same bytes.

#include "Audio/Params/CAudioPreset.h"
#include "Audio/Params/CAudioPresetBank.h"
#include "ParamFuzzSupport.h"
#include "UI/Params/CSharedBankList.h"
#include "UI/Presets/PresetFiles.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

using namespace zul;

namespace {

constexpr uint8_t kReaderMask = 3;
constexpr uint8_t kRawFileBit = 4;

void checkItem(const uint8_t* data, size_t size)
{
    CSharedBankList list;
    list.insertBank(0, CString("Mine"))->addPreset(CString("y0au:Kept"));
    CDataBlock before;
    if (list.serialise(before))
        std::abort();
    CDataBlock item(data, static_cast<int32_t>(size));
    if (CError* error = list.parse(item)) {
        delete error;
        CDataBlock after;
        if (list.serialise(after) || FuzzBytes(after.data(), after.data() + after.size()) !=
                                         FuzzBytes(before.data(), before.data() + before.size()))
            std::abort();
        return;
    }
    CDataBlock written;
    if (list.serialise(written))
        std::abort();
    CSharedBankList again;
    CDataBlock rewritten;
    if (again.parse(written) || again.serialise(rewritten) ||
        FuzzBytes(written.data(), written.data() + written.size()) !=
            FuzzBytes(rewritten.data(), rewritten.data() + rewritten.size()))
        std::abort();
}

const std::string& filePath()
{
    static const std::string path = "/tmp/fuzz_shared_banks." + std::to_string(getpid());
    return path;
}

CError* readFile(const CString& path, CAudioPreset& preset)
{
    return readPresetFile(path, preset);
}

CError* readFile(const CString& path, CAudioPresetBank& bank)
{
    return readBankFile(path, bank);
}

template <class T> void checkFile(const uint8_t* data, size_t size, bool raw)
{
    const FuzzBytes bytes = raw ? FuzzBytes(data, data + size) : writtenBy([&](COutputStream& out) {
        return out.writeCompressedData(CDataBlock(data, static_cast<int32_t>(size)), T::kFileId);
    });
    if (FILE* file = std::fopen(filePath().c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    T target;
    target.setName(CString("y0au:Before"));
    const FuzzBytes before = writtenBy([&](COutputStream& out) { return target.write(out); });
    if (CError* error = readFile(CString(filePath().c_str()), target)) {
        delete error;
        if (writtenBy([&](COutputStream& out) { return target.write(out); }) != before)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    ++data;
    --size;
    switch (mode & kReaderMask) {
    case 0:
        checkItem(data, size);
        break;
    case 1:
        checkFile<CAudioPresetBank>(data, size, mode & kRawFileBit);
        break;
    default:
        checkFile<CAudioPreset>(data, size, mode & kRawFileBit);
        break;
    }
    return 0;
}
