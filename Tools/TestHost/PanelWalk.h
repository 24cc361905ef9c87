#pragma once

// A producer's walk through the top bar and the EQ frame's tools of an open
// editor, audio playing, the input through the system: each list and
// window opened from its control, photographed and closed as a user closes
// it; each button and switch used and seen to do what it does, in the
// host's parameters, in the stored settings or in the picture:
//   presets-list, routing-list, history-list, global-settings
//             opened and closed (a click beside a list, a window's Close);
//   undo, redo  the last edit taken back and done again;
//   a-b, copy, reset
//             A copied to B, B shown with A's values, B reset to the
//             defaults (state-b-reset), A shown again with its own;
//   bypass    the host's "Bypass" on and off again;
//   oversampling
//             a short drag up steps the host's "Oversmp", a wheel notch
//             takes it back;
//   gain knob the band panel's gain knob dragged up 80 pixels with the
//             mouse as a device moves it: the host's gain of the band moves
//             by the drag factor of the default drag precision over each 20
//             pixels, before and after the editor puts the pointer back;
//             undo takes it back;
//   scale     the scale selector's 125% stores a UI scale of 1.25 for the
//             next load, 100% puts 1.0 back;
//   palette   another colour scheme repaints the editor (palette), the
//             first one brings the picture back;
//   freeze    the running spectrum held, then running again;
//   snapshots the Static Spectrums Editor opened from the EQ frame's
//             "Snapshots": the playing spectrum taken into slot 1 (the
//             panel and the editor drawing it photographed: snapshots,
//             snapshot-drawn) and removed again, the panel closed by a
//             click beside it; its Save writes the snapshot to a .csf
//             through the system's dialog (the file on disk) and its Load
//             brings it into the second slot; opened again and closed by a
//             second click on "Snapshots", which opens it no more;
//   manager files
//             in the preset manager, Factory ROM's third preset saved to a
//             .cpf and the bank to a .cbf through the system's dialogs (the
//             files on disk, each its block), both loaded again through
//             them.

#include "EditorCapture.h"
#include "EditorInput.h"
#include "EditorViews.h"

#include "VST/VSTEffect.h"

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace testhost {

class PanelWalk {
public:
    // What the walk needs of the run it is part of.
    struct Run {
        zul::vst::AEffect* effect = nullptr;
        // The host's window; the editor's window is its child.
        HWND host = nullptr;
        std::function<bool(const std::function<bool()>&)> pumpUntil;
        std::function<void(DWORD)> pump;
        std::function<bool(const std::string&, const Capture&)> saveShot;
        std::function<void(const std::string&)> note;
        std::function<bool(const std::string&)> fail;
    };

    explicit PanelWalk(Run run);
    bool walk();

private:
    struct Panel {
        const char* shot;
        const char* opener;
        // The window's close button; null: a click beside the list.
        const char* closer;
    };
    bool openAndClose(const Panel& panel);
    bool undoAndRedo();
    bool compareStates();
    bool bypass();
    bool oversampling();
    bool gainKnob();
    bool scale();
    bool palette();
    bool freeze();
    bool snapshots();
    bool openedAndClosedByItsOpener(const char* opener, const std::string& title);
    bool clickSlot(int slot, const char* button);
    bool managerFiles();
    // A click on the button whose dialog is answered with the file, which
    // must then hold the block (its first four bytes).
    bool saveThroughDialog(const std::string& button, const std::wstring& file, const char* block);
    // A click on the button whose dialog is answered with the file; then
    // until done holds.
    bool loadThroughDialog(const std::string& button, const std::wstring& file, const std::function<bool()>& done);
    static std::wstring scratchFile(const wchar_t* name);

    HWND editor() const { return GetWindow(m_run.host, GW_CHILD); }
    bool view(const std::string& path, ViewRect& found);
    bool clickOn(const std::string& path, double fx = 0.5, double fy = 0.5);
    void pointerAway();
    bool settledShot(HWND window, const std::string& shot);
    std::vector<float> hostValues() const;
    float hostValue(const char* name) const;
    bool waitHostValues(const std::function<bool(const std::vector<float>&)>& done, const std::string& what);

    Run m_run;
    PointerGestures m_gestures;
};

} // namespace testhost
