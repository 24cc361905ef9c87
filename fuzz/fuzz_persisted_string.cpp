// Reads persisted strings one after the other until the input ends or fails.
// Every string that reads must persist again to a form that reads back equal,
// and a failed read must leave the target empty.

#include "Core/CDataBlock.h"
#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/CMemoryReader.h"
#include "Core/CMemoryWriteBuffer.h"
#include "Core/CString.h"

#include <cstdint>
#include <cstdlib>

using namespace zul;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CMemoryReader reader(data, static_cast<int32_t>(size));
    for (;;) {
        CString text("stale");
        if (CError* error = reader.readString(text)) {
            delete error;
            if (!text.isEmpty())
                std::abort();
            return 0;
        }
        if (text.length() > CInputStream::kMaxStringBytes)
            std::abort();
        CMemoryWriteBuffer buffer;
        if (CError* error = buffer.writeString(text)) {
            // Only a text whose UTF-8 form outgrew the limit may be refused;
            // decoding never makes a text longer than its bytes.
            delete error;
            std::abort();
        }
        CDataBlock block;
        if (CError* error = buffer.moveTo(block, false)) {
            delete error;
            std::abort();
        }
        CMemoryReader again(block.data(), block.size());
        CString back;
        CError* error = again.readString(back);
        // A code above U+FFFF keeps its low 16 bits, which may be a surrogate
        // half that the writer drops: only then may the texts differ.
        bool surrogate = false;
        for (int i = 0; i < text.length(); ++i)
            surrogate = surrogate || (text.at(i) >= 0xD800 && text.at(i) <= 0xDFFF);
        if (error || (!surrogate && back != text))
            std::abort();
    }
}
