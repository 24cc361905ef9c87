#pragma once

// What reaches the editor's windows: the plug-in library's bit-block
// transfers into window contexts, seen through its import of BitBlt. The
// editor copies its frames to its window from the render pass as well as
// from the paint message, so a frame shown is a message (or an idle call)
// during which the editor's window got pixels, paint message or not.

#include <windows.h>

#include <vector>

namespace testhost {

class EditorBlitWatch {
public:
    // Puts the watch in front of the library's BitBlt; false when the
    // library imports none. Again for the same library does nothing.
    static bool install(HMODULE library);
    // The copies into windows since the last call, in client pixels of the
    // window they reached; the list is emptied.
    struct Copy {
        HWND window;
        RECT rect;
    };
    static std::vector<Copy> take();
};

} // namespace testhost
