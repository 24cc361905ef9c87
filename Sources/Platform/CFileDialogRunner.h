#pragma once

#include "Platform/CWindowSystem.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zul {

// What one system file or folder dialog is asked to show.
struct FileDialogSpec {
    enum Mode : int32_t { kOpen = 0, kSave = 1, kFolder = 2 };
    int32_t mode = kOpen;
    bool multiSelect = false;
    WindowHandle owner = nullptr;
    // The dialog's filter list: description, zero, pattern, zero, ..., and a
    // closing zero.
    std::u16string filterText;
    // 1-based; 0 shows the first filter.
    uint32_t filterIndex = 0;
    std::u16string fileName;
    // Empty: the system chooses where the dialog starts.
    std::u16string initialFolder;
    // Without the dot; the save dialog appends it to a name typed without
    // one before it asks about overwriting.
    std::u16string defaultExtension;
};

// The modal open, save and folder dialogs. In the product these are the
// common dialogs and the shell's folder browser, in their wide forms; the
// native build answers from a script (CStandInFileDialogs) and records what
// it was asked.
class CFileDialogRunner {
public:
    // The owner window of a dialog: a hidden top-most pop-up at this screen
    // position, of a class with a plain procedure; null on failure.
    static WindowHandle createOwnerWindow(const char16_t* className, int32_t x, int32_t y);

    // Runs the dialog and returns the names chosen: one full path; for a
    // multiple selection of several files the folder and then the names;
    // nothing when the user cancelled or the dialog failed. The library
    // stays loaded while the dialog runs, even when the host lets it go.
    static std::vector<std::u16string> run(const FileDialogSpec& spec);

    // Cancels the dialog that the owner window owns, as its Cancel button
    // would (a programmatic close; tests use it from a timer). False when
    // that window owns no dialog.
    static bool cancelDialogOf(WindowHandle owner);
};

} // namespace zul
