#include "Platform/CClipboard.h"

#include <windows.h>

#include <cstring>

namespace zul {

void CClipboard::readText(Receiver receive, void* context)
{
    if (!OpenClipboard(nullptr))
        return;
    HANDLE memory = GetClipboardData(CF_UNICODETEXT);
    if (memory) {
        const char16_t* text = static_cast<const char16_t*>(GlobalLock(memory));
        if (text) {
            // Another program's data need not be terminated: stop at the end
            // of the memory block at the latest.
            SIZE_T units = GlobalSize(memory) / sizeof(char16_t);
            SIZE_T length = 0;
            while (length < units && text[length] != 0)
                ++length;
            receive(text, static_cast<int>(length), context);
            GlobalUnlock(memory);
        }
    }
    CloseClipboard();
}

void CClipboard::writeText(const char16_t* text, int length)
{
    if (length < 0)
        length = 0;
    if (!OpenClipboard(nullptr))
        return;
    EmptyClipboard();
    SIZE_T bytes = 2 * static_cast<SIZE_T>(length) + 2;
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, bytes);
    if (memory) {
        char16_t* units = static_cast<char16_t*>(GlobalLock(memory));
        if (units) {
            if (length)
                std::memcpy(units, text, bytes - 2);
            units[length] = 0;
            GlobalUnlock(memory);
            // On success the clipboard owns the memory; otherwise it is ours.
            if (!SetClipboardData(CF_UNICODETEXT, memory))
                GlobalFree(memory);
        } else {
            GlobalFree(memory);
        }
    }
    CloseClipboard();
}

} // namespace zul
