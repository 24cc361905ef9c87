#pragma once

// The whole editor photographed in the host's window, at each UI scale
// given, with the host's audio thread processing from the open on (silence
// until the spectrum's state, a music-like signal from then on) and the
// user's gestures made through the system's input:
//
//   TestHost --editor-shots <plug-in.dll> <folder> [--scale S]... [--quick]
//            [--curve-editor PATH] [--spectrum PATH] [--preset-opener PATH]
//            [--bank-list PATH] [--preset-list PATH]
//   TestHost --editor-cpu <plug-in.dll> [--scale S] [--seconds N]
//
// For each scale (1.0 and 1.5 when none is given) the local "ui-scale" item
// is written before the library is loaded (and the earlier value put back
// at the end), the editor opens in a host window of the size it announces
// and the client area of its window is captured (PNG files in the folder,
// "<state>.png" at 1.0, "<state>@<scale>.png" otherwise):
//   opened    the editor as it opens, painted whole (the screen shows what
//             the window paints into a context of the host's);
//   bands     three bands added by double clicks in the curve editor and
//             the second one dragged;
//   spectrum  the spectrum and meters running with the audio;
//   presets-list, routing-list, global-settings, history-list, state-b-reset,
//   bypass, scale-125, palette, frozen
//             the top bar's lists, windows, buttons and switches and the
//             freeze used as a producer uses them (PanelWalk.h): each panel
//             opened and closed, undo and redo, A/B, A->B and Reset seen in
//             the host's parameters, the scale stored for the next load;
//   spectrum-mode-editor
//             the Spectrum Mode Editor's fill switched off and on and its
//             smoothing four choices wider by drags with relative mouse
//             moves, each choice within 16 pixels (the pointer put back on
//             the way); spectrum-display and spectrum-zoomed the gain range
//             wider, then the pan's right-button zoom;
//   reopened  with a dynamics mode chosen and the view zoomed (a right-button
//             drag on the spectrum's pan), silence playing, the editor
//             closed and opened again: its scroller bars and scales must
//             show the zoom as before;
//   restored, restored-reopened
//             a new instance given that state (effGetChunk, effSetChunk),
//             its editor in a host window of its own, as it opens and once
//             closed and opened again (which must show the same zoom); how
//             much of its mode and zoom differ from the first editor's is
//             noted;
//   preset    a preset chosen in the preset manager (its window opened from
//             the top bar, "Factory ROM" chosen in its bank list and a
//             preset activated by a double click in its preset list;
//             preset-manager is that window; it is closed with its button
//             before the shot and opened again).
// Checks: the captures have the editor's size (770 x 630 units times the
// scale); the bands change the pixels inside the curve editor, the spectrum
// moves between two frames; no error window opens; closing the editor with
// the preset manager open leaves no window. Views are found by their
// paths in the editor's tree through the editor's own vendor request
// (VSTViewRectQuery.h), so the gestures follow the layout; the options name
// other paths than the description's. A state whose
// view the tree does not have yet is left out with a note; when the curve
// editor is missing the run ends with 77 (skipped) after the opened shot.
// Without --quick the run also measures, while audio plays, the time to
// open (the tree, the first frame on the screen) and the editor's time per
// frame shown, next to one full-window copy of a back buffer of the
// editor's size into its window in the same run, and counts the frames an
// idle editor shows once the signal stopped (silence still playing) and
// its picture settled.
//
// --editor-cpu plays audio through the effect for N seconds (30 by default)
// with the host's window and loop alone, then for as long with the editor
// open, and prints the process's CPU time of each in percent of one core.

namespace testhost {

// True when argv names one of these modes; exitCode is then its result.
bool runEditorShotsMode(int argc, char** argv, int& exitCode);

} // namespace testhost
