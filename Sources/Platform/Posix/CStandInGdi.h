#pragma once

#include "Platform/CGdiSurface.h"
#include "Platform/CVisibleWindows.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace zul {

// The shared state of the native stand-in GDI: memory contexts with the
// object selected into each, and DIB sections whose pixels live in plain
// memory. A context starts with a stock 1 x 1 bitmap selected, as on Win32.
class CStandInGdi {
public:
    enum class Call { CreateContext, CreateSection, Select, WindowContext };
    struct Section {
        int32_t width = 0;
        int32_t height = 0;
        std::vector<uint8_t> pixels;
    };
    static constexpr uint32_t kErrorNotEnoughMemory = 8;
    static constexpr uint32_t kErrorInvalidParameter = 87;
    // The stand-in refuses sections above this many bytes, as a system out
    // of memory would.
    static constexpr uint64_t kMaxSectionBytes = uint64_t(1) << 30;

    static CStandInGdi& instance();

    // The next call of that kind fails with the error.
    void failNext(Call call, uint32_t error);
    bool takeFailure(Call call);
    int liveContexts();
    int liveSections();
    // The fake screen that window contexts draw into, made on first use.
    static constexpr int32_t kScreenWidth = 1920;
    static constexpr int32_t kScreenHeight = 1080;
    Section& screenSection();
    // The section a blit reads or writes through the context, with the
    // context's origin on it: the selected section of a memory context, the
    // fake screen for a window context; null for neither.
    Section* drawnSection(DeviceContext context, int32_t& originX, int32_t& originY);
    // The section selected into the context, or null.
    Section* selectedSection(DeviceContext context);

    std::mutex lock;
    std::map<DeviceContext, GdiObject> contexts;
    std::map<BitmapHandle, Section> sections;
    // Window contexts: the screen position of the window's client area, taken
    // when the context was obtained.
    std::map<DeviceContext, std::pair<int32_t, int32_t>> windowOrigins;
    // What a window context may draw on the screen, as the system clips it:
    // the window's rectangle less those of the shown windows above it, taken
    // when the context was obtained.
    struct WindowClip {
        WindowRect window;
        std::vector<WindowRect> above;

        bool shows(int32_t x, int32_t y) const;
    };
    std::map<DeviceContext, WindowClip> windowClips;
    // The clip of the window's context now (CStandInWindows' rectangles and z-order).
    static WindowClip clipOf(WindowHandle window);
    Section screen;
    // Copies into window contexts (to the fake screen) since the start.
    int64_t screenBlits = 0;
    std::map<Call, uint32_t> failures;
    uintptr_t nextHandle = 0x20000;
    GdiObject stockBitmap = reinterpret_cast<GdiObject>(uintptr_t(0x1F000));
};

} // namespace zul
