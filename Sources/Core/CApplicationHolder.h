#pragma once

#include "Core/Allocator.h"
#include "Core/CCheckedObject.h"
#include "Core/CString.h"

namespace zul {

class CError;

// The library's life in the process: the start-up that makes the application
// object, and the shutdown that finalizes it. There is one holder per process,
// made by the first entry call and destroyed when the loader detaches the
// library.
//
// The start-up does not run inside the loader's attach call: it reads
// application data through the shell, registers window classes and may show
// the modal error window, none of which may run under the loader's lock (a
// host would hang while loading). processAttach only records the module; the
// first entry call from the host runs the start-up, once, and shows its error.
class CApplicationHolder : public CCheckedObject, public CBlockAllocated {
public:
    static constexpr const char* kMakerName = "Kestrun";
    static constexpr const char* kProductName = "TavelEQ";
    static constexpr int kModuleNameCapacity = 512;
    // Larger scales would ask for editor bitmaps beyond any screen and any
    // 32-bit address space.
    static constexpr double kMaxUIScale = 8.0;

    // Runs the start-up; its error is kept for takeError.
    CApplicationHolder();
    // The shutdown: finalizes the application object.
    ~CApplicationHolder();
    CApplicationHolder(const CApplicationHolder&) = delete;
    CApplicationHolder& operator=(const CApplicationHolder&) = delete;

    // The start-up's error (null on success); the caller owns it.
    CError* takeError();

    // ---- the library in the process

    // The loader attached the library: only records the module handle.
    static void processAttach(void* module);
    // Runs the start-up on the first call, whichever host thread makes it
    // (others wait for it), and shows a start-up error in the error window
    // outside every lock. True when the application object exists.
    static bool ensureStarted();
    // The loader detaches the library: the shutdown, when a start-up ran.
    static void processDetach();
    static void* moduleHandle();

    // ---- steps of the start-up

    // Records the library file's name as the module path ('\' becomes '/')
    // and its folder. length -1 (no name, or a name that did not fit)
    // changes nothing.
    static void recordModulePath(const char16_t* fileName, int length);
    // The "ui-scale" text as a number: optional leading '-', digits,
    // optionally ',' or '.' and digits. Empty gives 0, anything else 1.0.
    static double parseUIScale(const CString& text);
    // The scale the start-up keeps: 1.0 for values at or below 0 or above
    // kMaxUIScale.
    static double acceptedUIScale(double parsed);
    // The local store's "ui-scale" item ("1.0" when absent), parsed.
    static double readUIScale();
    // Sets the process UI scale from a "ui-scale" text, parsed and accepted
    // as at start-up; for stand-ins that run no start-up (the preview tool).
    static void applyUIScale(const CString& text);
    // The maker's and the product's names, each followed by a blank.
    static CString classNamePrefix();

private:
    CError* init();

    CError* m_error = nullptr;
};

} // namespace zul
