#pragma once

namespace zul {

// The system clipboard's Unicode text, best effort: failures are silent.
class CClipboard {
public:
    // Receives the text (up to its terminating zero, or the end of the
    // clipboard memory) while the clipboard is open.
    using Receiver = void (*)(const char16_t* text, int length, void* context);

    // Calls receive once when the clipboard holds Unicode text, else not at all.
    static void readText(Receiver receive, void* context);
    // Replaces the clipboard's contents with the text.
    static void writeText(const char16_t* text, int length);
};

} // namespace zul
