// Reads spectrum snapshots as a snapshot parameter holds them (first byte 0)
// and as a "csf" file holds them, inside a compressed block 'aspc' (any
// other first byte). A snapshot that loads must show as a spectrum of its
// count, save to an image that loads again, and save from there to the same
// bytes.

#include "Audio/Viz/CAudioVizDataSpectrum.h"
#include "Core/CDataBlock.h"
#include "Core/CError.h"
#include "Core/CMemoryReader.h"
#include "UI/Controls/Spectrum/CSpectrumData.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace zul;

namespace {

bool readImage(const uint8_t* data, int32_t size, bool compressed, CDataBlock& image)
{
    if (!compressed) {
        image.assign(data, size);
        return true;
    }
    CMemoryReader reader(data, size);
    CError* error = reader.readCompressedData(image, CSpectrumData::kTypeCode);
    delete error;
    return error == nullptr;
}

void checkShown(const CSpectrumData& snapshot)
{
    CAudioVizDataSpectrum spectrum;
    CString group, channels;
    snapshot.toVizSpectrum(spectrum, group, channels);
    if (spectrum.count() != snapshot.valueCount)
        std::abort();
    for (int32_t i = 0; i < spectrum.count(); ++i)
        if (!(spectrum.values()[i] > 0.0) || !std::isfinite(spectrum.values()[i]))
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    CDataBlock image;
    if (!readImage(data + 1, static_cast<int32_t>(size - 1), data[0] != 0, image))
        return 0;
    CSpectrumData snapshot;
    if (CError* error = snapshot.loadFromBlock(image)) {
        delete error;
        if (snapshot.valueCount != 0 || snapshot.packedValues.size() != 0)
            std::abort();
        return 0;
    }
    checkShown(snapshot);
    CDataBlock saved, again;
    CSpectrumData reread;
    CError* error = snapshot.saveToBlock(saved);
    error = error ? error : reread.loadFromBlock(saved);
    error = error ? error : reread.saveToBlock(again);
    if (error || saved.size() != again.size() || std::memcmp(saved.data(), again.data(), size_t(saved.size())) != 0)
        std::abort();
    return 0;
}
