/*
 * Records the bit-block transfers a library makes into windows by replacing the BitBlt address in
 * that library's import table. install finds the slot, keeps the address it held and puts
 * watchedBitBlt there; each call then goes on to the kept function, and a successful copy into a
 * window is added to a global list that take hands over and empties.
 */
#include "EditorBlitWatch.h"

#include <cstring>

namespace testhost {

namespace {

using BitBltFunction = BOOL(WINAPI*)(HDC, int, int, int, int, HDC, int, int, DWORD);

BitBltFunction g_bitBlt = nullptr;
std::vector<EditorBlitWatch::Copy> g_copies;

// Only the editor's thread copies, and the host reads the list on that
// thread between messages: no lock.
BOOL WINAPI watchedBitBlt(HDC target, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                          DWORD operation)
{
    const BOOL done = g_bitBlt(target, x, y, width, height, source, sourceX, sourceY, operation);
    // A memory context belongs to no window, so copies into off-screen surfaces are not recorded.
    if (HWND window = done ? WindowFromDC(target) : nullptr) {
        POINT origin = {0, 0};
        GetWindowOrgEx(target, &origin);
        // Logical coordinates less the window origin: x 30 with origin 10 and width 100 is
        // recorded as 20 to 120.
        g_copies.push_back({window, {x - origin.x, y - origin.y, x - origin.x + width, y - origin.y + height}});
    }
    return done;
}

// The slot of the library's import address table that holds BitBlt of
// gdi32, found by name; null when it has none.
void** bitBltSlot(HMODULE library)
{
    auto* base = reinterpret_cast<BYTE*>(library);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!imports.VirtualAddress)
        return nullptr;
    for (auto* entry = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); entry->Name;
         ++entry) {
        if (lstrcmpiA(reinterpret_cast<const char*>(base + entry->Name), "gdi32.dll") != 0 ||
            !entry->OriginalFirstThunk)
            continue;
        // The loader overwrites the slots with addresses but leaves this parallel table of names,
        // so both are walked in step.
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            const auto* name = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(name->Name), "BitBlt") == 0)
                return reinterpret_cast<void**>(&slots->u1.Function);
        }
    }
    return nullptr;
}

} // namespace

bool EditorBlitWatch::install(HMODULE library)
{
    void** slot = library ? bitBltSlot(library) : nullptr;
    if (!slot)
        return false;
    // Keeping the watch's own address as the function to call would make it call itself without
    // end.
    if (*slot == reinterpret_cast<void*>(&watchedBitBlt))
        return true;
    // Set before the slot changes, since the watch calls through it from its first call on.
    g_bitBlt = reinterpret_cast<BitBltFunction>(*slot);
    DWORD previous = 0;
    if (!VirtualProtect(slot, sizeof(*slot), PAGE_READWRITE, &previous))
        return false;
    *slot = reinterpret_cast<void*>(&watchedBitBlt);
    VirtualProtect(slot, sizeof(*slot), previous, &previous);
    return true;
}

std::vector<EditorBlitWatch::Copy> EditorBlitWatch::take()
{
    std::vector<Copy> copies;
    copies.swap(g_copies);
    return copies;
}

} // namespace testhost
