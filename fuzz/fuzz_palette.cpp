// Loads palettes and asks them for every colour and sequence step they
// name, and for names they do not have: a lookup always gives a colour. A
// palette that loaded must save and load again to the same colours.

#include "Core/CDataBlock.h"
#include "Core/CError.h"
#include "Core/CMemoryReader.h"
#include "Graphics/CPalette.h"

#include <cstdint>
#include <cstdlib>

using namespace zul;

namespace {

void askEverything(const CPalette& palette)
{
    for (auto sequence = palette.sequences().begin(); sequence; ++sequence)
        for (double position : {0.0, 0.5, 1.0, 1.2, -3.0})
            if (!palette.getColor(sequence.key(), position))
                std::abort();
    if (!palette.getColor(CString("no such colour"), 0.0) || !palette.defaultColor())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CMemoryReader reader(data, static_cast<int32_t>(size));
    CPalette palette;
    CError* error = palette.load(reader);
    askEverything(palette);
    if (error) {
        delete error;
        return 0;
    }
    CDataBlock saved;
    if (CError* saveError = palette.saveToBlock(saved))
        std::abort();
    CPalette again;
    if (CError* loadError = again.loadFromBlock(saved)) {
        delete loadError;
        std::abort();
    }
    if (again.colors().count() != palette.colors().count() || !(*again.defaultColor() == *palette.defaultColor()))
        std::abort();
    return 0;
}
